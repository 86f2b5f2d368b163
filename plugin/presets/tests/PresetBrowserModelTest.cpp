/*
 * Tests what the preset browser shows: which library entries belong to a category and search text,
 * and which category a row label stands for. The filter test fills a library in memory with
 * factory presets followed by user presets and expects indexes into that list, in rising order.
 * The label test needs no library.
 */
#include "plugin/presets/PresetBrowserModel.h"
#include "plugin/presets/tests/PresetFixture.h"

namespace corvane::presets::testing
{
namespace
{
// Differs from a factory preset in the flag alone and has no file behind it.
Preset userPreset (const juce::String& name, const juce::String& category)
{
    auto preset = factoryPreset (name, category, 0.0f);
    preset.isFactory = false;
    return preset;
}

TEST_F (PresetTest, TheCategoryFilterKeepsLibraryOrder)
{
    auto library = makeLibrary();
    library->addFactoryPresets (
        { factoryPreset ("A Minor", "Keys", 1.0f), factoryPreset ("Deep", "Bass", 2.0f),
          factoryPreset ("Bright", "Keys", 3.0f), factoryPreset ("Minor Drone", "Bass", 4.0f) });
    // A user file's own category does not make it a factory preset of that category.
    library->replaceUserPresets ({ userPreset ("Bright", "Keys"), userPreset ("my minor", "User") });
    ASSERT_EQ (library->entries.size(), 6u);
    ASSERT_TRUE (library->toggleFavourite (1)); // factory:Deep
    ASSERT_TRUE (library->toggleFavourite (4)); // user:Bright, not factory:Bright

    // "Bright" exists twice, at 2 from the factory and at 4 from the user. Since the favourite id
    // carries the origin, "Favourites" with "bri" gives 4 alone, and "Keys" gives 0 and 2 without
    // the user's entry.
    const struct
    {
        const char* category;
        const char* search;
        std::vector<int> expected;
    } cases[] = {
        { "", "", { 0, 1, 2, 3, 4, 5 } }, { "Favourites", "", { 1, 4 } }, { "User", "", { 4, 5 } },
        { "Keys", "", { 0, 2 } },         { "Bass", "", { 1, 3 } },       { "Strings", "", {} },
        { "", "MINOR", { 0, 3, 5 } },     { "Keys", "minor", { 0 } },     { "User", "Minor", { 5 } },
        { "Favourites", "bri", { 4 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetBrowserModel::entriesInCategory (*library, c.search, c.category), c.expected)
            << "category \"" << c.category << "\", search \"" << c.search << "\"";
}
} // namespace

TEST (UserCategoryLabel, OnlyTheUserPresetsRowBecomesUser)
{
    const struct
    {
        const char* label;
        const char* category;
    } cases[] = { { "User Presets", "User" }, { "User", "User" }, { "user presets", "user presets" },
                  { "Hall", "Hall" },         { "", "" },         { "User Presets ", "User Presets " } };
    // The match is exact: lower case or a trailing space makes it another label, which is passed
    // through unchanged.
    for (const auto& c : cases)
        EXPECT_EQ (userCategoryLabel (c.label), c.category) << '"' << c.label << '"';
}
} // namespace corvane::presets::testing
