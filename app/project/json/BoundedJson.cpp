#include "app/project/json/BoundedJson.h"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace mirelo
{
namespace
{
bool isNumberChar (char c) noexcept
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// True for an integer literal (no fraction, no exponent) whose magnitude exceeds what an int64
// holds; the JSON parser would wrap it.
bool isOversizedInteger (const char* start, const char* end) noexcept
{
    const bool negative = *start == '-';
    const char* p = negative ? start + 1 : start;
    for (const char* q = p; q < end; ++q)
        if (*q < '0' || *q > '9')
            return false;
    while (p < end - 1 && *p == '0')
        ++p;
    const auto digits = static_cast<size_t> (end - p);
    static constexpr char maxPositive[] = "9223372036854775807";
    static constexpr char maxNegative[] = "9223372036854775808";
    if (digits != 19)
        return digits > 19;
    return std::string_view (p, 19) > std::string_view (negative ? maxNegative : maxPositive, 19);
}

struct ScanResult
{
    juce::Result result = juce::Result::ok();
    std::vector<size_t> oversizedIntegerEnds;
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
                    size_t end = i + 1;
                    while (end < size && isNumberChar (text[end]))
                        ++end;
                    if (isOversizedInteger (text + i, text + end))
                        out.oversizedIntegerEnds.push_back (end);
                    i = end - 1;
                }
                break;
        }
    }
    return out;
}
} // namespace

juce::Result parseBoundedJson (const juce::String& text, juce::var& result, const JsonLimits& limits)
{
    result = juce::var();
    const auto size = text.getNumBytesAsUTF8();
    if (size > limits.maxBytes)
        return juce::Result::fail ("The JSON text is larger than " +
                                   juce::String ((juce::int64) limits.maxBytes) + " bytes.");

    const char* utf8 = text.toRawUTF8();
    auto scanned = scan (utf8, size, limits);
    if (scanned.result.failed())
        return scanned.result;

    juce::String toParse = text;
    if (!scanned.oversizedIntegerEnds.empty())
    {
        // A fraction makes the parser read the literal as the double it denotes.
        juce::MemoryOutputStream rewritten (size + 2 * scanned.oversizedIntegerEnds.size());
        size_t from = 0;
        for (auto end : scanned.oversizedIntegerEnds)
        {
            rewritten.write (utf8 + from, end - from);
            rewritten.write (".0", 2);
            from = end;
        }
        rewritten.write (utf8 + from, size - from);
        toParse = rewritten.toUTF8();
    }

    juce::var parsed;
    auto parseResult = juce::JSON::parse (toParse, parsed);
    if (parseResult.failed())
        return parseResult;
    result = parsed;
    return juce::Result::ok();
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

juce::String toOneLineJson (const juce::var& value)
{
    if (!isNestingWithin (value, JsonLimits {}.maxDepth))
        return "null";
    return juce::JSON::toString (value, true, 15);
}
} // namespace mirelo
