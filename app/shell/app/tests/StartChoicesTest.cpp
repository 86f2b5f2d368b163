/*
 * Checks how the stored setting and environment variables decide the first view, whether a flag
 * counts as set, and whether a plug-in scan runs at start.
 */
#include "app/shell/app/StartChoices.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mirelo
{
namespace
{
TEST (StartChoices, TheFirstViewComesFromTheStoredSettingAndThenTheEnvironment)
{
    struct Case
    {
        int stored;
        const char* variable;
        View expected;
    };
    // A recognised variable wins over the stored number, so stored 2 with "arrange" gives Arrange.
    // The match is case-sensitive: "Mix" is ignored and stored 0 stays Arrange. Stored numbers
    // outside 0 to 2 give Patterns.
    const Case cases[] = {
        { 1, "", View::Patterns },       { 0, "", View::Arrange },          { 2, "", View::Mix },
        { 3, "", View::Patterns },       { -1, "", View::Patterns },        { 99, "", View::Patterns },
        { 1, "Mix", View::Patterns },    { 0, "Mix", View::Arrange },       { 0, "mix", View::Mix },
        { 2, "arrange", View::Arrange }, { 0, "patterns", View::Patterns }, { 2, "piano", View::Mix },
    };
    for (const auto& c : cases)
        EXPECT_EQ (chooseInitialView (c.stored, c.variable), c.expected) << c.stored << " " << c.variable;
}

TEST (StartChoices, AnEmptyVariableCountsAsUnset)
{
    ::setenv ("CORVANE_START_CHOICE_PROBE", "", 1);
    EXPECT_FALSE (environmentFlagSet ("CORVANE_START_CHOICE_PROBE"));
    ::setenv ("CORVANE_START_CHOICE_PROBE", "1", 1);
    EXPECT_TRUE (environmentFlagSet ("CORVANE_START_CHOICE_PROBE"));
    ::unsetenv ("CORVANE_START_CHOICE_PROBE");
    EXPECT_FALSE (environmentFlagSet ("CORVANE_START_CHOICE_PROBE"));
}

TEST (StartChoices, AScanStartsWithASavedPluginListOrWhenAsked)
{
    // TemporaryFile only picks an unused name, so no list exists until text is written below.
    // CORVANE_SCAN is cleared before that, so each condition is tested alone.
    juce::TemporaryFile list (".xml");
    ::unsetenv ("CORVANE_SCAN");
    EXPECT_FALSE (pluginScanWantedAtStart (list.getFile()));
    ::setenv ("CORVANE_SCAN", "1", 1);
    EXPECT_TRUE (pluginScanWantedAtStart (list.getFile()));
    ::unsetenv ("CORVANE_SCAN");
    list.getFile().replaceWithText ("<KNOWNPLUGINS/>");
    EXPECT_TRUE (pluginScanWantedAtStart (list.getFile()));
}
} // namespace
} // namespace mirelo
