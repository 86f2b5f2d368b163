#include "app/shell/library/PluginStatePackPath.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace mirelo
{
namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!"
constexpr juce::uint64 binaryXmlOverhead = 9;       // magic, length and the closing zero byte

/** The size of the binary XML blob at the start of data, or 0 when there is none. The length is
    read unsigned and in 64 bits, so a huge value from project data cannot wrap below the size. */
size_t innerBlobSize (const juce::MemoryBlock& data)
{
    if (data.getSize() <= 8)
        return 0;
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return 0;
    const auto total = (juce::uint64) juce::ByteOrder::littleEndianInt (bytes + 4) + binaryXmlOverhead;
    return total <= (juce::uint64) data.getSize() ? (size_t) total : 0;
}

bool edit (const juce::MemoryBlock& state, const juce::String& attribute, const juce::String& value,
           juce::MemoryBlock& out)
{
    auto outer = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    if (outer == nullptr || !outer->hasTagName ("VST3PluginState"))
        return false;
    auto* component = outer->getChildByName ("IComponent");
    if (component == nullptr)
        return false;

    juce::MemoryBlock data;
    if (!data.fromBase64Encoding (component->getAllSubText().trim()) || data.getSize() <= 8)
        return false;
    const auto innerSize = innerBlobSize (data);
    if (innerSize == 0)
        return false;

    auto inner = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) innerSize);
    if (inner == nullptr)
        return false;
    inner->setAttribute (attribute, value);

    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*inner, edited);
    edited.append (static_cast<const char*> (data.getData()) + innerSize, data.getSize() - innerSize);

    component->deleteAllTextElements();
    component->addTextElement (edited.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*outer, out);
    return out.getSize() > 0;
}
} // namespace

juce::String packPropertyForProduct (const juce::String& productName)
{
    return productName == "qDrums" ? "kitPath" : "packPath";
}

bool setPluginStateProperty (const juce::MemoryBlock& state, const juce::String& attribute,
                             const juce::String& value, juce::MemoryBlock& out)
{
    // Built aside, so that out may be the very block passed as state. The framework's reader
    // takes the size as an int.
    juce::MemoryBlock edited;
    const bool ok =
        state.getSize() <= (size_t) std::numeric_limits<int>::max() && edit (state, attribute, value, edited);
    out = ok ? std::move (edited) : juce::MemoryBlock();
    return ok;
}

bool setPluginStateFolder (const juce::MemoryBlock& state, const juce::String& attribute,
                           const juce::File& folder, juce::MemoryBlock& out)
{
    if (folder == juce::File() || !folder.isDirectory())
    {
        out = juce::MemoryBlock();
        return false;
    }
    return setPluginStateProperty (state, attribute, folder.getFullPathName(), out);
}
} // namespace mirelo
