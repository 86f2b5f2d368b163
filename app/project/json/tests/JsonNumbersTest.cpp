/*
 * Pins down how loosely typed JSON values turn into integers, and which texts parseBoundedJson
 * lets through to the parser. The number readers are run over tables of juce::var values with an
 * easily recognised fallback, so a refusal can be told from a converted zero. The parser tests
 * pass raw text, sometimes with a tiny JsonLimits so that a short string is enough to cross a
 * limit, and several also check that a refused text leaves a void result. The tests share just
 * constants and one helper, so their order does not matter.
 */
#include "app/project/json/JsonNumbers.h"
#include "app/project/json/BoundedJson.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace mirelo
{
namespace
{
constexpr auto int64Max = std::numeric_limits<juce::int64>::max();
constexpr auto int64Min = std::numeric_limits<juce::int64>::min();

// Holds a single 1, so a reader that looked inside the array, or took its size, would return 1 and
// not the expected fallback or zero.
juce::var arrayValue()
{
    return juce::Array<juce::var> { 1 };
}

// The fallback of -7 is no row's real value, so seeing it means a refusal. Fractions are cut
// toward zero: -480.7 gives -480, where rounding down would give -481. The limit for doubles lies
// inside the int64 range: 9.1e18 passes, yet 9.2e18 is refused although int64 reaches about
// 9.22e18. Text is refused even when it is numeric, while true counts as 1.
TEST (JsonNumbers, WholeNumberTakesOnlyRealIntegersAndSafeDoubles)
{
    const struct
    {
        juce::var value;
        juce::int64 expected;
    } cases[] = {
        { {}, -7 },
        { 42, 42 },
        { juce::int64 { 5000000000 }, 5000000000 },
        { true, 1 },
        { 480.7, 480 },
        { -480.7, -480 },
        { 9.1e18, 9100000000000000000 },
        { 9.2e18, -7 },
        { -9.2e18, -7 },
        { std::numeric_limits<double>::infinity(), -7 },
        { std::numeric_limits<double>::quiet_NaN(), -7 },
        { "960", -7 },
        { arrayValue(), -7 },
        { juce::var (new juce::DynamicObject()), -7 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readWholeNumber (c.value, -7), c.expected) << juce::JSON::toString (c.value, true);
}

// In these rows the fallback of 9 comes back just for a void value; text without digits, NaN and
// an array give 0. The 32-bit result is clamped to its own range, not cut from the 64-bit one: the
// low half of int64Max would read as -1.
TEST (JsonNumbers, LenientIntegersSaturateInsteadOfOverflowing)
{
    const struct
    {
        juce::var value;
        juce::int64 as64;
        int as32;
    } cases[] = {
        { {}, 9, 9 },
        { "12abc", 12, 12 },
        { "abc", 0, 0 },
        { true, 1, 1 },
        { -3.9, -3, -3 },
        { 1e300, int64Max, std::numeric_limits<int>::max() },
        { -1e300, int64Min, std::numeric_limits<int>::min() },
        { std::numeric_limits<double>::quiet_NaN(), 0, 0 },
        { arrayValue(), 0, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (readInteger64 (c.value, 9), c.as64) << juce::JSON::toString (c.value, true);
        EXPECT_EQ (readInteger32 (c.value, 9), c.as32) << juce::JSON::toString (c.value, true);
    }
}

// Leading spaces and a sign are accepted, and reading stops at the first character that is no
// digit, so 1.3.0 gives 1. int64Max itself must come through exactly; longer digit runs stop at
// the limit their sign points to.
TEST (JsonNumbers, LeadingWholeNumberOfText)
{
    const struct
    {
        const char* text;
        juce::int64 expected;
    } cases[] = {
        { "1.3.0", 1 },
        { "  -12x", -12 },
        { "x1", 0 },
        { "", 0 },
        { "9223372036854775807", int64Max },
        { "99999999999999999999999", int64Max },
        { "-99999999999999999999999", int64Min },
    };
    for (const auto& c : cases)
        EXPECT_EQ (leadingWholeNumber (c.text), c.expected) << c.text;
}

TEST (BoundedJson, IntegersBeyondSixtyFourBitsAreReadAsDoublesNotWrapped)
{
    // Wrapping would show in a and b: a is 2^64 + 1 and would become 1, b is one below int64Min
    // and would become int64Max. The 1e400 in e just has to leave the rest readable.
    const auto parsed =
        parseBoundedJson (R"({"a": 18446744073709551617, "b": -9223372036854775809,)"
                          R"( "c": 9223372036854775807, "d": "123456789012345678901", "e": 1e400})");
    ASSERT_TRUE (isJsonObject (parsed));
    EXPECT_TRUE (parsed["a"].isDouble());
    EXPECT_DOUBLE_EQ (static_cast<double> (parsed["a"]), 1.8446744073709552e19);
    EXPECT_TRUE (parsed["b"].isDouble());
    EXPECT_EQ (static_cast<juce::int64> (parsed["c"]), int64Max);
    EXPECT_EQ (parsed["d"], juce::var ("123456789012345678901"));
    // A wrapped value would give 1 here; the double is out of range and gives the fallback.
    EXPECT_EQ (readWholeNumber (parsed["a"], -1), -1);

    // The parser sums integer digits in an int64 before it sees a fraction or an exponent, and
    // exponent digits in an int, so these must never reach it as written.
    struct Case
    {
        const char* literal;
        double value;
    };
    // The second literal is int64Min, which would fit an int64 but still comes back as a double.
    // Doubles near 1e15 are 0.125 apart, so 999999999999999.99 is compared as 1e15. Huge exponents
    // end at infinity or zero, and whitespace between a minus sign and its digits is accepted.
    const Case cases[] = {
        { "12345678901234567890", 1.2345678901234567e19 },
        { "-9223372036854775808", -9223372036854775808.0 },
        { "9223372036854775808", 9223372036854775808.0 },
        { "123456789012345678901234567890.5", 1.2345678901234568e29 },
        { "99999999999999999999e-5", 999999999999999.99 },
        { "1e99999999999", std::numeric_limits<double>::infinity() },
        { "-2.5E+00000000000000000001", -25.0 },
        { "- \n 99999999999999999999", -1e20 },
        { "1e-99999999999", 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto value = parseBoundedJson (juce::String ("[") + c.literal + "]");
        // Indexing a juce::var by number needs a real array, so a refused text has to end the test
        // before value[0] is read.
        ASSERT_TRUE (value.isArray()) << c.literal;
        EXPECT_TRUE (value[0].isDouble()) << c.literal;
        EXPECT_DOUBLE_EQ (static_cast<double> (value[0]), c.value) << c.literal;
    }
    // A double cannot hold this value and would give int64Min, so equality shows that it stayed an
    // integer.
    EXPECT_EQ (static_cast<juce::int64> (parseBoundedJson ("[-9223372036854775807]")[0]), -int64Max);
}

TEST (BoundedJson, RefusesTextThatIsNotUtf8OrMisleadsTheParser)
{
    // The parser reads a lone continuation byte as a digit: twenty of them are a literal its
    // arithmetic overflows on, which no scan of the bytes would see.
    const std::string strayBytes = "{\"mixer\": " + std::string (20, '\xb4') + "}";
    struct Case
    {
        const char* what;
        // A std::string keeps its own length, which lets a case hold a zero byte; the 24 in the
        // last row counts that byte and the 23 characters around it.
        std::string text;
        bool parses;
    };
    const Case cases[] = {
        { "accented name", "[\"caf\xc3\xa9\"]", true },
        { "cut-off sequence in a name", "[\"caf\xc3\"]", false },
        { "stray bytes where a number goes", strayBytes, false },
        // The parser takes whatever follows a minus sign as a digit, the end of the text too.
        { "minus sign at the end", "[-", false },
        { "minus sign before a letter", "[-x]", false },
        { "minus sign before a zero byte",
          std::string ("[-\0"
                       "99999999999999999999]",
                       24),
          false },
    };
    for (const auto& c : cases)
    {
        juce::var result;
        const auto parsed =
            parseBoundedJson (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()), result);
        EXPECT_EQ (parsed.wasOk(), c.parses) << c.what;
        // result starts out void in each round, so void after a refusal means that no partial
        // value was left behind.
        EXPECT_EQ (result.isVoid(), !c.parses) << c.what;
    }
}

TEST (BoundedJson, RefusesTextsBeyondTheLimitsWithoutParsing)
{
    juce::var result;
    EXPECT_TRUE (parseBoundedJson (juce::String::repeatedString ("[", 1000000), result).failed());
    EXPECT_TRUE (result.isVoid());

    // With these limits a short text can cross one limit while keeping within the others. An
    // object around two arrays has depth 3 and passes; one more array makes 4.
    JsonLimits small;
    small.maxDepth = 3;
    small.maxObjectMembers = 2;
    small.maxBytes = 40;
    EXPECT_TRUE (parseBoundedJson (R"({"a": [[1]]})", result, small).wasOk());
    EXPECT_TRUE (parseBoundedJson (R"({"a": [[[1]]]})", result, small).failed());
    // Brackets inside strings must not count as depth.
    EXPECT_TRUE (parseBoundedJson (R"({"a": "[[[[[[", "b": "{{{{"})", result, small).wasOk());
    EXPECT_TRUE (parseBoundedJson (R"({"a": 1, "b": 2, "c": 3})", result, small).failed());
    // The escaped quote does not end the string, so the brackets after it are still text.
    EXPECT_TRUE (parseBoundedJson (R"({"a": "\"[[[["})", result, small).wasOk());
    // Two brackets, two quotes and 40 letters make 44 bytes, over the limit of 40.
    EXPECT_TRUE (
        parseBoundedJson ("[\"" + juce::String::repeatedString ("x", 40) + "\"]", result, small).failed());
}

// Every distinct member name becomes a pooled identifier; a text of nothing but new names would
// otherwise keep the parser busy for minutes.
TEST (BoundedJson, RefusesTextsWithTooManyDistinctMemberNames)
{
    juce::var result;
    JsonLimits small;
    small.maxDistinctNames = 2;
    // Four members but two names: repeats count once, at whatever depth they occur.
    EXPECT_TRUE (parseBoundedJson (R"([{"a": 1, "b": {"a": 2}}, {"b": 3}])", result, small).wasOk());
    EXPECT_TRUE (parseBoundedJson (R"([{"a": 1}, {"b": 2}, {"c": 3}])", result, small).failed());
    // Only names count. If the value "c" were taken for one, there would be three.
    EXPECT_TRUE (parseBoundedJson (R"([{"a": ":", "b": "c"}])", result, small).wasOk());

    juce::MemoryOutputStream manyNames;
    manyNames << "[";
    // The <= writes one name more than the default limit. Each name gets its own object, so the
    // limit on members per object is not what refuses the text.
    for (int i = 0; i <= JsonLimits {}.maxDistinctNames; ++i)
        manyNames << (i == 0 ? "" : ",") << "{\"k" << juce::String (i) << "\": 0}";
    manyNames << "]";
    EXPECT_TRUE (parseBoundedJson (manyNames.toString(), result).failed());
    EXPECT_TRUE (result.isVoid());
}

// The parser takes single-quoted strings too; a double quote inside one must not hide what follows.
TEST (BoundedJson, SingleQuotedStringsAreTextToo)
{
    juce::var result;
    const int levels = 200000;
    // A scan that knew only double quotes would take everything between the two '"' strings as one
    // string and miss 200000 levels of arrays.
    const auto hidden = "['\"', " + juce::String::repeatedString ("[", levels) +
                        juce::String::repeatedString ("]", levels) + ", '\"']";
    EXPECT_TRUE (parseBoundedJson (hidden, result).failed());

    JsonLimits small;
    small.maxDepth = 2;
    // The object and the array in b make exactly depth 2. The digits in single quotes must stay
    // text and not be turned into a double.
    ASSERT_TRUE (
        parseBoundedJson ("{\"a\": '[[[[{{\"', \"b\": ['99999999999999999999']}", result, small).wasOk());
    EXPECT_EQ (result["a"], juce::var ("[[[[{{\""));
    EXPECT_EQ (result["b"][0], juce::var ("99999999999999999999"));
}

TEST (BoundedJson, OneLineTextOfTooDeepAValueIsNull)
{
    juce::var deep = 1;
    for (int i = 0; i < 200; ++i)
        deep = juce::Array<juce::var> { deep };
    // The whole value is replaced by null rather than cut off at some level, so the output is
    // still valid JSON.
    EXPECT_EQ (toOneLineJson (deep), "null");
    EXPECT_EQ (toOneLineJson (parseBoundedJson (R"({"level": 0.8, "pan": -0.25})")),
               R"({"level": 0.8, "pan": -0.25})");
}
} // namespace
} // namespace mirelo
