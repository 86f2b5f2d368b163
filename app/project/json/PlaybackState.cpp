#include "app/project/json/PlaybackState.h"

#include "app/project/json/JsonNumbers.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace mirelo
{
namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!"
constexpr int maxStateXmlDepth = 128;

// The XML parser recurses once per open element and reads a few constructs its own way (an
// unknown entity runs to the next ';', a quote is a quote only after "name =", an ill-formed tag
// ends early and leaves the rest to its parent), so counting brackets alone can be fooled into
// missing levels. This walks the well-formed XML that JUCE writes, counting open elements exactly
// as the parser will, and refuses everything outside that shape, as well as elements with more
// attributes or texts with more distinct names than any state needs.
class NestingCheck
{
public:
    explicit NestingCheck (std::string_view xml)
        : p (xml.data())
        , end (xml.data() + xml.size())
    {
    }

    bool isWithin (int maxDepth)
    {
        int depth = 0;
        while (p < end)
        {
            if (*p != '<')
            {
                if (depth == 0 && !isSpace (*p))
                    return false;
                if (*p != '&')
                    ++p;
                else if (!entity())
                    return false;
                continue;
            }
            if (startsWith ("<!--"))
            {
                if (!skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (!skipPast ("?>"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (depth == 0 || !skipPast ("]]>"))
                    return false;
            }
            else if (startsWith ("</"))
            {
                if (depth == 0 || !skipPast (">"))
                    return false;
                if (--depth == 0)
                    return true; // the parser reads nothing after the document element
            }
            else
            {
                const int opened = openTag();
                if (opened < 0)
                    return false;
                if (depth == 0 && opened == 0)
                    return true;
                depth += opened;
                if (depth > maxDepth)
                    return false;
            }
        }
        return false; // no document element, or one left open
    }

private:
    static constexpr int maxAttributes = 1024;
    static constexpr size_t maxDistinctNames = 4096;

    const char* p;
    const char* const end;
    std::unordered_set<std::string_view> names;

    static bool isSpace (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

    static bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == ':' || c == '.';
    }

    bool startsWith (std::string_view literal) const noexcept
    {
        return static_cast<size_t> (end - p) >= literal.size() &&
               std::string_view (p, literal.size()) == literal;
    }

    bool skipPast (std::string_view literal) noexcept
    {
        const auto at = std::string_view (p, static_cast<size_t> (end - p)).find (literal);
        if (at == std::string_view::npos)
            return false;
        p += at + literal.size();
        return true;
    }

    bool skipSpace() noexcept
    {
        const auto* from = p;
        while (p < end && isSpace (*p))
            ++p;
        return p != from;
    }

    // p at '&': one of the five named entities or a character reference.
    bool entity() noexcept
    {
        ++p;
        for (std::string_view named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (startsWith (named))
            {
                p += named.size();
                return true;
            }
        }
        if (p == end || *p != '#')
            return false;
        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        const int maxDigits = hex ? 8 : 12;
        int digits = 0;
        for (; p < end && *p != ';'; ++p)
        {
            const bool isDigit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *p) >= 0
                                     : (*p >= '0' && *p <= '9');
            if (!isDigit || ++digits > maxDigits)
                return false;
        }
        if (p == end || digits == 0)
            return false;
        ++p;
        return true;
    }

    // p at the opening quote of an attribute value; the value may hold '<', '>' and "/>".
    bool quotedValue() noexcept
    {
        const char quote = *p++;
        while (p < end && *p != quote)
        {
            if (*p != '&')
                ++p;
            else if (!entity())
                return false;
        }
        if (p == end)
            return false;
        ++p;
        return true;
    }

    // Reads a tag or attribute name. The parser pools every name, and adding to the pool costs
    // more the larger it is, so distinct names are limited.
    bool name()
    {
        const auto* start = p;
        while (p < end && isNameChar (*p))
            ++p;
        if (p == start)
            return false;
        names.insert (std::string_view (start, static_cast<size_t> (p - start)));
        return names.size() <= maxDistinctNames;
    }

    // p at '<' of an element: 1 when it opens, 0 when it is empty ("/>"), -1 when ill-formed.
    int openTag()
    {
        ++p;
        if (!name())
            return -1;
        for (int attributes = 0;; ++attributes)
        {
            const bool spaced = skipSpace();
            if (p == end)
                return -1;
            if (*p == '>')
            {
                ++p;
                return 1;
            }
            if (*p == '/')
            {
                if (end - p < 2 || p[1] != '>')
                    return -1;
                p += 2;
                return 0;
            }
            if (!spaced || attributes == maxAttributes || !name())
                return -1;
            skipSpace();
            if (p == end || *p != '=')
                return -1;
            ++p;
            skipSpace();
            if (p == end || (*p != '"' && *p != '\''))
                return -1;
            if (!quotedValue())
                return -1;
        }
    }
};

// The parser also expands DTD entities without bound, so a state declaring one is refused.
bool isSafeToParse (const juce::String& xml)
{
    if (xml.containsIgnoreCase ("<!DOCTYPE"))
        return false;
    return NestingCheck ({ xml.toRawUTF8(), xml.getNumBytesAsUTF8() }).isWithin (maxStateXmlDepth);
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

    // Decoding UTF-8 that breaks off at the end reads past it, so the text is checked first; the
    // parser stops at a zero byte, so the check does too.
    const auto* utf8 = bytes + 8;
    const auto textBytes = static_cast<int> (std::find (utf8, utf8 + length, '\0') - utf8);
    if (!juce::CharPointer_UTF8::isValidString (utf8, textBytes))
        return {};
    const auto text = juce::String::fromUTF8 (utf8, textBytes);
    if (text.isEmpty() || !isSafeToParse (text))
        return {};
    return juce::parseXML (text);
}

const juce::XmlElement* firstChildNamed (const juce::XmlElement& parent, const juce::String& tagName)
{
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName() == tagName)
            return child;
    return nullptr;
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
    if (outer->getTagName() == "VST3PluginState")
    {
        const auto* component = firstChildNamed (*outer, "IComponent");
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

    if (const auto* playback = firstChildNamed (*own, "playback"))
        return std::make_unique<juce::XmlElement> (*playback);
    return {};
}
} // namespace mirelo
