/*
 * Draws the interval plot into an off-screen image and compares single pixels with the colours
 * expected there. paintPlot turns a PlotState into an image, and the tests sample it at heights
 * taken from plot::intervalY, so the painter and the plot's geometry have to agree.
 */
#include "effects/harmony/editor/DisplayPainters.h"
#include "effects/harmony/editor/PlotEditor.h"
#include "effects/harmony/editor/tests/DisplayTable.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::harmony
{
namespace
{
juce::var darkTheme()
{
    return displayTheme ("dark");
}

juce::Image paintPlot (const PlotState& state)
{
    juce::Image image (juce::Image::ARGB, 606, 497, true);
    juce::Graphics g (image);
    paintIntervalPlot (g, darkTheme(), state);
    return image;
}

TEST (HarmonyIntervalPlot, HandlesSitAtTheirIntervalsInTheirColours)
{
    PlotState state;
    state.intervals = { 12.0f, -12.0f, 0.0f };
    state.handleX = { 248.0f, 300.0f, 178.0f };
    const auto image = paintPlot (state);
    // Left of each handle's centre, inside the ring, away from the "now" line.
    EXPECT_TRUE (
        testing::pixelMatches (image, 242, (int) plot::intervalY (12.0f), juce::Colour (237, 72, 91)));
    EXPECT_TRUE (
        testing::pixelMatches (image, 294, (int) plot::intervalY (-12.0f), juce::Colour (71, 219, 203)));
    EXPECT_TRUE (
        testing::pixelMatches (image, 172, (int) plot::intervalY (0.0f) + 3, juce::Colour (99, 143, 208)));
    // The keyboard's C at interval 0 is a white key; C# above it is black.
    EXPECT_TRUE (
        testing::pixelMatches (image, 10, (int) plot::intervalY (0.0f) + 4, juce::Colour (233, 240, 245)));
    EXPECT_TRUE (testing::pixelMatches (image, 10, (int) plot::intervalY (1.0f), juce::Colour (13, 24, 35)));
}

TEST (HarmonyIntervalPlot, AVoiceThatDoesNotSoundIsDrawnFaint)
{
    PlotState state;
    state.intervals = { 7.0f, -3.0f, -7.0f };
    // Six pixels right of x 248 and five below the handle's row: interval -7 lies at 226.5 + 7 *
    // 16.07 = 338.99, so y is 338 + 5 = 343.
    const int x = 254, y = (int) plot::intervalY (-7.0f) + 5;
    state.voices = 3;
    EXPECT_TRUE (testing::pixelMatches (paintPlot (state), x, y, juce::Colour (99, 143, 208)));

    state.voices = 2;
    const auto faint = paintPlot (state).getPixelAt (x, y);
    // The bar's gradient at 30 % under the handle at 30 %, over the well.
    const float bar = 0.3f * (0.95f + (0.04f - 0.95f) * (79.0f + (float) x - 248.0f) / 400.0f);
    // Two translucent layers leave (1 - bar) * (1 - 0.3) of the well showing. At x 254 bar is 0.3
    // * 0.757 = 0.227, so the weight is 1 - 0.773 * 0.7 = 0.459 and red lands near 26 + 73 * 0.459
    // = 59.
    const float weight = 1.0f - (1.0f - bar) * (1.0f - 0.3f);
    const auto expected = juce::Colour (26, 35, 42).interpolatedWith (juce::Colour (99, 143, 208), weight);
    EXPECT_TRUE (testing::pixelMatches (paintPlot (state), x, y, expected, 4))
        << faint.toDisplayString (true) << " " << expected.toDisplayString (true);
}
} // namespace
} // namespace corvane::harmony
