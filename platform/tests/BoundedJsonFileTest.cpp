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
    limits.maxBytes = 64;
    const auto file =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bounded.json");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        juce::var parsed;
        const auto result = readBoundedJsonFile (file, parsed, limits);
        EXPECT_EQ (!parsed.isVoid(), c.read) << result.getErrorMessage();
    }
}
} // namespace
} // namespace corvane::platform
