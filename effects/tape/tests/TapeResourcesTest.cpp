/*
 * Checks that two resource lookups keep to separate names: findResource serves the paint, scene
 * and main preset data, presetListResource the two further lists, and each returns null for the
 * other's names. The preset lists are also parsed and checked by entry count and first name.
 */
#include "effects/tape/TapeResources.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace corvane::tape
{
namespace
{
juce::var parsed (const char* data, int size)
{
    // Reads exactly size bytes, so the data needs no terminator. Text that is not valid JSON gives
    // an empty var, whose members count 0 entries, so it fails at the caller's count check.
    return juce::JSON::parse (juce::String::fromUTF8 (data, size));
}

TEST (TapeResources, ThePresetListLookupServesItsTwoListsAndNothingElse)
{
    const struct
    {
        const char* name;
        const char* member;
        const char* first;
        int count;
    } lists[] = { { "factorypresetsextra_json", "presets", "Studio B Warmth", 6 },
                  { "factorypresetsretired_json", "retired", "Vintage Cassette", 3 } };
    for (const auto& list : lists)
    {
        int size = -1;
        const char* data = presetListResource (list.name, size);
        ASSERT_NE (data, nullptr) << list.name;
        const auto entries = parsed (data, size)[list.member];
        ASSERT_EQ (entries.size(), list.count) << list.name;
        EXPECT_EQ (entries[0]["name"].toString(), list.first) << list.name;
    }
    // Names of the module's other resources, near misses and the empty name find nothing here.
    for (const char* name : { "factorypresets_json", "presets_json", "paint_json", "scene_json",
                              "factorypresetsextra_jsonx", "Factorypresetsextra_json", "" })
    {
        // Starting at -1 shows that a miss writes 0 itself. The near misses differ by one trailing
        // letter or one capital, so the match must be exact and case-sensitive.
        int size = -1;
        EXPECT_EQ (presetListResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
}

TEST (TapeResources, TheModuleFindsItsFaceAndMainListButNotTheOtherLists)
{
    for (const char* name : { "paint_json", "scene_json", "presets_json" })
    {
        int size = 0;
        EXPECT_NE (findResource (name, size), nullptr) << name;
        EXPECT_GT (size, 0) << name;
    }
    int size = 0;
    const char* data = findResource ("presets_json", size);
    const auto main = parsed (data, size)["presets"];
    ASSERT_EQ (main.size(), 5);
    EXPECT_EQ (main[0]["name"].toString(), "Init");
    for (const char* name :
         { "factorypresetsextra_json", "factorypresetsretired_json", "factorypresets_json" })
        EXPECT_EQ (findResource (name, size), nullptr) << name;
}
} // namespace
} // namespace corvane::tape
