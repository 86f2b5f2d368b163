/*
 * Feeds isWellFormedUtf8 byte strings with a known verdict: well-formed ones of one to four bytes
 * a character, and one case for each kind of damage listed.
 */
#include "platform/Utf8Check.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::platform
{
namespace
{
TEST (Utf8Check, AcceptsWellFormedTextAndRefusesEveryMalformedSequence)
{
    struct Case
    {
        const char* what;
        // A string with its own length, because one case holds a zero byte that would end a C
        // string early.
        std::string bytes;
        bool wellFormed;
    };
    // Decoded by hand, e0 80 af gives U+002F, which fits in one byte; ed a0 80 gives U+D800, the
    // first surrogate; f4 90 80 80 gives U+110000, one past the highest code point.
    const Case cases[] = {
        { "empty", "", true },
        { "ASCII with a zero byte", std::string ("a\0b", 3), true },
        { "two, three and four bytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9", true },
        { "highest code point", "\xf4\x8f\xbf\xbf", true },
        { "stray continuation byte", "a\x80", false },
        { "lead byte at the end", "abc\xe2", false },
        { "four-byte lead cut off", "\xf0\x9f\x8e", false },
        { "lead followed by ASCII", "\xc3(", false },
        { "overlong two bytes", "\xc0\xaf", false },
        { "overlong three bytes", "\xe0\x80\xaf", false },
        { "overlong four bytes", "\xf0\x80\x80\xaf", false },
        { "surrogate", "\xed\xa0\x80", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "never a lead byte", "\xff", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isWellFormedUtf8 (c.bytes.data(), c.bytes.size()), c.wellFormed) << c.what;
}
} // namespace
} // namespace corvane::platform
