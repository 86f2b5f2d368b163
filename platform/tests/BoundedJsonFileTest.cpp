/*
 * Tests the bounded JSON reader on files and on text. The file test writes each case to one
 * temporary file and checks whether a value came out. The text test runs juce::JSON::parse beside
 * parseBoundedJson and compares the two, so its expected results are the framework's own and are
 * not spelled out.
 */
#include "platform/BoundedJson.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::platform
{
namespace
{
TEST (BoundedJsonFile, ReadsTextFilesAndRefusesWhatBreaksTheLimits)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool read;
    };
    const Case cases[] = {
        { "an object", R"({"id": "grand"})", true },
        { "an object after a byte order mark", "\xef\xbb\xbf{\"id\": \"grand\"}", true },
        { "a byte order mark alone", "\xef\xbb\xbf", false },
        { "malformed UTF-8 at the end", "{\"id\": \"\xe2\x82", false },
        { "nested one level too deep", std::string (129, '[') + std::string (129, ']'), false },
        { "larger than the limit", "[\"" + std::string (64, 'x') + "\"]", false },
        { "an integer too long for 64 bits", R"({"n": 12345678901234567890123})", true },
    };
    JsonLimits limits;
    // The oversized case has 64 letters plus two quotes and two brackets, 68 bytes in all; the
    // accepted cases stay below 64.
    limits.maxBytes = 64;
    const auto file =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bounded.json");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The file is reused, so after a failed write the reader would see the bytes of the case
        // before.
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        juce::var parsed;
        const auto result = readBoundedJsonFile (file, parsed, limits);
        // The var starts void, so a value in it means that the reader delivered one.
        EXPECT_EQ (!parsed.isVoid(), c.read) << result.getErrorMessage();
    }
}

// Some white space has to count: without it "[1 2]" would become 12 and "[tru e]" would become
// true, turning failures into successes. Blanks inside quoted strings belong to the value.
TEST (BoundedJson, ReadsWhatTheFrameworksParserReadsAndFailsAsItFails)
{
    // White space is dropped around brackets, braces, colons and commas before parsing: the
    // values, and the sentence of a failure, must be the parser's own for the text as it came.
    const char* const texts[] = {
        "{ \"a\" : 1 , \"b\" : [ 1 , 2 ] }",
        "\n\t{\r\n  \"a\":\v[\f]\n}\n\n",
        "{\"a\": - 5, \"b\": -\t7}",
        "{\"a\": \" { x : , ] \", 'b': ' [ \\' , ' }",
        "{\"a\": \"\\\" , \\\\\" , \"b\" : 2}",
        "[ true , false , null , 1.5e3 ]",
        "[1 2]",
        "[tru e]",
        "[1, 2 3, 4]",
        "{\"a\" \"b\"}",
        "{\"a\": 1,\n\n  }",
        "[ 1 ,\n  ,2]",
        "{\n  \"a\":\n   }",
        "[\"open",
        "  ",
    };
    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        juce::var expected, got;
        const auto framework = juce::JSON::parse (text, expected);
        const auto bounded = parseBoundedJson (text, got);
        EXPECT_EQ (bounded.wasOk(), framework.wasOk());
        EXPECT_EQ (bounded.getErrorMessage(), framework.getErrorMessage());
        // A juce::var compares objects by identity, so the two results are compared as text.
        EXPECT_EQ (juce::JSON::toString (got, true), juce::JSON::toString (expected, true));
    }
}
} // namespace
} // namespace corvane::platform
