/*
 * Walks the project's automation lanes and gives a pair of end texts to those whose range is
 * known. Mixer gain gets fixed texts; a channel parameter is traced from its target to the
 * channel, the channel's instrument in the pool and the plug-in's parameter. A lane that fails a
 * step on that path is left out of the result rather than given blank texts.
 */
#include "app/shell/playback/LaneRangeLabels.h"

#include "app/engine/hosting/HostedDevice.h"
#include "app/engine/pool/DevicePool.h"
#include "app/project/automation/AutomationTarget.h"
#include "app/project/document/ProjectIds.h"

#include <cstdio>

namespace mirelo
{
namespace
{
constexpr int parameterTextLength = 32;

juce::ValueTree channelWithId (const juce::ValueTree& project, const juce::String& id)
{
    // Without a CHANNELS child the tree is invalid and has no children, so the loop ends at once
    // and an invalid tree is returned.
    for (const auto& channel : project.getChildWithName (ids::CHANNELS))
        if (channel.hasType (ids::CHANNEL) && channel[ids::id].toString() == id)
            return channel;
    return {};
}

bool frequencyLabels (const juce::ValueTree& project, DevicePool& pool, const AutomationTarget& target,
                      LaneRangeLabel& label)
{
    const auto channel = channelWithId (project, juce::String::fromUTF8 (target.targetId.c_str()));
    if (!channel.isValid())
        return false;
    // Held in a local for the whole function, as the plug-in and parameter pointers below are
    // reached through it.
    const auto device = pool.makeInstrument (channel);
    auto* hosted = dynamic_cast<HostedDevice*> (device.get());
    if (hosted == nullptr)
        return false;
    const auto& parameters = hosted->getPlugin().getParameters();
    // Accepts 0 up to size - 1, so a negative or outdated index gives no label.
    if (!juce::isPositiveAndBelow (target.paramIndex, parameters.size()))
        return false;
    const auto* parameter = parameters[target.paramIndex];
    if (parameter == nullptr || parameter->getLabel() != "Hz")
        return false;
    // The number is read from the front of the parameter's text and formatted anew: "440.00"
    // becomes 440.0 and then "440 Hz".
    label.bottom = frequencyLabel (parameter->getText (0.0f, parameterTextLength).getDoubleValue());
    label.top = frequencyLabel (parameter->getText (1.0f, parameterTextLength).getDoubleValue());
    return true;
}
} // namespace

juce::String frequencyLabel (double hz)
{
    char text[64];
    // 440.4 gives "440 Hz"; exactly 1000 takes the other branch and gives "1.0 kHz".
    if (hz < 1000.0)
        std::snprintf (text, sizeof (text), "%.0f Hz", hz);
    else
        std::snprintf (text, sizeof (text), "%.1f kHz", hz / 1000.0);
    return text;
}

std::vector<LaneRangeLabel> laneRangeLabels (const juce::ValueTree& project, DevicePool& pool)
{
    std::vector<LaneRangeLabel> labels;
    for (const auto& lane : project.getChildWithName (ids::AUTOMATION))
    {
        if (!lane.hasType (ids::LANE))
            continue;
        LaneRangeLabel label;
        label.target = lane[ids::target].toString();
        const auto target = parseAutomationTarget (label.target.toStdString());
        if (target.targetKind == AutomationTargetKind::mixerGain)
        {
            label.bottom = "-60 dB";
            label.top = "6.0 dB";
            labels.push_back (std::move (label));
        }
        else if (target.targetKind == AutomationTargetKind::channelParam &&
                 frequencyLabels (project, pool, target, label))
        {
            // The kind is tested first, so the pool is asked for an instrument only for
            // channelParam lanes.
            labels.push_back (std::move (label));
        }
    }
    return labels;
}
} // namespace mirelo
