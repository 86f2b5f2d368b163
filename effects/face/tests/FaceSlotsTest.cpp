/*
 * Paints single parts of the layered face, a knob, a meter or a slider, straight onto a blank
 * canvas and compares chosen pixels with the face's colours. The expected coordinates follow from
 * the boxes in LayeredFace, so moving a box there means working out the numbers here again. The
 * meter and graph areas are checked as rectangles, without painting. The repaint area test swaps
 * in a face of its own halfway through, and the slider test opens a real window because the focus
 * ring depends on keyboard focus.
 */
#include "design/tokens/TokenLookup.h"
#include "effects/face/tests/LayeredFace.h"
#include "effects/face/tests/LayeredFaceTest.h"
#include "plugin/controls/ControlSlider.h"
#include "testing/GuiTestSupport.h"

namespace corvane::drawing
{
namespace
{
using namespace facetest;
using Face = LayeredFace;

// The image starts out transparent, so alpha alone tells whether anything was drawn. The pointer's
// size is handed over as JSON here because the face's knob entry holds boxes and colours but no
// pointer length.
juce::Image paintKnobAt (float p, bool disabled, juce::Rectangle<int> clip = { 0, 0, 1536, 1024 })
{
    juce::Image image (juce::Image::ARGB, 1536, 1024, true);
    juce::Graphics g (image);
    g.reduceClipRegion (clip);
    paintSceneKnob (g, 0, p, parse ("{\"width\": 4, \"height\": 31}"), disabled);
    return image;
}

using FaceSlotsTest = LayeredFaceTest;

// The probes walk up from the centre at y 390. An offset of 36 is past the pointer's tip at 34 but
// still on the body, whose radius is 39, so a pointer reaching on towards the ring's radius of 50
// would be caught there.
TEST_F (FaceSlotsTest, TheKnobPointerIsMeasuredFromTheBodyNotTheRing)
{
    // Body 78 wide centred on (1000, 390), pointer height 31: radius 3 to 34, pointing up at 0.5.
    const auto image = paintKnobAt (0.5f, false);
    saveArtifact (image.getClippedImage ({ 940, 330, 120, 120 }), "scene-knob");
    struct Case
    {
        int y;
        bool pointer;
    };
    for (const auto& c : { Case { 390 - 1, false }, Case { 390 - 4, true }, Case { 390 - 20, true },
                           Case { 390 - 33, true }, Case { 390 - 36, false } })
        EXPECT_EQ ((bool) near (image.getPixelAt (1000, c.y), Face::pointer, 30), c.pointer) << c.y;
    // 32 across and 32 up is about 45 from the centre: outside the body's radius of 39, inside the
    // ring's 50, yet within the body's 78-pixel square. A body painted as a square would show grey
    // here.
    EXPECT_TRUE (near (image.getPixelAt (1032, 358), Face::track)) << "the body is an ellipse";
}

TEST_F (FaceSlotsTest, ADisabledKnobTakesTheDisabledStylesWhereItHasThem)
{
    // At position 0 the value arc has no length, so the top of the ring shows the bare track.
    const auto enabled = paintKnobAt (0.0f, false), disabled = paintKnobAt (0.0f, true);
    // The track shows between the ring and the body at the top; the pointer at 225 degrees.
    EXPECT_TRUE (near (enabled.getPixelAt (1000, 343), Face::track));
    EXPECT_TRUE (near (disabled.getPixelAt (1000, 343), Face::well));
    // 13 left and 13 down is about 18.4 from the centre, the middle of a pointer that runs from 3
    // to 34.
    const juce::Point<int> pointerMiddle (1000 - 13, 390 + 13);
    EXPECT_TRUE (near (disabled.getPixelAt (pointerMiddle.x, pointerMiddle.y), Face::pointer, 40))
        << "a null disabled style keeps the normal one";
}

TEST_F (FaceSlotsTest, AKnobWhoseRingLiesMoreThanEightyPixelsOutsideDrawsNothing)
{
    // Under a paint mask nothing clips the painter, so a culled knob leaves even its body out.
    struct Case
    {
        juce::Rectangle<int> repaint;
        bool drawn;
    };
    // The ring ends at x 1050 and y 440. A repaint area at x 1125 is 75 away and one at y 520
    // exactly 80, and both still draw; 1160 is 110 away and 560 is 120 away.
    for (const auto& c : { Case { { 1125, 380, 4, 4 }, true }, Case { { 1160, 380, 10, 10 }, false },
                           Case { { 1000, 520, 10, 4 }, true }, Case { { 1000, 560, 10, 10 }, false } })
    {
        juce::Image editor (juce::Image::ARGB, 1536, 1024, true);
        juce::Graphics eg (editor);
        // The clip must be reduced before setUp, which gets the repaint area from this context.
        // The knob itself is painted into another image whose clip is the whole canvas.
        eg.reduceClipRegion (c.repaint);
        PaintMask mask;
        mask.setUp (eg, 1536, 1024, {}, 1.0f);
        // Declared after the mask, so it is destroyed before the mask it points to, at the end of
        // each pass of the loop.
        const PaintMask::Scope installed (&mask);
        EXPECT_EQ (paintKnobAt (0.5f, false).getPixelAt (1000, 400).getAlpha() > 0, c.drawn)
            << c.repaint.toString();
    }
}

TEST_F (FaceSlotsTest, MeterLevelsFillByDecibels)
{
    struct Case
    {
        float level, fraction;
    };
    // The scale runs from -60 dB to 0 dB: 0.0316 is about -30 dB and so half, 0.001 is -60 dB and
    // so empty. Levels above 1 stay at full, and zero or negative ones, which have no logarithm,
    // read as empty.
    for (const auto& c : { Case { 1.0f, 1.0f }, Case { 2.0f, 1.0f }, Case { 0.001f, 0.0f },
                           Case { 0.0316f, 0.5f }, Case { 0.0f, 0.0f }, Case { -1.0f, 0.0f } })
        EXPECT_NEAR (meterFraction (c.level), c.fraction, 0.001f) << c.level;

    juce::Image image (juce::Image::ARGB, 1536, 1024, true);
    juce::Graphics g (image);
    paintSceneMeter (g, 0, 0.0316f);
    const auto meter = Face::meter (0);
    const auto x = (int) meter.getCentreX();
    // Half of the 460-pixel meter is 230, so the fill begins 230 below the top: 220 is still well
    // and 240 already fill.
    EXPECT_TRUE (near (image.getPixelAt (x, (int) meter.getY() + 220), Face::well));
    EXPECT_TRUE (near (image.getPixelAt (x, (int) meter.getY() + 240), Face::fill));
    EXPECT_TRUE (near (image.getPixelAt (x, (int) meter.getBottom() - 1), Face::fill));
}

TEST_F (FaceSlotsTest, RepaintAreasJoinTheirEntriesGrownByFour)
{
    // The meters at x 1400 and 1450, both 30 wide, join to (1400, 320, 80, 460) before 4 is added
    // on every side.
    EXPECT_EQ (meterBounds(), juce::Rectangle<int> (1396, 316, 88, 468));
    EXPECT_EQ (graphLayerBounds(), juce::Rectangle<int> (56, 316, 808, 408));
    installFace (
        { { "paint_json", "{\"dark\": {\"meters\": [{\"bounds\": [10, 10, 0, 5]}], \"layers\": []}}" } },
        { "paint_json" });
    // An entry without width adds nothing to the union, and without layers there is no graph slot
    // either. What remains is an empty rectangle at the origin, grown to 8 by 8.
    EXPECT_EQ (meterBounds(), juce::Rectangle<int> (-4, -4, 8, 8));
    EXPECT_EQ (graphLayerBounds(), juce::Rectangle<int> (-4, -4, 8, 8));
}

TEST_F (FaceSlotsTest, SliderThumbRunsEdgeToEdgeAndTheFocusRingFollowsTheFocus)
{
    Face face;
    auto* level = face.processor.parameterState().getParameter ("level");
    const auto track = Face::slider (0);
    const auto cy = (int) track.getCentreY();
    const auto paintAt = [&] (float value, const juce::Component* slider)
    {
        // The painter reads the value from the parameter state, so it has to be set before
        // painting.
        level->setValueNotifyingHost (value);
        juce::Image image (juce::Image::ARGB, 1536, 1024, true);
        juce::Graphics g (image);
        paintSceneSlider (g, 0, face.processor.parameterState(), slider);
        return image;
    };

    const auto zero = paintAt (0.0f, nullptr);
    // Thumb 38 across with a 7-pixel ring: its left edge at the track's left.
    EXPECT_TRUE (near (zero.getPixelAt ((int) track.getX() + 2, cy), Face::thumb, 30));
    // The track starts at x 60, so the thumb covers 60 to 98: 79 is its middle, and 120 lies
    // beyond it on the track.
    EXPECT_TRUE (near (zero.getPixelAt ((int) track.getX() + 19, cy), Face::grey));
    EXPECT_TRUE (near (zero.getPixelAt ((int) track.getX() + 60, cy), Face::track)) << "no accent";
    const auto one = paintAt (1.0f, nullptr);
    // At 1 the thumb covers 188 to 226, up to the track's right end, and the accent fills the
    // stretch behind it.
    EXPECT_TRUE (near (one.getPixelAt ((int) track.getRight() - 2, cy), Face::thumb, 30));
    EXPECT_TRUE (near (one.getPixelAt ((int) track.getX() + 60, cy), Face::accent));

    juce::Component window;
    kit::ControlSlider slider;
    window.setBounds (0, 0, 200, 100);
    slider.setBounds (10, 10, 100, 30);
    slider.setWantsKeyboardFocus (true);
    window.addAndMakeVisible (slider);
    // A component can hold keyboard focus only while it is showing, so the slider needs a parent
    // on the desktop. Its own bounds play no part in where the face draws the thumb.
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (corvane::testing::giveKeyboardFocus (slider));
    // The ring lies 3 pixels outside the thumb, centred on x + 19 at 0.
    const auto ringX = (int) track.getX() + 19, ringY = cy - 22;
    const auto ringColour = tokens::colour ("--value-arc", 0);
    EXPECT_TRUE (near (paintAt (0.0f, &slider).getPixelAt (ringX, ringY), ringColour, 40));
    slider.giveAwayKeyboardFocus();
    EXPECT_FALSE (near (paintAt (0.0f, &slider).getPixelAt (ringX, ringY), ringColour, 40));
    window.removeFromDesktop();
}
} // namespace
} // namespace corvane::drawing
