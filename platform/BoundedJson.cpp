#include "platform/BoundedJson.h"

#include "platform/BoundedFileRead.h"
#include "platform/Utf8Check.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace corvane::platform
{
namespace
{
bool isNumberChar (char c) noexcept
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

/** The extent of a number literal as the JSON parser reads it, and whether the parser's own
    arithmetic would overflow on it. It sums the integer digits in an int64 before it looks for a
    fraction or an exponent, so any integer part beyond 9223372036854775807 overflows (the sign
    is applied afterwards, so -9223372036854775808 does too), and it sums exponent digits in an
    int. */
struct NumberLiteral
{
    size_t start = 0;
    size_t digitsStart = 0; ///< after the minus sign and the white space the parser allows there
    size_t end = 0;
    bool negative = false;
    bool overflowsParser = false;
    /** A minus sign before no digit: the parser takes the next character as one, reading past
        the end of the text when that is its end. */
    bool signWithoutDigits = false;
};

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

/** Significant digits (leading zeros dropped) between two positions. */
std::string_view significantDigits (const char* text, size_t from, size_t to) noexcept
{
    while (from < to && text[from] == '0')
        ++from;
    return { text + from, to - from };
}

NumberLiteral readNumberLiteral (const char* text, size_t start, size_t size) noexcept
{
    NumberLiteral literal;
    literal.start = start;
    size_t i = start;
    if (text[i] == '-')
    {
        literal.negative = true;
        for (++i; i < size && (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13));)
            ++i;
        literal.signWithoutDigits = i >= size || !isDigit (text[i]);
    }
    const auto integerStart = i;
    literal.digitsStart = i;
    while (i < size && isDigit (text[i]))
        ++i;
    const auto integer = significantDigits (text, integerStart, i);
    static constexpr std::string_view int64Max = "9223372036854775807";
    if (integer.size() > int64Max.size() || (integer.size() == int64Max.size() && integer > int64Max))
        literal.overflowsParser = true;

    if (i < size && text[i] == '.')
        for (++i; i < size && isDigit (text[i]);)
            ++i;
    if (i < size && (text[i] == 'e' || text[i] == 'E'))
    {
        auto exponentStart = i + 1;
        if (exponentStart < size && (text[exponentStart] == '+' || text[exponentStart] == '-'))
            ++exponentStart;
        auto exponentEnd = exponentStart;
        while (exponentEnd < size && isDigit (text[exponentEnd]))
            ++exponentEnd;
        if (exponentEnd > exponentStart)
        {
            i = exponentEnd;
            if (significantDigits (text, exponentStart, exponentEnd).size() > 9)
                literal.overflowsParser = true;
        }
    }
    literal.end = i;
    return literal;
}

/** The literal written so that the parser reads the same double without overflowing: at most
    one integer digit and a small exponent. */
std::string safeNumberLiteral (bool negative, std::string_view digits)
{
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", nullptr);
    const std::string text = (negative ? "-" : "") + std::string (digits);
    const double value = strtod_l (text.c_str(), nullptr, cLocale);
    if (std::isinf (value))
        return value < 0 ? "-1e400" : "1e400";
    char buffer[64];
    // Scientific even where plain digits would be shorter: those are what overflow.
    const auto written =
        std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::scientific);
    return std::string (buffer, written.ptr);
}

struct ScanResult
{
    juce::Result result = juce::Result::ok();
    std::vector<NumberLiteral> overflowingNumbers;
};

// One pass over the bytes outside string literals: nesting depth, members per object, distinct
// member names and integer literals the parser would wrap.
ScanResult scan (const char* text, size_t size, const JsonLimits& limits)
{
    ScanResult out;
    struct Level
    {
        bool isObject;
        int members;
    };
    std::vector<Level> levels;
    // The parser also takes strings in single quotes; brackets inside either kind are text.
    char openQuote = 0;
    size_t stringStart = 0;
    std::string_view lastString;
    std::unordered_set<std::string_view> names;

    for (size_t i = 0; i < size; ++i)
    {
        const char c = text[i];
        if (openQuote != 0)
        {
            if (c == '\\')
            {
                ++i;
            }
            else if (c == openQuote)
            {
                openQuote = 0;
                lastString = std::string_view (text + stringStart, i - stringStart);
            }
            continue;
        }

        switch (c)
        {
            case '"':
            case '\'':
                openQuote = c;
                stringStart = i + 1;
                break;
            case '{':
            case '[':
                if (static_cast<int> (levels.size()) >= limits.maxDepth)
                {
                    out.result = juce::Result::fail ("The JSON text nests deeper than " +
                                                     juce::String (limits.maxDepth) + " levels.");
                    return out;
                }
                levels.push_back ({ c == '{', 0 });
                break;
            case '}':
            case ']':
                if (!levels.empty())
                    levels.pop_back();
                break;
            case ':':
                if (!levels.empty() && levels.back().isObject &&
                    ++levels.back().members > limits.maxObjectMembers)
                {
                    out.result = juce::Result::fail ("A JSON object has more than " +
                                                     juce::String (limits.maxObjectMembers) + " members.");
                    return out;
                }
                // The parser accepts a ':' only right after the member's name.
                if (!levels.empty() && levels.back().isObject && names.insert (lastString).second &&
                    static_cast<int> (names.size()) > limits.maxDistinctNames)
                {
                    out.result = juce::Result::fail ("The JSON text has more than " +
                                                     juce::String (limits.maxDistinctNames) +
                                                     " distinct member names.");
                    return out;
                }
                break;
            default:
                if ((c >= '0' && c <= '9') || c == '-')
                {
                    const auto literal = readNumberLiteral (text, i, size);
                    if (literal.signWithoutDigits)
                    {
                        out.result = juce::Result::fail ("The JSON text has a minus sign before no number.");
                        return out;
                    }
                    if (literal.overflowsParser)
                        out.overflowingNumbers.push_back (literal);
                    // Whatever else follows in the same run is a syntax error to the parser.
                    size_t end = std::max (literal.end, i + 1);
                    while (end < size && isNumberChar (text[end]))
                        ++end;
                    i = end - 1;
                }
                break;
        }
    }
    return out;
}

bool isAsciiSpace (char c) noexcept
{
    return c == ' ' || (c >= 9 && c <= 13);
}

bool isStructural (char c) noexcept
{
    return c == '{' || c == '}' || c == '[' || c == ']' || c == ':' || c == ',';
}

/** The text for the parser: each overflowing number written so that it reads the same double,
    and, when compact, without the white space before or after a bracket, brace, colon or comma
    outside strings. The parser skips white space at each such place, one library call per
    character, so it reads the same values from less text. Spaces between other tokens stay, so
    no two tokens run together. */
juce::String rewritten (const char* text, size_t size, const std::vector<NumberLiteral>& numbers,
                        bool compact)
{
    std::string out;
    out.reserve (size + 16 * numbers.size());
    auto number = numbers.begin();
    char previous = '{'; // the start of the text counts as a structural place
    size_t spanStart = 0;
    size_t i = 0;
    while (i < size)
    {
        const char c = text[i];
        if (c == '"' || c == '\'')
        {
            // To the closing quote, escapes skipped as the parser skips them.
            for (++i; i < size && text[i] != c; ++i)
                if (text[i] == '\\')
                    ++i;
            i = std::min (i + 1, size);
            previous = c;
            continue;
        }
        if (number != numbers.end() && i == number->start)
        {
            out.append (text + spanStart, i - spanStart);
            out += safeNumberLiteral (number->negative, std::string_view (text + number->digitsStart,
                                                                          number->end - number->digitsStart));
            previous = '0';
            i = spanStart = number->end;
            ++number;
            continue;
        }
        if (compact && isAsciiSpace (c))
        {
            auto end = i;
            while (end < size && isAsciiSpace (text[end]))
                ++end;
            if (isStructural (previous) || end == size || isStructural (text[end]))
            {
                out.append (text + spanStart, i - spanStart);
                spanStart = end;
            }
            i = end;
            continue;
        }
        previous = c;
        ++i;
    }
    out.append (text + spanStart, size - spanStart);
    return juce::String::fromUTF8 (out.data(), static_cast<int> (out.size()));
}
} // namespace

juce::Result parseBoundedJson (const juce::String& text, juce::var& result, const JsonLimits& limits)
{
    result = juce::var();
    const char* utf8 = text.toRawUTF8();
    const auto size = std::strlen (utf8);
    if (size > limits.maxBytes)
        return juce::Result::fail ("The JSON text is larger than " +
                                   juce::String ((juce::int64) limits.maxBytes) + " bytes.");
    // The parser decodes a stray byte as some other character (a lone continuation byte can read
    // as a digit), so the scan below would not see what the parser sees.
    if (!isWellFormedUtf8 (utf8, size))
        return juce::Result::fail ("The JSON text is not valid UTF-8.");

    auto scanned = scan (utf8, size, limits);
    if (scanned.result.failed())
        return scanned.result;

    juce::var parsed;
    if (juce::JSON::parse (rewritten (utf8, size, scanned.overflowingNumbers, true), parsed).wasOk())
    {
        result = parsed;
        return juce::Result::ok();
    }
    // The parser's message counts lines and columns, so it is taken from the text as it came.
    return juce::JSON::parse (
        scanned.overflowingNumbers.empty() ? text : rewritten (utf8, size, scanned.overflowingNumbers, false),
        parsed);
}

juce::var parseBoundedJson (const juce::String& text)
{
    juce::var result;
    parseBoundedJson (text, result);
    return result;
}

bool isNestingWithin (const juce::var& value, int maxDepth)
{
    if (!value.isArray() && !value.isObject())
        return true;
    if (maxDepth <= 0)
        return false;
    if (auto* array = value.getArray())
    {
        for (const auto& element : *array)
            if (!isNestingWithin (element, maxDepth - 1))
                return false;
        return true;
    }
    if (auto* object = value.getDynamicObject())
        for (const auto& member : object->getProperties())
            if (!isNestingWithin (member.value, maxDepth - 1))
                return false;
    return true;
}

juce::Result readBoundedJsonFile (const juce::File& file, juce::var& result, const JsonLimits& limits)
{
    result = juce::var();
    if (!file.existsAsFile())
        return juce::Result::fail ("The JSON file does not exist.");
    if (file.getSize() > static_cast<juce::int64> (limits.maxBytes))
        return juce::Result::fail ("The JSON file is larger than " +
                                   juce::String ((juce::int64) limits.maxBytes) + " bytes.");
    juce::MemoryBlock bytes;
    if (!readFileUpTo (file, limits.maxBytes, bytes))
        return juce::Result::fail ("The JSON file cannot be read.");
    if (bytes.getSize() > limits.maxBytes)
        return juce::Result::fail ("The JSON file is larger than " +
                                   juce::String ((juce::int64) limits.maxBytes) + " bytes.");
    // Checked before it becomes a string: decoding malformed UTF-8 reads past the end.
    if (!isWellFormedUtf8 (bytes.getData(), bytes.getSize()))
        return juce::Result::fail ("The JSON text is not valid UTF-8.");
    return parseBoundedJson (textOfUtf8 (bytes.getData(), bytes.getSize()), result, limits);
}
} // namespace corvane::platform
