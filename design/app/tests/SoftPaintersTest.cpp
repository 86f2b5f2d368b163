/*
 * Paints knobs, pills, rectangles and circles into small off-screen images and checks chosen
 * pixels for shape and colour. The knob helper fixes the canvas and passes magenta as the arc
 * colour, so the knob tests can tell arc from body. The fixture empties the image cache, so each
 * test starts with nothing kept from the one before.
 */
#include "design/app/SoftPainters.h"
#include "design/app/tests/PaintSupport.h"
#include "design/tokens/Palette.h"

#include <cmath>

namespace mirelo::soft
{
namespace
{
using testing::colourDistance;
using testing::isEmpty;
using testing::paintImage;
using testing::pixelIs;

const auto arcColour = juce::Colour (0xffff00ff);

/** Magenta, or magenta under the body's shadow, which falls across the arcs. */
bool isArc (juce::Colour c)
{
    // Greys and transparent pixels give differences of 0 and fail. Magenta gives 255; under black
    // at half strength it is about (128, 0, 128) and still passes.
    return c.getRed() - c.getGreen() > 50 && c.getBlue() - c.getGreen() > 50;
}

int countArc (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += isArc (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

class SoftPainters : public ::testing::Test
{
protected:
    // Members are built before the constructor body, so owner exists by the time clearCache runs.
    SoftPainters() { clearCache(); }
    CacheOwner owner;
};

juce::Image knob (juce::Rectangle<float> area, float value, bool bipolar, bool pressed = false,
                  bool enabled = true)
{
    return paintImage (120, 120,
                       [&] (juce::Graphics& g)
                       { drawSoftKnob (g, area, value, pressed, enabled, bipolar, arcColour, 0); });
}

TEST_F (SoftPainters, KnobOfSixPixelsOrLessDrawsNothing)
{
    // One short side is enough: 6 by 100 draws nothing although the other side is long.
    for (auto area :
         { juce::Rectangle<float> (0, 0, 6, 6), { 0, 0, 6, 100 }, { 0, 0, 100, 5.5f }, { 0, 0, 0, 0 } })
        EXPECT_TRUE (isEmpty (knob (area, 0.7f, false))) << area.toString();
    EXPECT_FALSE (isEmpty (knob ({ 0, 0, 7, 7 }, 0.7f, false)));
}

TEST_F (SoftPainters, ValueArcRunsFromItsStartOnlyWhenItHasLength)
{
    // A bipolar arc starts at 0.5, a plain one at 0. At 0.501 it would span 0.001 of 270 degrees,
    // 0.27 degrees, and none is drawn; 0.2 runs backwards from the middle.
    const struct
    {
        float value;
        bool bipolar, arc;
    } cases[] = { { 0.5f, true, false }, { 0.501f, true, false }, { 0.75f, true, true },
                  { 0.2f, true, true },  { 0.0f, false, false },  { -1.0f, false, false },
                  { 0.5f, false, true } };
    for (auto c : cases)
        EXPECT_EQ (countArc (knob ({ 10, 10, 100, 100 }, c.value, c.bipolar)) > 0, c.arc)
            << c.value << (c.bipolar ? " bipolar" : "");
}

TEST_F (SoftPainters, KnobSweepsTwoHundredSeventyDegreesFromSevenOClock)
{
    // At full value the arc reaches the end of the sweep and leaves the gap at six o'clock empty.
    const auto full = knob ({ 10, 10, 100, 100 }, 1.0f, false);
    const juce::Point<float> centre (60, 60);
    // JUCE angles run clockwise from twelve o'clock, in radians. The sweep ends 135 degrees either
    // way, about 2.356, so 2.3 lies just inside it and 2.5 just outside.
    const auto at = [&] (float angle)
    { return centre.getPointOnCircumference (0.445f * 100.0f, angle).roundToInt(); };
    for (float angle : { -2.3f, -1.0f, 0.0f, 1.5f, 2.3f })
        EXPECT_TRUE (isArc (full.getPixelAt (at (angle).x, at (angle).y))) << angle;
    for (float angle : { 2.5f, 3.14159f, -2.5f })
        EXPECT_FALSE (isArc (full.getPixelAt (at (angle).x, at (angle).y))) << angle;

    const auto disabled = knob ({ 10, 10, 100, 100 }, 1.0f, false, false, false);
    // Disabled, the knob shows no magenta even at full value, yet the ring is still painted nearly
    // opaque.
    EXPECT_EQ (countArc (disabled), 0);
    EXPECT_GT (disabled.getPixelAt (at (0.0f).x, at (0.0f).y).getAlpha(), 200);
}

TEST_F (SoftPainters, PressedKnobBodyIsSunkenAndSmaller)
{
    const auto raised = knob ({ 10, 10, 100, 100 }, 0.3f, false);
    const auto pressed = knob ({ 10, 10, 100, 100 }, 0.3f, false, true);
    EXPECT_FALSE (testing::samePixels (raised, pressed));
    // Row 20 lies 39 to 40 from the centre: inside the raised body (radius 40), outside the
    // pressed one (3 % smaller).
    EXPECT_EQ (raised.getPixelAt (60, 20).getAlpha(), 255);
    // The pressed radius is 40 * 0.97 = 38.8 and the pixel's centre is 39.5 away. Alpha 0 also
    // means no shadow falls outside the body here.
    EXPECT_EQ (pressed.getPixelAt (60, 20).getAlpha(), 0);
    EXPECT_TRUE (pixelIs (pressed, 60, 60, palette::knobBody, 6));
}

TEST_F (SoftPainters, PillIsSunkenWhenOnAndRaisedWhenOff)
{
    const juce::Rectangle<float> area (10, 10, 80, 24);
    for (bool on : { true, false })
    {
        const auto image = paintImage (
            100, 44, [&] (juce::Graphics& g) { drawSoftPill (g, area, "", on, juce::Colours::red, true); });
        if (on)
            EXPECT_TRUE (pixelIs (image, 50, 22, palette::field, 6));
        else
            EXPECT_TRUE (
                pixelIs (image, 50, 22, palette::raised.interpolatedWith (palette::surface, 0.5f), 6));
        EXPECT_EQ (testing::countPixels (image, juce::Colours::red), 0)
            << "an empty text draws only the shape";
    }

    const auto withText = paintImage (
        100, 44, [&] (juce::Graphics& g) { drawSoftPill (g, area, "SONG", true, juce::Colours::red, true); });
    EXPECT_GT (testing::countPixels (withText, juce::Colours::red), 0);
    EXPECT_TRUE (
        isEmpty (paintImage (40, 40,
                             [] (juce::Graphics& g) {
                                 drawSoftPill (g, { 5, 5, 0, 20 }, "X", true, juce::Colours::red, true);
                             })));
}

TEST_F (SoftPainters, FilledRectIsSolidForOneColourAndDiagonalForTwo)
{
    const juce::Rectangle<float> area (10, 10, 60, 40);
    const auto solid =
        paintImage (80, 60,
                    [&] (juce::Graphics& g) {
                        fillSoftRect (g, area, 6, { 3, 2 }, juce::Colours::red, juce::Colours::red);
                    });
    // Each probe is 3.5 pixels from its corner's centre on both axes, about 4.95 away, so inside
    // the radius of 6.
    EXPECT_TRUE (pixelIs (solid, 12, 12, juce::Colours::red));
    EXPECT_TRUE (pixelIs (solid, 67, 47, juce::Colours::red));

    const auto gradient =
        paintImage (80, 60,
                    [&] (juce::Graphics& g) {
                        fillSoftRect (g, area, 0, { 3, 2 }, juce::Colours::red, juce::Colours::blue);
                    });
    // With radius 0 the corner pixels belong to the shape, which covers x 10 to 69 and y 10 to 49.
    EXPECT_TRUE (pixelIs (gradient, 10, 10, juce::Colours::red, 12));
    EXPECT_TRUE (pixelIs (gradient, 69, 49, juce::Colours::blue, 12));
    // The shadow shows outside the shape only.
    EXPECT_GT (gradient.getPixelAt (72, 52).getAlpha(), 0);
}

TEST_F (SoftPainters, CircleSitsInTheSquareOfTheShorterSide)
{
    const auto image =
        paintImage (100, 40,
                    [] (juce::Graphics& g) {
                        drawSoftCircle (g, { 0, 0, 100, 40 }, { 3, 2 }, juce::Colours::red, false);
                    });
    // The shorter side is 40, so the circle spans x 30 to 70; the probes at 25 and 75 are in the
    // area but outside that square.
    EXPECT_TRUE (pixelIs (image, 50, 20, juce::Colours::red));
    EXPECT_EQ (image.getPixelAt (25, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (75, 20).getAlpha(), 0);
}
} // namespace
} // namespace mirelo::soft
