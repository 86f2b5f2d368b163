/*
 * Paints the chord strip and a slider into blank images and compares single pixels with the
 * expected colours, without an editor or a processor. Colours and positions come from the embedded
 * display table, which displayTheme parses anew on each call. The last test checks that table
 * itself: colours that differ by theme, and geometry that has to agree in all three. The images
 * are painted unscaled, so pixel positions are design units.
 */
#include "effects/harmony/editor/DisplayPainters.h"
#include "effects/harmony/editor/tests/DisplayTable.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace corvane::harmony
{
namespace
{
juce::var darkTheme()
{
    return displayTheme ("dark");
}

TEST (HarmonyChordStrip, TheChosenCellIsMarked)
{
    const auto theme = darkTheme();
    juce::Image image (juce::Image::ARGB, 1100, 900, true);
    {
        // The Graphics ends with this block, so whatever it still holds is in the image before the
        // pixels are read.
        juce::Graphics g (image);
        paintChordStrip (g, theme, 0, 0, 6);
    }
    const juce::Colour background (27, 37, 45), selected (26, 51, 75), arc (71, 219, 203);
    // Index 6 is the seventh cell, whose box starts at x 953.58. The first cell, at 496, stands
    // for the ones not chosen.
    EXPECT_TRUE (testing::pixelMatches (image, 953 + 7, 773 + 7, selected));
    EXPECT_TRUE (testing::pixelMatches (image, 496 + 7, 773 + 7, background));
    // The arc lies along the cell's bottom: 773 + 70 - 2 = 841, just above the edge at 843.5.
    EXPECT_TRUE (testing::pixelMatches (image, 953 + 30, 773 + 70 - 2, arc));
    EXPECT_TRUE (testing::pixelMatches (image, 496 + 30, 773 + 70 - 2, background));
    // The previous arrow's point is drawn in the text colour.
    EXPECT_TRUE (testing::pixelMatches (image, 481 - 3, 808, juce::Colour (212, 220, 229), 60));
}

TEST (HarmonySliders, TheThumbStandsAtTheValueOverTheFilledGroove)
{
    const auto entry = darkTheme()["sliders"][0];
    auto paint = [&] (bool faint)
    {
        juce::Image image (juce::Image::ARGB, 420, 740, true);
        juce::Graphics g (image);
        paintSlider (g, entry, 0.5f, "50 %", juce::Colour (71, 219, 203), faint);
        return image;
    };
    const auto image = paint (false);
    // 46 + (281 - 28) / 2 puts the thumb's centre at 186.5.
    EXPECT_TRUE (testing::pixelMatches (image, 186, 699, juce::Colour (233, 240, 245)));
    // x 100 is left of the thumb, where the groove is filled; x 260 is right of it, where it is
    // not.
    EXPECT_TRUE (testing::pixelMatches (image, 100, 699, juce::Colour (71, 219, 203)));
    EXPECT_TRUE (testing::pixelMatches (image, 260, 699, juce::Colour (21, 31, 39)));

    const auto faint = paint (true).getPixelAt (186, 699);
    // 102 is 40 % of 255. getPixelAt undoes the premultiplied alpha, so red stays near 233 while
    // alpha drops.
    EXPECT_NEAR (faint.getAlpha(), 102, 3);
    EXPECT_NEAR (faint.getRed(), 233, 3);
}
juce::Colour colourOfChordStrip (const char* theme)
{
    return displayColour (displayTheme (theme)["chords"], "background");
}

TEST (HarmonyDisplayTable, EachThemeHasItsColoursAndTheSharedGeometry)
{
    struct Case
    {
        const char *theme, *key;
        std::array<int, 4> rgba;
    };
    // Alpha is compared too: the 153 of "now" is 60 % of 255.
    const Case colours[] = {
        { "dark", "v1", { 237, 72, 91, 255 } },
        { "dorvik", "v1", { 145, 66, 47, 255 } },
        { "dorvik-dark", "v2", { 161, 213, 200, 255 } },
        { "dorvik", "now", { 38, 57, 60, 153 } },
        { "dorvik-dark", "keyBlack", { 10, 28, 32, 255 } },
        { "dorvik", "selectedInk", { 32, 77, 77, 255 } },
    };
    for (const auto& c : colours)
        EXPECT_EQ (displayColour (displayTheme (c.theme), c.key),
                   juce::Colour ((juce::uint8) c.rgba[0], (juce::uint8) c.rgba[1], (juce::uint8) c.rgba[2],
                                 (juce::uint8) c.rgba[3]))
            << c.theme << " " << c.key;
    for (const char* theme : { "dark", "dorvik", "dorvik-dark" })
    {
        SCOPED_TRACE (theme);
        const auto table = displayTheme (theme);
        EXPECT_EQ (displayBox (table["plot"]), juce::Rectangle<float> (460, 242, 606, 497));
        EXPECT_EQ (table["chords"]["cells"].size(), 7);
        EXPECT_EQ (displayBox (table["chords"]["cells"][6]),
                   juce::Rectangle<float> (953.578125f, 773.5f, 76.421875f, 70));
        EXPECT_EQ (displayBox (table["chords"]["arrows"][1]), juce::Rectangle<float> (1030, 773.5f, 30, 70));
        // A wrong count ends the test here, before the entries are read by index.
        ASSERT_EQ (table["sliders"].size(), 6);
        EXPECT_EQ (table["sliders"][5]["id"].toString(), "harmony.parameter.level3");
        EXPECT_EQ (displayBox (table["sliders"][2]["groove"]), juce::Rectangle<float> (46, 843.5f, 281, 5));
        EXPECT_EQ ((int) table["sliders"][4]["thumb"]["y"], 394);
        EXPECT_EQ (table["sliders"][1]["name"]["text"].toString(), "Timing");
        // The fourth slider's entry has no name object, unlike the second's.
        EXPECT_FALSE (table["sliders"][3]["name"].isObject());
    }
    EXPECT_EQ (colourOfChordStrip ("dorvik-dark"), juce::Colour (48, 58, 59));
}
} // namespace
} // namespace corvane::harmony
