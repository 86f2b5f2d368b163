#include "app/engine/hosting/BusLayout.h"

namespace mirelo
{
namespace
{
void setMainStereoRestDisabled (juce::Array<juce::AudioChannelSet>& buses, bool mainEnabled)
{
    for (int i = 0; i < buses.size(); ++i)
        buses.getReference (i) =
            i == 0 && mainEnabled ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
}
} // namespace

bool configureInputBuses (const juce::AudioProcessor& plugin, juce::AudioProcessor::BusesLayout& layout,
                          bool isInsert)
{
    if (layout.inputBuses.isEmpty())
        return !isInsert;
    // VST3 lets a host switch any bus off, so switching off the main input of an effect always
    // "works" and leaves it processing silence; an instrument must not need its input.
    if (!isInsert)
        if (const auto* main = plugin.getBus (true, 0); main != nullptr && main->isEnabledByDefault())
            return false;
    setMainStereoRestDisabled (layout.inputBuses, isInsert);
    return true;
}

bool applyHostBusLayout (juce::AudioProcessor& plugin, bool isInsert)
{
    auto layout = plugin.getBusesLayout();
    if (!configureInputBuses (plugin, layout, isInsert) || layout.outputBuses.isEmpty())
        return false;
    setMainStereoRestDisabled (layout.outputBuses, true);
    if (!plugin.setBusesLayout (layout))
        return false;
    return plugin.getTotalNumInputChannels() == (isInsert ? 2 : 0) && plugin.getTotalNumOutputChannels() == 2;
}
} // namespace mirelo
