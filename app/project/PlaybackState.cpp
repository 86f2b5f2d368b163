#include "app/project/PlaybackState.h"

#include "app/project/JsonNumbers.h"

namespace mirelo
{
namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!"
constexpr int maxStateXmlDepth = 128;

bool startsElementName (juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::isLetter (c) || c == '_' || c == ':';
}

// The XML parser recurses once per level and expands DTD entities without bound, so a state
// with a DTD or deeper than the limit is refused before parsing. The count errs on the deep
// side ('<' inside comments counts), which only ever refuses more.
bool isSafeToParse (const juce::String& xml)
{
    if (xml.containsIgnoreCase ("<!DOCTYPE"))
        return false;

    int depth = 0;
    for (auto p = xml.getCharPointer(); !p.isEmpty(); ++p)
    {
        if (*p == '<')
        {
            const auto next = *(p + 1);
            if (next == '/')
                --depth;
            else if (startsElementName (next) && ++depth > maxStateXmlDepth)
                return false;
        }
        else if (*p == '/' && *(p + 1) == '>')
        {
            --depth;
        }
    }
    return true;
}
} // namespace

bool decodeStateBase64 (const juce::String& text, juce::MemoryBlock& block)
{
    block.reset();
    const int dot = text.indexOfChar ('.');
    if (dot < 0)
        return false;

    const auto count = leadingWholeNumber (text.substring (0, dot));
    const auto characters = static_cast<juce::int64> (text.length() - dot - 1);
    // Each character carries six bits; a larger count would only allocate zeros.
    if (count < 0 || count > (characters * 6 + 7) / 8)
        return false;
    return block.fromBase64Encoding (text);
}

std::unique_ptr<juce::XmlElement> xmlFromBinaryState (const juce::MemoryBlock& block)
{
    const auto size = block.getSize();
    if (size <= 8)
        return {};
    const auto* bytes = static_cast<const char*> (block.getData());
    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return {};
    const auto length = static_cast<size_t> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length > size - 8)
        return {};

    const auto text = juce::String::fromUTF8 (bytes + 8, static_cast<int> (length));
    if (text.isEmpty() || !isSafeToParse (text))
        return {};
    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> readPlaybackElement (const juce::MemoryBlock& block)
{
    if (block.isEmpty())
        return {};
    auto outer = xmlFromBinaryState (block);
    if (outer == nullptr)
        return {};

    std::unique_ptr<juce::XmlElement> inner;
    const juce::XmlElement* own = outer.get();
    if (outer->hasTagName ("VST3PluginState"))
    {
        auto* component = outer->getChildByName ("IComponent");
        if (component == nullptr)
            return {};
        juce::MemoryBlock componentState;
        if (!decodeStateBase64 (component->getAllSubText().trim(), componentState))
            return {};
        inner = xmlFromBinaryState (componentState);
        if (inner == nullptr)
            return {};
        own = inner.get();
    }

    if (auto* playback = own->getChildByName ("playback"))
        return std::make_unique<juce::XmlElement> (*playback);
    return {};
}
} // namespace mirelo
