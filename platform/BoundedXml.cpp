/*
 * Scans XML text once without building anything, and lets juce::XmlDocument parse it only when the
 * scan accepts every construct. The scan keeps a stack of open elements, which decides whether
 * text, a closing tag or another element may come next. Limit counters run alongside, and the
 * first failure ends the scan with its message. The file and string entry points both end in the
 * byte version of parseBoundedXml, which calls checkXmlText before parsing.
 */
#include "platform/BoundedXml.h"

#include "platform/BoundedFileRead.h"
#include "platform/Utf8Check.h"

#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace corvane::platform
{
namespace
{
bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isLetter (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Names are held to ASCII: outside it the reader's idea of a name character follows the C
// library's locale, which a scan cannot know.
bool isNameStart (char c) noexcept
{
    return isLetter (c) || c == '_' || c == ':';
}

bool isNameChar (char c) noexcept
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Returns -1 for a character that is no digit in the chosen base, which ends the digit loop in
// skipReference.
int digitValue (char c, bool hex) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/** One pass over the text that follows the framework's reader construct by construct and stops
    at the first it cannot account for. */
class XmlScan
{
public:
    XmlScan (const char* textToScan, std::size_t textSize, const XmlLimits& limitsToKeep)
        : text (textToScan)
        , size (textSize)
        , limits (limitsToKeep)
    {
    }

    juce::Result run()
    {
        if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
            pos = 3;
        skipSpace();
        // The character after the marker must be white space or '?', so "<?xml-stylesheet" is not
        // taken for the declaration and is refused in the loop below.
        if (at ("<?xml") && pos + 5 < size && (isSpace (text[pos + 5]) || text[pos + 5] == '?'))
        {
            const auto close = find ("?>", pos + 5);
            if (close == npos)
                return notWellFormed();
            pos = close + 2;
        }

        bool rootClosed = false;
        while (pos < size)
        {
            const char c = text[pos];
            // White space outside the root is skipped here, before the text branch below, which
            // refuses other characters there.
            if (open.empty() && isSpace (c))
            {
                ++pos;
                continue;
            }
            if (c == '&' && !open.empty())
            {
                // A reference counts as text even when it stands for a space, unlike a literal
                // white space character.
                if (!skipReference() || !holdsText())
                    return notWellFormed();
                continue;
            }
            if (c != '<')
            {
                // The test for an empty stack must come first, because holdsText reads the
                // innermost open element.
                if (open.empty() || (!isSpace (c) && !holdsText()))
                    return notWellFormed();
                ++pos;
                continue;
            }

            // Order matters from here: comments and CDATA also begin with "<!", so they are
            // matched before the branch that refuses document types. Comments also come before the
            // rootClosed test, which keeps them allowed after the root.
            if (at ("<!--"))
            {
                // The search starts after the four opening characters, so "<!-->" does not close
                // itself.
                if (!skipPast ("-->", pos + 4))
                    return notWellFormed();
            }
            else if (at ("<![CDATA["))
            {
                if (open.empty() || !skipPast ("]]>", pos + 9) || !holdsText())
                    return notWellFormed();
            }
            else if (at ("<!"))
            {
                return juce::Result::fail ("The XML text holds a document type declaration.");
            }
            else if (at ("<?"))
            {
                return juce::Result::fail ("The XML text holds a processing instruction after its start.");
            }
            else if (rootClosed)
            {
                // Any tag after the root has closed ends here, be it a second root or a stray
                // closing tag.
                return notWellFormed();
            }
            else if (at ("</"))
            {
                if (!readClosingTag())
                    return notWellFormed();
                rootClosed = open.empty();
            }
            else
            {
                auto result = readOpeningTag();
                if (result.failed())
                    return result;
                // The stack is empty at this point only when the root was self-closing, as in
                // "<a/>".
                rootClosed = open.empty();
            }
        }
        // Reaching the end is not enough: empty text, or a root still open, leaves rootClosed
        // false.
        return rootClosed ? juce::Result::ok() : notWellFormed();
    }

private:
    static constexpr std::size_t npos = std::string_view::npos;

public:
    /** True once the text broke a limit rather than being malformed. */
    bool brokeLimit = false;

private:
    juce::Result overLimit (const juce::String& why)
    {
        // Only failures made through this method count as broken limits. A wrong root name or
        // refused mixed content fails without setting the flag.
        brokeLimit = true;
        return juce::Result::fail (why);
    }

    static juce::Result notWellFormed() { return juce::Result::fail ("The XML text is not well-formed."); }

    bool at (const char* marker) const noexcept
    {
        const auto length = std::strlen (marker);
        return size - pos >= length && std::memcmp (text + pos, marker, length) == 0;
    }

    std::size_t find (const char* marker, std::size_t from) const noexcept
    {
        return std::string_view (text, size).find (marker, from);
    }

    bool skipPast (const char* marker, std::size_t from) noexcept
    {
        const auto found = find (marker, from);
        if (found == npos)
            return false;
        pos = found + std::strlen (marker);
        return true;
    }

    void skipSpace() noexcept
    {
        while (pos < size && isSpace (text[pos]))
            ++pos;
    }

    // Returns a view into the scanned text, empty and with pos unmoved when no name starts here.
    // Callers must test for empty where a name is required.
    std::string_view readName() noexcept
    {
        const auto start = pos;
        if (pos < size && isNameStart (text[pos]))
            while (pos < size && isNameChar (text[pos]))
                ++pos;
        return { text + start, pos - start };
    }

    /** One of the five named references or a character reference to a character. The reader
        skips any other up to the next ';', over tags and quotes alike, wraps its int on a long
        character reference, and refuses more than 8 hex or 12 decimal digits, leading zeros
        counted. */
    bool skipReference() noexcept
    {
        for (const char* name : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
            if (at (name))
            {
                pos += std::strlen (name);
                return true;
            }
        if (!at ("&#"))
            return false;
        auto i = pos + 2;
        const bool hex = i < size && (text[i] == 'x' || text[i] == 'X');
        if (hex)
            ++i;
        const auto first = i;
        long value = 0;
        for (; i < size && digitValue (text[i], hex) >= 0; ++i)
        {
            value = value * (hex ? 16 : 10) + digitValue (text[i], hex);
            // Checking after each digit keeps value small enough that the next multiplication
            // cannot overflow, even where long has 32 bits.
            if (value > 0x10ffff)
                return false;
        }
        // Refuses a reference with no digits, too many digits or no ';', and one to zero or a
        // surrogate. "&#x41;" passes with 4 * 16 + 1 = 65.
        if (i == first || i - first > (hex ? 8u : 12u) || i >= size || text[i] != ';' || value == 0 ||
            (value >= 0xd800 && value <= 0xdfff))
            return false;
        pos = i + 1;
        return true;
    }

    bool readClosingTag()
    {
        pos += 2;
        const auto name = readName();
        skipSpace();
        // White space may stand between the name and '>', but not before the name. The name must
        // match the innermost open element, so "<a><b></a>" fails.
        if (open.empty() || name != open.back().name || pos >= size || text[pos] != '>')
            return false;
        ++pos;
        open.pop_back();
        return true;
    }

    // One entry per element still open. The two flags record what its content has held so far, so
    // that mixing is noticed whichever kind comes first.
    struct OpenElement
    {
        std::string_view name;
        bool text = false;
        bool elements = false;
    };

    /** Marks the innermost element as holding text; false when that mixes it with elements
        where the limits refuse that. */
    bool holdsText() noexcept
    {
        // Needs an open element. The flag is set even when the answer is true, so that a child
        // element arriving later can be refused in readOpeningTag.
        open.back().text = true;
        return limits.mixedContent || !open.back().elements;
    }

    juce::Result readOpeningTag()
    {
        ++pos;
        const auto name = readName();
        if (name.empty())
            return notWellFormed();
        // An empty stack means this is the root, since run() refuses a tag once the root has
        // closed.
        if (open.empty() && !limits.rootName.empty() && name != limits.rootName)
            return juce::Result::fail ("The XML text's root element is not " +
                                       juce::String (std::string (limits.rootName)) + ".");
        if (!open.empty())
        {
            // Marks the parent before the new element is pushed, so later text in the parent, as
            // in "<a><b/>x</a>", is caught by holdsText.
            open.back().elements = true;
            if (!limits.mixedContent && open.back().text)
                return juce::Result::fail ("The XML text has an element holding both text and elements.");
        }
        // Counts self-closing elements too, although they never reach the stack.
        if (++elements > limits.maxElements)
            return overLimit ("The XML text has more than " + juce::String (limits.maxElements) +
                              " elements.");

        // Each pass either ends the tag or reads one attribute with its value.
        for (;;)
        {
            const auto beforeSpace = pos;
            skipSpace();
            if (pos >= size)
                return notWellFormed();
            if (text[pos] == '>')
            {
                ++pos;
                // Tested before the push, so with maxDepth 128 the stack holds at most 128
                // entries.
                if (static_cast<int> (open.size()) >= limits.maxDepth)
                    return overLimit ("The XML text nests deeper than " + juce::String (limits.maxDepth) +
                                      " levels.");
                open.push_back ({ name });
                return juce::Result::ok();
            }
            if (at ("/>"))
            {
                pos += 2;
                return juce::Result::ok();
            }
            // Neither end of tag was found, so an attribute must follow, and it needs white space
            // before it: <a b="1"c="2"> fails.
            if (pos == beforeSpace)
                return notWellFormed();

            const auto attribute = readName();
            skipSpace();
            if (attribute.empty() || pos >= size || text[pos] != '=')
                return notWellFormed();
            ++pos;
            skipSpace();
            if (pos >= size || (text[pos] != '"' && text[pos] != '\''))
                return notWellFormed();
            // Only the same quote character closes the value, so the other kind may appear inside
            // it.
            const char quote = text[pos++];
            const auto valueStart = pos;
            std::size_t references = 0;
            while (pos < size && text[pos] != quote)
            {
                if (text[pos] == '<')
                    return notWellFormed();
                if (text[pos] == '&')
                {
                    // skipReference moves pos past the ';', so the loop goes on with the character
                    // after the reference.
                    if (!skipReference())
                        return notWellFormed();
                    ++references;
                }
                else
                {
                    ++pos;
                }
            }
            if (pos >= size)
                return notWellFormed();
            // The length is that of the raw text between the quotes. 1,000 times "&amp;" gives
            // 1,001 * 5,000 = 5,005,000 and passes the default of 67,108,864; 10,000 times gives
            // 10,001 * 50,000 = 500,050,000 and fails.
            if ((references + 1) * (pos - valueStart) > limits.maxAttributeCopyBytes)
                return overLimit (
                    "The XML text has an attribute value with too many references for its length.");
            ++pos;
            // The size is compared only when the name is new, so a name repeated across elements
            // counts once.
            if (attributeNames.insert (attribute).second &&
                static_cast<int> (attributeNames.size()) > limits.maxDistinctAttributeNames)
                return overLimit ("The XML text has more than " +
                                  juce::String (limits.maxDistinctAttributeNames) +
                                  " distinct attribute names.");
        }
    }

    const char* text;
    std::size_t size;
    // Held by reference, like the text, so both must outlive the scan. The names in the stack and
    // the set are views into that text.
    const XmlLimits& limits;
    std::size_t pos = 0;
    int elements = 0;
    std::vector<OpenElement> open;
    std::unordered_set<std::string_view> attributeNames;
};
} // namespace

juce::Result checkXmlText (const void* data, std::size_t size, const XmlLimits& limits, bool* overLimit)
{
    // Written before the early return so the caller gets an answer on every path. Text that fails
    // the UTF-8 check leaves it false.
    if (overLimit != nullptr)
        *overLimit = size > limits.maxBytes;
    if (size > limits.maxBytes)
        return juce::Result::fail ("The XML text is larger than " +
                                   juce::String ((juce::int64) limits.maxBytes) + " bytes.");
    const auto* text = static_cast<const char*> (data);
    // The reader stops at a zero byte, where a scan would read on.
    if (std::memchr (text, 0, size) != nullptr || !isWellFormedUtf8 (text, size))
        return juce::Result::fail ("The XML text is not valid UTF-8.");
    XmlScan scan (text, size, limits);
    auto result = scan.run();
    if (overLimit != nullptr)
        *overLimit = scan.brokeLimit;
    return result;
}

std::unique_ptr<juce::XmlElement> parseBoundedXml (const void* data, std::size_t size, juce::String& error,
                                                   const XmlLimits& limits, bool* overLimit)
{
    error.clear();
    // The same limits and overLimit pointer go through, so the caller learns of a broken limit
    // from this call as well.
    const auto checked = checkXmlText (data, size, limits, overLimit);
    if (checked.failed())
    {
        error = checked.getErrorMessage();
        return nullptr;
    }
    auto* text = static_cast<const char*> (data);
    // The reader would take the byte order mark for text before the root.
    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        size -= 3;
    }
    // The cast relies on maxBytes staying within the range of int, as the default of 16 MiB does.
    juce::XmlDocument document (juce::String::fromUTF8 (text, static_cast<int> (size)));
    auto root = document.getDocumentElement();
    // An element alone is not proof of success: a reported parse error discards it, so a partly
    // read tree is never returned.
    if (root == nullptr || document.getLastParseError().isNotEmpty())
    {
        error = document.getLastParseError().isNotEmpty() ? document.getLastParseError()
                                                          : juce::String ("The XML text has no element.");
        return nullptr;
    }
    return root;
}

std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text, juce::String& error,
                                                   const XmlLimits& limits, bool* overLimit)
{
    // The byte count leaves out the terminating zero, which checkXmlText would otherwise refuse.
    return parseBoundedXml (text.toRawUTF8(), text.getNumBytesAsUTF8(), error, limits, overLimit);
}

std::unique_ptr<juce::XmlElement> readBoundedXmlFile (const juce::File& file, juce::String& error,
                                                      const XmlLimits& limits)
{
    error.clear();
    // The error was cleared just above, so null with an empty error tells the caller the file is
    // missing rather than bad.
    if (!file.existsAsFile())
        return nullptr;
    if (file.getSize() > static_cast<juce::int64> (limits.maxBytes))
    {
        error = "The XML file is larger than " + juce::String ((juce::int64) limits.maxBytes) + " bytes.";
        return nullptr;
    }
    juce::MemoryBlock bytes;
    // The limit is passed again because the file may have grown since its size was read.
    if (!readFileUpTo (file, limits.maxBytes, bytes))
    {
        error = "The XML file cannot be read.";
        return nullptr;
    }
    return parseBoundedXml (bytes.getData(), bytes.getSize(), error, limits);
}
} // namespace corvane::platform
