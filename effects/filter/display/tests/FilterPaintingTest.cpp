/*
 * Checks the painters by drawing into small images and comparing single pixels with the colours
 * named in the JSON descriptions. The meter and slider cases each start from a fresh white image,
 * so one case can't show through in the next. The repaint area is compared as a rectangle, without
 * drawing.
 */
#include "effects/filter/display/FilterPainting.h"
#include "effects/filter/display/ResponseGraph.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::filter
{
namespace
{
// These repeat the rgb texts in the descriptions below; a colour changed in one place must be
// changed in the other.
const juce::Colour well (10, 20, 30), bar (200, 100, 50), edge (1, 2, 3);
const juce::Colour track (40, 40, 40), accent (0, 200, 0), thumbEdge (90, 90, 90), live (250, 250, 250),
    dead (120, 0, 0);

juce::var parsed (const char* json)
{
    return juce::JSON::parse (juce::String (json));
}

// White is used by none of the descriptions, so a pixel left unpainted can't pass for a painted
// one.
juce::Image blank()
{
    juce::Image image (juce::Image::RGB, 200, 120, true);
    juce::Graphics (image).fillAll (juce::Colours::white);
    return image;
}

TEST (FilterPainting, AMeterFillsFromTheBottomOverFortyEightDecibels)
{
    const auto meter = parsed (R"j({"bounds": [20, 10, 12, 100], "border": 2, "well": "rgb(10, 20, 30)",
                                   "grid": "rgb(200, 100, 50)", "borderInk": "rgb(1, 2, 3)"})j");
    struct Case
    {
        double value;
        bool topFilled, bottomFilled;
    };
    const Case cases[] = {
        { 1.0, true, true }, { 0.0039, false, false }, { 0.0, false, false }, { 0.063095734, false, true }
    }; // -24 dB: half
    for (const auto& c : cases)
    {
        auto image = blank();
        {
            // The inner scope ends the Graphics before the pixels are read, so the drawing is
            // finished by then.
            juce::Graphics g (image);
            paintMeter (g, meter, c.value);
        }
        SCOPED_TRACE (c.value);
        EXPECT_TRUE (testing::pixelMatches (image, 26, 14, c.topFilled ? bar : well));
        EXPECT_TRUE (testing::pixelMatches (image, 26, 105, c.bottomFilled ? bar : well));
        EXPECT_TRUE (testing::pixelMatches (image, 20, 50, edge));
    }
}

TEST (FilterPainting, TheMeterAreaCoversTheMeterSlotsOnly)
{
    const auto layers = parsed (R"j([{"kind": "slot", "name": "meterIn", "bounds": [100, 200, 10, 50]},
                                    {"kind": "slot", "name": "meterOut", "bounds": [130.5, 200, 10, 60]},
                                    {"kind": "slot", "name": "meterEmpty", "bounds": [0, 0, 0, 10]},
                                    {"kind": "slot", "name": "graph", "bounds": [0, 0, 500, 400]},
                                    {"kind": "shape", "name": "meterFrame", "bounds": [0, 0, 900, 900]}])j");
    // The two usable slots span 100 to 140.5 across and 200 to 260 down. Grown by 8 that is 92 to
    // 148.5 and 192 to 268, and rounding outwards takes the right edge to 149. The empty slot, the
    // graph and the shape would each pull the area to the origin if they were counted.
    EXPECT_EQ (meterArea (layers), juce::Rectangle<int> (92, 192, 57, 76));
    EXPECT_TRUE (meterArea (parsed ("[]")).isEmpty());
}

TEST (FilterPainting, TheDepthThumbIsGreyedWhileModulationIsOffAndTheMixThumbNever)
{
    const auto style = parsed (R"j({"track": "rgb(40, 40, 40)", "accent": "rgb(0, 200, 0)", "thumb": 30,
                                   "border": 3, "thumbBorder": "rgb(90, 90, 90)", "thumbFill": "rgb(250, 250, 250)",
                                   "thumbDisabled": "rgb(120, 0, 0)", "height": 8})j");
    // The centre line is y 60, so the track covers 56 to 64. At value 0.5 the 30 wide thumb spans
    // x 85 to 115, clear of the probes at 40 and 160, and its border fills y 45 to 48 at the
    // centre.
    const auto slider = parsed (R"j({"bounds": [10, 40, 180, 40]})j");
    struct Case
    {
        int index, modulation;
        juce::Colour thumb;
    };
    // Index 0 is tried with two different nonzero modulation values, since any nonzero one makes
    // it live; index 1 is live even at 0.
    const Case cases[] = { { 0, 0, dead }, { 0, 1, live }, { 0, 3, live }, { 1, 0, live }, { 1, 2, live } };
    for (const auto& c : cases)
    {
        auto image = blank();
        {
            juce::Graphics g (image);
            paintSlider (g, style, slider, 0.5, sliderIsActive (c.index, c.modulation), false);
        }
        SCOPED_TRACE (::testing::Message() << c.index << " " << c.modulation);
        EXPECT_TRUE (testing::pixelMatches (image, 100, 60, c.thumb));   // thumb centre at half travel
        EXPECT_TRUE (testing::pixelMatches (image, 40, 60, accent));     // left of the value
        EXPECT_TRUE (testing::pixelMatches (image, 160, 60, track));     // right of it
        EXPECT_TRUE (testing::pixelMatches (image, 100, 47, thumbEdge)); // inside the border ring
    }
}
// Background, grid and spectrum share one colour here, so a probe tells only the response, the
// handle and the bare background apart.
TEST (FilterPainting, TheGraphDrawsTheResponseAndTheHandleAtTheCutoff)
{
    // Half scale and moved, so the transform is taken; the styles put each layer in its own colour.
    const auto graph = parsed (R"j({"transform": [0.5, 0, 0, 0.5, 10, 5],
        "clip": {"d": "M0 0 H500 V410 H0 Z"},
        "styles": {"bg": {"fill": "rgb(10, 20, 30)"}, "grid": {"stroke": "rgb(10, 20, 30)", "strokeWidth": 1},
                   "spectrum": {"fill": "rgb(10, 20, 30)", "stroke": "rgb(10, 20, 30)", "strokeWidth": 1},
                   "fill": {"fill": "rgb(0, 200, 0)"}, "line": {"stroke": "rgb(0, 200, 0)", "strokeWidth": 2},
                   "handle": {"fill": "rgb(250, 250, 250)", "stroke": "rgb(90, 90, 90)", "strokeWidth": 2}}})j");
    juce::Image image (juce::Image::RGB, 300, 220, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        paintGraph (g, graph, 1000.0, 0.7, 0, 1, false);
    }
    // Repeats the description's transform, half scale and an offset of 10, 5, to find the pixel
    // for a graph point; the two must change together.
    const auto canvas = [] (double graphX, double graphY) {
        return juce::Point<int> ((int) std::lround (10 + graphX * 0.5), (int) std::lround (5 + graphY * 0.5));
    };
    const auto handle = canvas (graphXOf (1000.0), dbToGraphY (responseDb (1000.0, 1000.0, 0.7, 0, 1)));
    EXPECT_TRUE (testing::pixelMatches (image, handle.x, handle.y, live));
    // Low frequencies pass: the response fill reaches well above the handle there; high ones are
    // cut, so the background shows at the same height.
    const auto low = canvas (graphXOf (60.0), 100.0), high = canvas (graphXOf (8000.0), 100.0);
    EXPECT_TRUE (testing::pixelMatches (image, low.x, low.y, accent));
    // At 8 kHz the two stages are down by about 76 dB, which puts the curve near y 243, far below
    // the probe at 100.
    EXPECT_TRUE (testing::pixelMatches (image, high.x, high.y, well));
    // The clip's 500 units, scaled by 0.96, end at graph x 480: the background stops there.
    EXPECT_TRUE (testing::pixelMatches (image, canvas (440.0, 90.0).x, 50, well));
    // Graph x 520 is pixel 270, beyond the clip's edge at pixel 250, while 440 is pixel 230 and
    // inside it.
    EXPECT_TRUE (testing::pixelMatches (image, canvas (520.0, 90.0).x, 50, juce::Colours::white));
}
} // namespace
} // namespace corvane::filter
