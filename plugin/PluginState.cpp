#include "plugin/Base.h"
#include "plugin/StateLimits.h"

#include <charconv>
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
        if (!child.hasProperty (valueProperty))
            continue;
        const auto& stored = child.getProperty (valueProperty);
        if (!stored.isString())
        {
            if (!std::isfinite (static_cast<double> (stored)))
                child.removeProperty (valueProperty, nullptr);
            continue;
        }
        // Values read from XML are text. JUCE's own number reader overflows on long digit runs,
        // so the text is read here once and the number stored in its place.
        const auto text = stored.toString().trim().toStdString();
        double number = 0.0;
        const auto* end = text.data() + text.size();
        const auto [next, error] = std::from_chars (text.data(), end, number);
        if (text.empty() || error != std::errc() || next != end || !std::isfinite (number))
            child.removeProperty (valueProperty, nullptr);
        else
            child.setProperty (valueProperty, number, nullptr);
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
    // JUCE's binary XML form: a magic number and the text's length, then the text. The reader
    // parses the stated length cut to what is there, so that is what gets checked.
    constexpr int headerBytes = 8;
    if (data == nullptr || sizeInBytes <= headerBytes || sizeInBytes > maxStateBytes)
        return;
    const auto statedBytes = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto textBytes = juce::jmin (sizeInBytes - headerBytes, statedBytes);
    if (textBytes <= 0 || !isWithinStateLimits (static_cast<const char*> (data) + headerBytes,
                                                static_cast<std::size_t> (textBytes)))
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
