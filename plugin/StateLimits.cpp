#include "plugin/StateLimits.h"

#include "platform/Utf8Check.h"

#include <cstring>
#include <initializer_list>

namespace corvane::plugin
{
namespace
{
/** The text between two positions, as the scan walks it. */
struct Text
{
    const char* data;
    std::size_t length;

    bool startsWith (std::size_t at, const char* prefix) const noexcept
    {
        const auto size = std::strlen (prefix);
        return at <= length && length - at >= size && std::memcmp (data + at, prefix, size) == 0;
    }

    /** Position of `what` at or after `from`, or length when it does not occur. */
    std::size_t find (std::size_t from, const char* what) const noexcept
    {
        for (std::size_t at = from; at < length; ++at)
            if (startsWith (at, what))
                return at;
        return length;
    }
};

bool isSpace (char c) noexcept
{
    return c == ' ' || (c >= 9 && c <= 13);
}

/** The characters a tag name may start with; the reader takes any other after '<' as no tag. */
bool isNameStart (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (c & 0x80) != 0;
}

bool isDigit (char c, bool hex) noexcept
{
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

/** Length of the character reference at `at` ('&' included), or 0 for any other. The XML reader
    skips an unknown entity up to the next ';' wherever that is, over quotes and tags alike. */
std::size_t referenceLength (const Text& text, std::size_t at) noexcept
{
    for (const char* name : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        if (text.startsWith (at, name))
            return std::strlen (name);

    if (!text.startsWith (at, "&#"))
        return 0;
    const bool hex = text.startsWith (at, "&#x") || text.startsWith (at, "&#X");
    std::size_t end = at + (hex ? 3 : 2);
    const std::size_t first = end;
    while (end < text.length && isDigit (text.data[end], hex) && end - first < (hex ? 8u : 12u))
        ++end;
    if (end == first || end >= text.length || text.data[end] != ';')
        return 0;
    return end + 1 - at;
}
} // namespace

bool isWithinStateLimits (const char* data, std::size_t length) noexcept
{
    // The XML reader stops at the first zero byte.
    if (const void* zero = std::memchr (data, 0, length))
        length = static_cast<std::size_t> (static_cast<const char*> (zero) - data);
    if (!platform::isWellFormedUtf8 (data, length))
        return false;
    const Text text { data, length };

    // The walk follows the reader through the whole text and refuses whatever it cannot account
    // for: comments, CDATA, DTDs and unknown entities, which the reader skips in ways a scan would
    // have to follow exactly (JUCE never writes any of them into a state); a processing instruction
    // after the root element has begun, on which the reader never returns; and anything but white
    // space around the single root element.
    int depth = 0;
    int elements = 0;
    int attributes = 0;
    bool rootClosed = false;
    for (std::size_t i = 0; i < length; ++i)
    {
        const char c = text.data[i];
        if (c != '<')
        {
            if (depth == 0 && !isSpace (c))
                return false;
            if (c == '&')
            {
                const auto reference = referenceLength (text, i);
                if (reference == 0)
                    return false;
                i += reference - 1;
            }
            continue;
        }
        if (rootClosed)
            return false;

        if (text.startsWith (i, "</"))
        {
            // The reader skips a closing tag up to the next '>', whatever it holds.
            const auto close = text.find (i + 2, ">");
            if (close >= length || depth == 0)
                return false;
            rootClosed = --depth == 0;
            i = close;
            continue;
        }
        if (text.startsWith (i, "<!"))
            return false;
        if (text.startsWith (i, "<?"))
        {
            const auto close = text.find (i + 2, "?>");
            if (close >= length || elements > 0)
                return false;
            i = close + 1;
            continue;
        }
        if (i + 1 >= length || !isNameStart (text.data[i + 1]))
            return false;

        // An opening tag: find its end, stepping over quoted attribute values.
        char previous = 0; // the last character that was not white space
        std::size_t end = i + 1;
        for (; end < length && text.data[end] != '>'; ++end)
        {
            const char ch = text.data[end];
            if (ch == '<')
                return false;
            if (ch == '"' || ch == '\'')
            {
                if (previous != '=')
                    return false; // the reader gives up on the tag and reads on as content
                if (++attributes > maxStateAttributes)
                    return false;
                std::size_t close = end + 1;
                while (close < length && text.data[close] != ch)
                {
                    if (text.data[close] == '<')
                        return false;
                    if (text.data[close] == '&')
                    {
                        const auto reference = referenceLength (text, close);
                        if (reference == 0)
                            return false;
                        close += reference;
                        continue;
                    }
                    ++close;
                }
                if (close >= length)
                    return false;
                end = close;
            }
            if (!isSpace (ch))
                previous = ch;
        }
        if (end >= length)
            return false; // the reader refuses an unterminated tag too

        if (++elements > maxStateElements)
            return false;
        if (previous == '/')
            rootClosed = depth == 0;
        else if (++depth > maxStateNesting)
            return false;
        i = end;
    }
    return rootClosed;
}
} // namespace corvane::plugin
