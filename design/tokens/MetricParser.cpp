/*
 * Evaluates a metric expression by recursive descent, computing the value while it reads. parse()
 * enters at parseSum(), which gets its terms from parseProduct(), which gets its factors from
 * parsePrimary(); parentheses and function arguments lead back to parseSum(). The methods share
 * one cursor, position, so each must leave it just behind what it consumed. Errors leave through
 * fail() as an exception, so no method returns a partial result.
 */
#include "design/tokens/MetricParser.h"

#include "design/tokens/TextSplit.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace corvane::tokens
{
namespace
{
// Far beyond any real token, yet shallow enough for any thread's stack.
constexpr int maxNesting = 64;

// Plain ASCII ranges give the same answer under any process locale, which std::isalpha would not.
bool isLetter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/** Reads a number in the C library's syntax as the "C" locale has it, whatever locale the
    process runs in (a host may set one whose decimal mark is a comma). Returns the end of the
    number, or begin when there is none. Out of range gives infinity or zero, as strtof does. */
const char* readNumber (const char* begin, const char* end, float& number)
{
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X') &&
        std::isxdigit ((unsigned char) begin[2]))
    {
        // from_chars does not take the 0x prefix itself, so reading starts behind it: 0x10 gives
        // 16.
        const auto hex = std::from_chars (begin + 2, end, number, std::chars_format::hex);
        if (hex.ec == std::errc())
            return hex.ptr;
    }
    const auto read = std::from_chars (begin, end, number);
    if (read.ec == std::errc::result_out_of_range)
    {
        // from_chars leaves number untouched when the value does not fit a float, so the same
        // characters are read again as double: 1e-50 fits there and narrows to zero.
        double wide = 0.0;
        const auto widened = std::from_chars (begin, read.ptr, wide);
        number = widened.ec == std::errc() ? (float) wide : std::numeric_limits<float>::infinity();
    }
    else if (read.ec != std::errc())
    {
        return begin;
    }
    return read.ptr;
}

/** Counts one open primary for as long as it is being parsed. */
struct NestingScope
{
    int& nesting;
    ~NestingScope() { --nesting; }
};
} // namespace

bool MetricContext::operator== (const MetricContext& other) const
{
    // Exact float comparison; shadows() relies on it to recognise the default context.
    return viewportWidth == other.viewportWidth && viewportHeight == other.viewportHeight && em == other.em &&
           rem == other.rem && percentBase == other.percentBase;
}

// Text and context are copied into the parser, so the caller's view need not outlive it.
MetricParser::MetricParser (std::string_view textToParse, const MetricContext& contextToUse)
    : text (textToParse)
    , context (contextToUse)
{
}

float MetricParser::parse()
{
    const float result = parseSum();
    skipBlanks();
    // Leftover text, such as the 2 in "1 2", is an error, and so is a result that overflowed to
    // infinity.
    if (position != text.size() || !std::isfinite (result))
        fail();
    return result;
}

float MetricParser::parseSum()
{
    // Terms combine from left to right, so 10 - 3 - 2 gives 5. Units are already converted here
    // and are not checked against each other: 1s + 2px gives 1002.
    float value = parseProduct();
    for (;;)
    {
        if (accept ('+'))
            value += parseProduct();
        else if (accept ('-'))
            value -= parseProduct();
        else
            return value;
    }
}

float MetricParser::parseProduct()
{
    float value = parsePrimary();
    for (;;)
    {
        if (accept ('*'))
        {
            value *= parsePrimary();
        }
        else if (accept ('/'))
        {
            const float divisor = parsePrimary();
            if (divisor == 0.0f)
                fail();
            value /= divisor;
        }
        else
        {
            return value;
        }
    }
}

float MetricParser::parsePrimary()
{
    // Pre-increment yields the member itself, which the scope refers to and lowers again on return
    // or throw. A number inside two pairs of parentheses counts three, and each leading sign
    // counts one more.
    const NestingScope scope { ++nesting };
    if (nesting > maxNesting)
        fail();
    skipBlanks();
    if (accept ('+'))
        return parsePrimary();
    if (accept ('-'))
        return -parsePrimary();
    if (accept ('('))
    {
        const float value = parseSum();
        if (!accept (')'))
            fail();
        return value;
    }

    // Letters are tested before numbers, so inf and nan, which from_chars would accept, are taken
    // as function names and fail.
    if (position < text.size() && isLetter (text[position]))
    {
        const auto start = position;
        while (position < text.size() && isLetter (text[position]))
            ++position;
        return parseFunction (text.substr (start, position - start));
    }

    const char* begin = text.data() + position;
    float number = 0.0f;
    const char* end = readNumber (begin, text.data() + text.size(), number);
    if (end == begin)
        fail();
    position += (std::size_t) (end - begin);

    // A unit must touch its number: in "5 px" the unit is empty, and the px left over makes
    // parse() fail.
    const auto unitStart = position;
    while (position < text.size() && (isLetter (text[position]) || text[position] == '%'))
        ++position;
    return applyUnit (number, std::string_view (text).substr (unitStart, position - unitStart));
}

float MetricParser::parseFunction (const std::string& functionName)
{
    if (!accept ('('))
        fail();
    // The first argument is parsed unconditionally, so "min()" fails and min_element never sees an
    // empty vector.
    std::vector<float> arguments { parseSum() };
    while (accept (','))
        arguments.push_back (parseSum());
    if (!accept (')'))
        fail();

    if (functionName == "calc" && arguments.size() == 1)
        return arguments[0];
    if (functionName == "min")
        return *std::min_element (arguments.begin(), arguments.end());
    if (functionName == "max")
        return *std::max_element (arguments.begin(), arguments.end());
    // The lower bound is applied last and wins when the bounds cross: clamp(10, 5, 3) gives 10.
    if (functionName == "clamp" && arguments.size() == 3)
        return std::max (arguments[0], std::min (arguments[1], arguments[2]));
    fail();
}

float MetricParser::applyUnit (float number, std::string_view unit) const
{
    // Times come out in milliseconds, so 0.2s gives 200. With the default context 50% gives 0.5
    // and any em or viewport length gives 0. Units are case-sensitive.
    if (unit.empty() || unit == "px" || unit == "ms" || unit == "deg")
        return number;
    if (unit == "s")
        return number * 1000.0f;
    if (unit == "%")
        return number * context.percentBase / 100.0f;
    if (unit == "em")
        return number * context.em;
    if (unit == "rem")
        return number * context.rem;
    if (unit == "vw" || unit == "dvw")
        return number * context.viewportWidth / 100.0f;
    if (unit == "vh" || unit == "dvh")
        return number * context.viewportHeight / 100.0f;
    fail();
}

// A mismatch consumes only blanks, so callers can try one character after another.
bool MetricParser::accept (char expected)
{
    skipBlanks();
    if (position < text.size() && text[position] == expected)
    {
        ++position;
        return true;
    }
    return false;
}

void MetricParser::fail() const
{
    throw std::runtime_error ("Invalid metric: " + text);
}

void MetricParser::skipBlanks()
{
    while (position < text.size() && isBlank (text[position]))
        ++position;
}

float parseMetric (std::string_view text, const MetricContext& context)
{
    return MetricParser (text, context).parse();
}
} // namespace corvane::tokens
