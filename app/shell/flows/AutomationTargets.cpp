/*
 * Builds the list of automatable parameters by reading the project tree for structure and asking
 * the DeviceFactory for each device's parameter list. Ids and positions from the tree become
 * target paths, and the devices supply parameter names and present values. Inserts are walked
 * first. Channel ids are then gathered from routing and from pattern clips before their
 * instruments are looked up.
 */
#include "app/shell/flows/AutomationTargets.h"

#include "app/engine/pool/DeviceFactory.h"
#include "app/project/automation/AutomationTarget.h"
#include "app/project/document/ProjectIds.h"

namespace mirelo
{
namespace
{
// Encodes one id as a single path segment before it is joined with slashes. The text passes
// through UTF-8 in both directions, so ids outside ASCII keep their characters.
juce::String encoded (const juce::String& segment)
{
    return juce::String::fromUTF8 (percentEncodePathSegment (segment.toStdString()).c_str());
}

void appendParameters (std::vector<AutomationChoice>& out, const Device& device, const juce::String& prefix,
                       const juce::String& ownerName, const juce::String& ownerId)
{
    for (const auto& parameter : device.parameters())
    {
        // The index becomes the last segment of the path, so a parameter with a negative one is
        // not offered.
        if (parameter.index < 0)
            continue;
        // For insert 2 of strip "s1", parameter 5 gets "mixer/s1/insert/2/param/5". The default is
        // the device's present value, limited to the range, so 1.3 becomes 1.0.
        out.push_back ({ prefix + "/param/" + juce::String (parameter.index),
                         ownerName + " - " + parameter.name,
                         juce::jlimit (0.0, 1.0, static_cast<double> (parameter.value)), ownerId });
    }
}

// The fallback covers a missing property only; one that is present but empty is returned as it is.
juce::String textOr (const juce::ValueTree& node, const juce::Identifier& first, const juce::String& fallback)
{
    return node.hasProperty (first) ? node[first].toString() : fallback;
}
} // namespace

std::vector<AutomationChoice> automationChoicesFor (const juce::ValueTree& project,
                                                    const juce::ValueTree& track, DeviceFactory& devices)
{
    std::vector<AutomationChoice> choices;
    if (!track.hasType (ids::ARRTRACK))
        return choices;

    const auto stripId = track[ids::mixer].toString();
    const auto strip = project.getChildWithName (ids::MIXER).getChildWithProperty (ids::id, stripId);
    int position = 0;
    for (const auto& insert : strip)
    {
        // Other child types take no position: INSERT, other, INSERT gives indices 0 and 1.
        if (!insert.hasType (ids::INSERT))
            continue;
        // A device that failed to load still holds its place, so later paths stay stable.
        const auto index = position++;
        const auto device = devices.makeInsert (insert);
        if (device == nullptr)
            continue;
        const auto uid = insert[ids::uid].toString();
        const auto ownerName = textOr (insert, ids::name, insert.hasProperty (ids::uid) ? uid : "Insert");
        appendParameters (choices, *device, "mixer/" + encoded (stripId) + "/insert/" + juce::String (index),
                          ownerName, textOr (insert, ids::id, uid));
    }

    const auto channels = project.getChildWithName (ids::CHANNELS);
    // Gathering the ids first keeps first-seen order and lists a channel once, even when it is
    // both routed to this strip and played by several clips.
    juce::StringArray channelIds;
    for (const auto& channel : channels)
        if (channel.hasType (ids::CHANNEL) && channel[ids::mixer].toString() == stripId)
            channelIds.addIfNotAlreadyThere (channel[ids::id].toString());
    const auto patterns = project.getChildWithName (ids::PATTERNS);
    for (const auto& item : track)
    {
        if (!item.hasType (ids::ITEM) || item[ids::itemType].toString() != "pattern")
            continue;
        // A clip whose ref matches no pattern yields an invalid tree, which has no children, so
        // the loop adds nothing.
        for (const auto& part : patterns.getChildWithProperty (ids::id, item[ids::ref]))
            if (part.hasType (ids::PART))
                channelIds.addIfNotAlreadyThere (part[ids::channel].toString());
    }

    for (const auto& channelId : channelIds)
    {
        const auto channel = channels.getChildWithProperty (ids::id, channelId);
        // A part can name a channel that is absent from CHANNELS; it is skipped before a device is
        // asked for.
        if (!channel.isValid())
            continue;
        const auto device = devices.makeInstrument (channel);
        if (device != nullptr)
            appendParameters (choices, *device, "channel/" + encoded (channelId),
                              textOr (channel, ids::name, channelId), channelId);
    }
    return choices;
}
} // namespace mirelo
