/*
 * Checks theme names, the current theme, and the palette that follows it. The theme and the
 * palette colours are shared by the whole process: setTheme changes the theme and rereads each
 * palette colour from its token, so tests that switch create a ThemeGuard first. A token that
 * cannot be resolved is noticed through a log line.
 */
#include "design/tokens/Theme.h"
#include "design/tokens/Palette.h"
#include "design/tokens/TokenLookup.h"
#include "design/tokens/tests/TokenTestSupport.h"
#include "testing/LogCapture.h"

namespace corvane::tokens
{
namespace
{
using testing::argb;

TEST (ThemeIds, ParseAndNameTheThreeThemes)
{
    // Outer blanks and case are ignored and "light" is a second word for theme 0. Text that is not
    // recognised, even the empty one, gives theme 1.
    const std::pair<const char*, Theme> parsed[] = {
        { "dorvik", 0 },     { " LIGHT ", 0 }, { "Dorvik", 0 }, { "\tDorVik-DARK \n", 2 },
        { "dorvikdark", 1 }, { "", 1 },        { "dark", 1 },   { "solarised", 1 },
    };
    for (auto& [text, theme] : parsed)
        EXPECT_EQ (parseTheme (text), theme) << '"' << text << '"';

    EXPECT_EQ (themeId (0), "dorvik");
    EXPECT_EQ (themeId (1), "dark");
    EXPECT_EQ (themeId (2), "dorvik-dark");
    // An index outside 0 to 2 is named like the dark theme, matching the fallback of parseTheme.
    EXPECT_EQ (themeId (7), "dark");
    EXPECT_EQ (themeId (-1), "dark");
    for (Theme t = 0; t < 3; ++t)
        EXPECT_EQ (parseTheme (themeId (t)), t);
}

TEST (Theme, StartsDarkWithThePaletteAlreadyResolved)
{
    // Nothing in this test executable sets a theme before its tests run.
    EXPECT_EQ (currentTheme(), 1);
    // The test calls no setTheme, so these values must come from start-up.
    EXPECT_EQ (argb (mirelo::palette::background), "ff101c23");
    EXPECT_EQ (argb (mirelo::palette::accent), "ff55dce9");
    EXPECT_EQ (argb (mirelo::palette::track[1]), "fff4bd62");
}

TEST (Theme, SwitchingRereadsThePaletteWithTheDorvikBindings)
{
    testing::ThemeGuard guard;
    namespace palette = mirelo::palette;

    setTheme (0);
    EXPECT_FALSE (isDarkTheme());
    EXPECT_EQ (argb (palette::accent), "ff204d4d");    // --dorvik-primary
    EXPECT_EQ (argb (palette::trackTeal), "ff204d4d"); // --teal-light, itself var(--dorvik-primary)
    EXPECT_EQ (argb (palette::accentAlt), "ffdc8f74"); // --dorvik-coral
    EXPECT_EQ (argb (palette::trackViolet), "ff65477b");
    EXPECT_EQ (argb (palette::knobHighlight), "fff4f0e9"); // --dorvik-paper
    EXPECT_EQ (argb (palette::knobBody), "ffeee9e2");
    EXPECT_EQ (argb (palette::knobPointer), "ff26383c");
    EXPECT_EQ (argb (palette::background), "ffd8d4d0");
    EXPECT_EQ (argb (palette::surface), "ffe8e3de");
    EXPECT_EQ (paletteColour (2), palette::trackTeal);

    setTheme (2);
    EXPECT_TRUE (isDarkTheme());
    EXPECT_EQ (argb (palette::accent), "ff2dd4c8");
    EXPECT_EQ (argb (palette::knobHighlight), "ffe6e8dd"); // --dorvik-knob-highlight-colour
    EXPECT_EQ (argb (palette::background), "ff1e2933");

    // The dark theme has no dorvik tokens, so the knob entries bind to others: the body takes the
    // raised colour and the pointer the text colour.
    setTheme (1);
    EXPECT_TRUE (isDarkTheme());
    EXPECT_EQ (argb (palette::accent), "ff55dce9");
    EXPECT_EQ (argb (palette::trackTeal), "ff55dce9");
    EXPECT_EQ (argb (palette::accentAlt), "ffbb91eb");
    EXPECT_EQ (argb (palette::knobBody), argb (palette::raised));
    EXPECT_EQ (argb (palette::knobPointer), argb (palette::text));
    EXPECT_EQ (argb (palette::solo), "fff4bd62");
}

TEST (Theme, EveryPaletteTokenResolvesInEveryTheme)
{
    testing::ThemeGuard guard;
    auto& log = corvane::testing::LogCapture::instance();
    // The log is shared with other tests, so it is emptied to count only what these switches
    // write.
    log.clear();
    for (Theme t : { 0, 1, 2 })
        setTheme (t);
    EXPECT_EQ (log.countStartingWith ("token fallback: "), 0) << log.lines().joinIntoString ("\n");
}

TEST (Theme, TrackPaletteWrapsAnyIndex)
{
    // The palette repeats every six entries, also below zero: -7 + 12 = 5. A plain C++ remainder
    // gives -7 % 6 = -1, which is no valid index.
    const std::pair<int, int> wraps[] = { { 6, 0 }, { -7, 5 }, { -1, 5 }, { 13, 1 }, { -12, 0 } };
    for (auto& [index, entry] : wraps)
        EXPECT_EQ (paletteColour (index), paletteColour (entry)) << index;
    EXPECT_EQ (argb (paletteColour (0)), "ffed485b");
}
} // namespace
} // namespace corvane::tokens
