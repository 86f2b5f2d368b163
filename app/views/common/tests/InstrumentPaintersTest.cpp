/*
 * Checks how an instrument's name leads to an icon and how the level slider is drawn, by painting
 * into small transparent images and reading pixels back. A name first maps to a category, and a
 * name without one draws nothing. The slider is painted in three themes, with its thumb at either
 * end of the area.
 */
#include "app/views/common/InstrumentPainters.h"

#include "app/views/common/ViewColours.h"
#include "design/tokens/Theme.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
TEST (InstrumentPainters, NamesPickIconsByKeywordOrder)
{
    // Names holding two keywords fix the order of the checks: "Bass Drum" is Drums, yet "Synth
    // Bass" is Bass, and "Lead Vocals" is Vocals although "Lead" alone is FX. "Subway" shows that
    // part of a word can match, "Grand PIANO" that case is ignored.
    const std::pair<const char*, const char*> cases[] = {
        { "Bass Drum", "Drums" }, { "Synth Bass", "Bass" },       { "Lead Vocals", "Vocals" },
        { "Atmos FX", "Atmos" },  { "Subway", "Bass" },           { "Hi-Hat", "Drums" },
        { "Strings", "" },        { "Grand PIANO", "Synth Pad" }, { "Voice memo", "Vocals" },
        { "Guitar 2", "Guitar" }, { "Choir", "Atmos" },           { "Lead", "FX" },
    };
    for (const auto& [name, category] : cases)
        EXPECT_EQ (instrumentIconCategory (name), category) << name;
}

int inkedPixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return count;
}

TEST (InstrumentPainters, IconsFillTheirArea)
{
    for (const auto* name : { "Bass Drum", "Subway", "Strings" })
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        // The area starts at 20 and half the 1.5 stroke reaches out to 19.25, so pixels left of or
        // above 18 have to stay clear.
        const bool drawn =
            drawInstrumentIcon (g, { 20.0f, 20.0f, 17.0f, 17.0f }, name, juce::Colours::white, 1.5f);
        EXPECT_EQ (drawn, juce::String (name) != "Strings") << name;
        EXPECT_EQ (inkedPixels (image) > 0, drawn) << name;
        // The 20 x 20 box scaled by 0.85 stays inside the area (plus half the stroke).
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (x < 18 || y < 18)
                {
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << name << " at " << x << "," << y;
                }
    }
}

TEST (InstrumentPainters, LevelSliderThumbPerTheme)
{
    struct Case
    {
        corvane::tokens::Theme theme;
        float value;
        juce::Point<int> white;    // inside the thumb
        juce::Point<int> notThumb; // just beyond it
    };
    // Area (10, 0, 100, 10): the groove sits at y 3, the thumb's middle line at y 5.
    const Case cases[] = {
        { 1, 0.0f, { 13, 3 }, { 19, 1 } },
        { 1, 1.0f, { 106, 3 }, { 100, 1 } },
        { 0, 0.0f, { 16, 4 }, { 23, 0 } },
        { 2, 1.0f, { 104, 4 }, { 97, 0 } },
    };
    for (const auto& c : cases)
    {
        // Set before drawing and before the checks, because tokenColour reads the current theme
        // too.
        corvane::tokens::setTheme (c.theme);
        juce::Image image (juce::Image::ARGB, 120, 12, true);
        {
            juce::Graphics g (image);
            drawLevelSlider (g, { 10, 0, 100, 10 }, c.value);
        }
        EXPECT_TRUE (corvane::testing::pixelMatches (image, c.white.x, c.white.y, tokenColour ("--white"), 8))
            << "theme " << c.theme << " value " << c.value;
        EXPECT_FALSE (
            corvane::testing::pixelMatches (image, c.notThumb.x, c.notThumb.y, tokenColour ("--white"), 8))
            << "theme " << c.theme << " value " << c.value;
    }
    // The theme outlasts the test, and the last case leaves it at 2; this puts 1 back for tests
    // that run later in the same process.
    corvane::tokens::setTheme (1);
}
} // namespace
} // namespace mirelo
