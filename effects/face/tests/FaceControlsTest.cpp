// Exercises the knobs, targets, tooltips and canvas of FaceControls.h, compiled here under the
// namespace faceone. Painting is checked by sampling pixels of small images of a synthetic face in
// pure colours, and interaction by sending simulated mouse events to a control and reading the
// processor's parameter back. The fixture installs the synthetic face before each of its tests, so
// a knob test outside the fixture would have to do that itself.
#define CORVANE_FACE_NAMESPACE faceone
#include "effects/face/FaceControls.h"
#undef CORVANE_FACE_NAMESPACE

#include "effects/face/tests/FaceTestSupport.h"
#include "plugin/tests/TestProduct.h"
#include "testing/GuiTestSupport.h"

namespace corvane::faceone
{
namespace
{
using namespace drawing::facetest;

const juce::Colour green (0xff00ff00), blue (0xff0000ff), red (0xffff0000), white (0xffffffff);

juce::Image paintKnobImage (int index, float p)
{
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);
    drawing::paintSceneKnob (g, index, p, drawing::facetest::parse ("{\"width\": 3, \"height\": 8}"), false);
    return image;
}

// knobBounds covers the middle 50 × 50 of the 100 × 100 control, which is what separates the
// clickable body from the arc around it.
juce::var sceneKnob()
{
    return parse ("{\"index\": 0, \"id\": \"face.parameter.level.control\", \"knobBounds\": [25, 25, 50, 50],"
                  " \"pointer\": {\"width\": 3, \"height\": 8}}");
}

/** Counts the parameter's gestures. */
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    int begins = 0, ends = 0;
};

class FaceControlsTest : public ::testing::Test
{
protected:
    void SetUp() override { installSyntheticFace(); }
    ThemeGuard guard;
};

TEST_F (FaceControlsTest, ValueArcSpansFromTheLowerLeftByProportion)
{
    struct Case
    {
        float p;
        bool start, top, end;
    };
    // Arc centre line at radius 45: lower left (18.2, 81.8), top (50, 5), lower right (81.8, 81.8).
    for (const auto& c : { Case { 0.0f, false, false, false }, Case { 0.5f, true, true, false },
                           Case { 1.0f, true, true, true } })
    {
        // At p 0.5 the arc has covered the lower left and the top but not the lower right; at 0
        // even its start stays unpainted.
        const auto image = paintKnobImage (0, c.p);
        EXPECT_EQ ((bool) near (image.getPixelAt (19, 81), green, 40), c.start) << c.p;
        EXPECT_EQ ((bool) near (image.getPixelAt (50, 6), green, 40), c.top) << c.p;
        EXPECT_EQ ((bool) near (image.getPixelAt (81, 81), green, 40), c.end) << c.p;
    }
    saveArtifact (paintKnobImage (0, 0.7f), "knob");
}

TEST_F (FaceControlsTest, CrosshairAndPointerFollowTheirKeys)
{
    // Scene knob 0 has a pointer and no crosshair, knob 1 the reverse; the same pointer size is
    // passed for both, so the difference comes from the scene.
    const auto plain = paintKnobImage (0, 0.5f), crossed = paintKnobImage (1, 0.5f);
    // Pointed up: the pointer runs from y 38 to 30 on the centre line.
    EXPECT_TRUE (near (plain.getPixelAt (50, 34), white, 40));
    EXPECT_TRUE (near (plain.getPixelAt (50, 57), blue, 10)); // no crosshair
    EXPECT_TRUE (near (crossed.getPixelAt (50, 57), red, 60));
    EXPECT_TRUE (near (crossed.getPixelAt (50, 34), blue, 10)); // pointer hidden
    EXPECT_TRUE (near (crossed.getPixelAt (50, 6), green, 40)); // the arc stays
}

TEST_F (FaceControlsTest, OnlyTheBodyTakesTheMouseAndADragIsOneGesture)
{
    plugin::testing::TestProduct processor;
    DrawingKnob knob (processor, sceneKnob());
    knob.setBounds (0, 0, 100, 100);
    knob.setVisible (true);
    EXPECT_EQ (knob.getComponentID(), "face.parameter.level");
    EXPECT_EQ (knob.slider.getComponentID(), "face.parameter.level.control");
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (25, 25, 50, 50));
    // x 10 lies within the control but left of the body, which starts at 25, so no component is
    // hit there.
    EXPECT_EQ (knob.getComponentAt (10, 50), nullptr);
    EXPECT_EQ (knob.getComponentAt (50, 50), &knob.slider);
    EXPECT_EQ (knob.slider.getTooltip(), "Level");

    auto* parameter = processor.parameterState().getParameter ("level");
    GestureCount gestures;
    parameter->addListener (&gestures);
    const juce::Point<float> down (25.0f, 25.0f);
    corvane::testing::mouseDown (knob.slider, down);
    // Steps upward through y 24, 19, 14 and 9; several moves must still count as one gesture.
    for (float y = 24.0f; y >= 5.0f; y -= 5.0f)
        corvane::testing::mouseDrag (knob.slider, down, { 25.0f, y });
    corvane::testing::mouseUp (knob.slider, down, { 25.0f, 5.0f });
    parameter->removeListener (&gestures);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    // The parameter starts at its default of 0.5, the value the next test returns to, so passing
    // 0.55 proves the upward drag raised it.
    EXPECT_GT (parameter->getValue(), 0.55f);
}

TEST_F (FaceControlsTest, DoubleClickAndAltClickReturnToTheDefault)
{
    plugin::testing::TestProduct processor;
    DrawingKnob knob (processor, sceneKnob());
    knob.setBounds (0, 0, 100, 100);
    auto* parameter = processor.parameterState().getParameter ("level");
    for (const auto alt : { false, true })
    {
        // Moves away from the default first; the synchronous notification lets the parameter
        // follow before the next line reads it.
        knob.slider.setValue (0.9, juce::sendNotificationSync);
        ASSERT_NEAR (parameter->getValue(), 0.9f, 1e-6f);
        const juce::Point<float> at (25.0f, 25.0f);
        if (alt)
            corvane::testing::click (knob.slider, at,
                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                                         juce::ModifierKeys::altModifier));
        else
            corvane::testing::doubleClick (knob.slider, at);
        EXPECT_NEAR (knob.slider.getValue(), 0.5, 1e-6) << alt;
        EXPECT_NEAR (parameter->getValue(), 0.5f, 1e-6f) << alt;
    }
}

TEST (FaceControlIds, ASecondControlOfAParameterNamesTheSameParameter)
{
    // The name is the one segment after ".parameter.": "mix.master.control" gives "mix", while
    // "master" directly after it is itself the name. An id without that part gives an empty
    // string.
    const struct
    {
        const char* control;
        const char* parameter;
    } cases[] = {
        { "chorus.parameter.mix.control", "mix" },
        { "chorus.parameter.mix.master.control", "mix" },
        { "chorus.parameter.master.control", "master" },
        { "chorus.parameter.mix", "mix" },
        { "chorus.region.hero", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (drawing::faceParameterId (c.control), c.parameter) << c.control;
}

TEST_F (FaceControlsTest, DisabledTargetsKeepTextLabelsAndStillClick)
{
    DrawingTarget text (
        parse ("{\"label\": \"Decay\", \"id\": \"t1\", \"disabled\": true, \"type\": \"text\"}"));
    EXPECT_EQ (text.getTooltip(), "Decay");
    DrawingTarget button (
        parse ("{\"label\": \"Freeze\", \"id\": \"t2\", \"disabled\": true, \"type\": \"button\"}"));
    EXPECT_EQ (button.getTooltip(), "Not connected yet");
    EXPECT_EQ (button.getComponentID(), "t2");
    EXPECT_EQ (button.getButtonText(), "Freeze");
    // The "disabled" key changes the tooltip but leaves the component enabled, since a disabled
    // JUCE button would not react to clicks.
    EXPECT_TRUE (button.isEnabled());

    bool clicked = false;
    button.onClick = [&clicked] { clicked = true; };
    button.triggerClick();
    // triggerClick posts a message instead of calling onClick at once, so the loop runs messages
    // until the click lands or 500 rounds pass.
    for (int i = 0; i < 500 && !clicked; ++i)
        corvane::testing::runMessages (10);
    EXPECT_TRUE (clicked);
}

TEST_F (FaceControlsTest, TooltipsStayInsideTheirArea)
{
    const juce::Rectangle<int> area (100, 50, 800, 600);
    struct Case
    {
        int textWidth;
        juce::Point<int> mouse;
        juce::Rectangle<int> expected;
    };
    // The box is the text width plus 24 by 34, offset by 12 and 16 from the mouse, then pushed
    // back inside. With the mouse at x 880 it would end at 1016, past the right edge at 900, so x
    // becomes 776; at y 640 it would end at 690, past 650, so y becomes 616. Text 900 wide needs
    // 924 and is cut to the area's 800.
    for (const auto& c : { Case { 100, { 300, 200 }, { 312, 216, 124, 34 } },
                           Case { 100, { 880, 200 }, { 776, 216, 124, 34 } },
                           Case { 100, { 300, 640 }, { 312, 616, 124, 34 } },
                           Case { 900, { 300, 200 }, { 100, 216, 800, 34 } } })
        EXPECT_EQ (drawing::faceTooltipBounds (c.textWidth, c.mouse, area), c.expected) << c.textWidth;

    DrawingLook look;
    const auto text = juce::String ("Decay time");
    const auto bounds = look.getTooltipBounds (text, { 880, 200 }, area);
    EXPECT_EQ (bounds.getRight(), area.getRight());
    EXPECT_EQ (bounds.getWidth(), juce::roundToInt (look.getPopupMenuFont().getStringWidthFloat (text)) + 24);
}

TEST_F (FaceControlsTest, CanvasPaintsThroughItsCallback)
{
    DrawingCanvas canvas;
    canvas.setBounds (0, 0, 20, 20);
    // No callback is set yet, and painting must cope with that.
    EXPECT_NO_THROW (canvas.createComponentSnapshot (canvas.getLocalBounds()));
    canvas.paintCallback = [] (juce::Graphics& g) { g.fillAll (juce::Colours::red); };
    const auto image = canvas.createComponentSnapshot (canvas.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (10, 10).getARGB(), 0xffff0000u);
}

TEST_F (FaceControlsTest, CanvasMakesItsMaskCurrentOnlyWhileItPaints)
{
    DrawingCanvas canvas;
    canvas.setBounds (0, 0, 20, 20);
    drawing::PaintMask mask;
    canvas.mask = &mask;
    // Records which mask is current during the callback; once the snapshot is done, none may be
    // left behind.
    const drawing::PaintMask* seen = nullptr;
    canvas.paintCallback = [&seen] (juce::Graphics&) { seen = drawing::PaintMask::current(); };
    canvas.createComponentSnapshot (canvas.getLocalBounds());
    EXPECT_EQ (seen, &mask);
    EXPECT_EQ (drawing::PaintMask::current(), nullptr);
}
} // namespace
} // namespace corvane::faceone
