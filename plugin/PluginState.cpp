#include "plugin/Base.h"
#include "plugin/StateLimits.h"

#include <cmath>

namespace corvane::plugin
{
namespace
{
const juce::Identifier playbackType { "playback" };

void removePlaybackChildren (juce::ValueTree& tree)
{
    for (auto child = tree.getChildWithName (playbackType); child.isValid();
         child = tree.getChildWithName (playbackType))
        tree.removeChild (child, nullptr);
}

/** Drops stored parameter values that are not finite numbers, so the parameter falls back to its
    default instead of feeding NaN or infinity to the audio thread. */
void dropNonFiniteValues (juce::ValueTree& tree)
{
    static const juce::Identifier valueProperty { "value" };
    for (auto child : tree)
    {
        if (child.hasProperty (valueProperty) &&
            !std::isfinite (static_cast<double> (child.getProperty (valueProperty))))
            child.removeProperty (valueProperty, nullptr);
    }
}
} // namespace

void Base::getStateInformation (juce::MemoryBlock& destination)
{
    auto copy = parameters.copyState();
    if (!copy.isValid())
        return;

    removePlaybackChildren (copy);

    PlaybackInfo info;
    describePlayback (info);
    if (info.product.isNotEmpty())
        copy.appendChild (PlaybackInfo::toValueTree (info), nullptr);

    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destination);
}

void Base::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0 || sizeInBytes > maxStateBytes ||
        !isWithinStateLimits (static_cast<const char*> (data), static_cast<std::size_t> (sizeInBytes)))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName (parameters.state.getType().toString()))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (!tree.isValid())
        return;

    dropNonFiniteValues (tree);
    parameters.replaceState (tree);
    removePlaybackChildren (parameters.state);
}
} // namespace corvane::plugin
