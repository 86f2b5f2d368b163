#include "plugin/StateTree.h"

#include "plugin/StateLimits.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace corvane::plugin
{
namespace
{
const juce::Identifier productProperty { "product" };
const juce::Identifier parameterType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier playbackType { "playback" };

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
        const bool readable = !text.empty() && error == std::errc() && next == end && std::isfinite (number);
        // An element may carry the attribute twice, and a property removed would uncover the next:
        // every copy goes before the one number is stored.
        while (child.hasProperty (valueProperty))
            child.removeProperty (valueProperty, nullptr);
        if (readable)
            child.setProperty (valueProperty, number, nullptr);
    }
}
} // namespace

juce::ValueTree readStateTree (const void* data, int sizeInBytes, const juce::Identifier& type)
{
    // JUCE's binary XML form: a magic number, the text's length, the text, then one zero byte.
    // JUCE's reader parses whatever part of the stated length is there, so a cut chunk or one with
    // bytes behind it would be read as far as it goes: both are refused.
    constexpr int headerBytes = 8;
    if (data == nullptr || sizeInBytes <= headerBytes || sizeInBytes > maxStateBytes)
        return {};
    const auto statedBytes = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto textBytes = static_cast<std::size_t> (sizeInBytes - headerBytes - 1);
    const auto* text = static_cast<const char*> (data) + headerBytes;
    if (statedBytes != textBytes || text[textBytes] != 0 || std::memchr (text, 0, textBytes) != nullptr)
        return {};
    if (!isWithinStateLimits (text, textBytes))
        return {};

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || !xml->hasTagName (type.toString()))
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    if (tree.isValid())
        dropNonFiniteValues (tree);
    return tree;
}

void removePlaybackChildren (juce::ValueTree& tree)
{
    for (auto child = tree.getChildWithName (playbackType); child.isValid();
         child = tree.getChildWithName (playbackType))
        tree.removeChild (child, nullptr);
}

bool isStateOfProduct (const juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters,
                       const juce::String& productName)
{
    if (tree.hasProperty (productProperty))
        return tree[productProperty].toString() == productName;

    // Saved before the product was written, or by a product that saves its tree alone: ours only
    // when it sets one of our own parameters.
    // "sidechainSource" is the base's, shared by every product with a sidechain, so it tells
    // nothing.
    for (const auto& child : tree)
    {
        const auto id = child[idProperty].toString();
        if (child.hasType (parameterType) && id.isNotEmpty() && id != "sidechainSource" &&
            parameters.getParameter (id) != nullptr)
            return true;
    }
    return false;
}
} // namespace corvane::plugin
