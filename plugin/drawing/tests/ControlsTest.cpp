/*
 * Tests the knob face, the knob bound to a parameter, the click target and the canvas, mostly
 * without a window. Knob faces are painted into small images and probed at angles on the ring,
 * while bound knobs run against a processor with a single "level" parameter. Targets are built
 * from the synthetic scene and driven by calling their event methods directly, with a shared
 * counter showing whether the action ran. One focus test puts a real window on the desktop, since
 * the ring also needs true keyboard focus.
 */
#include "plugin/controls/tests/ControlProduct.h"
#include "plugin/controls/tests/MouseDrag.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/Target.h"
#include "plugin/drawing/tests/DrawingTestSupport.h"
#include "testing/GuiTestSupport.h"
#include "testing/PlainProcessor.h"

#include <cmath>

namespace corvane::drawing
{
namespace
{
using namespace testing;

const auto red = juce::Colour (0xffff0000);
const auto blue = juce::Colour (0xff0000ff);

/** A ring 80 wide at the origin with a red arc, a blue track and no body or pointer. */
juce::var ringRecord (float trackWidth, const std::string& extra = "")
{
    // The arc is red and the track blue so that a single pixel tells them apart. The extra text is
    // placed before the closing brace, so it must start with a comma.
    return juce::JSON::parse (
        "{\"ringBounds\": [0, 0, 80, 80], \"knobBounds\": [20, 20, 40, 40], \"trackWidth\": " +
        std::to_string (trackWidth) + ", \"track\": " + ink (blue) +
        ", \"arc\": {\"width\": 4, \"ink\": " + ink (red) + "}, \"ticks\": [], \"body\": {}, " +
        "\"pointer\": {\"width\": 0, \"ink\": " + ink (juce::Colours::transparentBlack) + "}" + extra + "}");
}

juce::Image paintKnob (const juce::var& record, float v)
{
    juce::Image image (juce::Image::ARGB, 80, 80, true);
    juce::Graphics g (image);
    paintKnobFace (g, record, v);
    return image;
}

/** The pixel on the ring circle at an angle clockwise from 12 o'clock. */
juce::Colour onRing (const juce::Image& image, float degrees, float radius = 36.0f)
{
    // The centre is (40, 40) and y grows downwards, hence the minus before the cosine. At 90
    // degrees and radius 36 this gives pixel (76, 40); at 225 degrees it gives (14, 65), the lower
    // left.
    const auto a = juce::degreesToRadians (degrees);
    return image.getPixelAt ((int) std::floor (40.0f + radius * std::sin (a)),
                             (int) std::floor (40.0f - radius * std::cos (a)));
}

TEST (KnobFace, ValueArcRunsFromLowerLeftOverTheTop)
{
    struct Case
    {
        float v;
        float angle;
        bool arc;
    };
    // The arc starts at 225 degrees and sweeps 270, so v = 0.5 ends at 225 + 135 = 360: 300 is
    // covered and 400, which is 40 past the top, is not. At v = 1 it ends at 495, leaving 180 in
    // the open gap at the bottom. A value as small as 0.0004 must not leave a dot at the start.
    const Case cases[] {
        { 0.0f, 225.0f, false }, { 0.0004f, 225.0f, false }, { 0.5f, 300.0f, true },
        { 0.5f, 400.0f, false }, { 1.0f, 480.0f, true },     { 1.0f, 180.0f, false },
    };
    for (const auto& c : cases)
    {
        const auto image = paintKnob (ringRecord (0), c.v);
        EXPECT_EQ (near (onRing (image, c.angle), red, 40), c.arc) << "v " << c.v << " at " << c.angle;
    }
    const auto full = paintKnob (ringRecord (0), 1.0f);
    EXPECT_TRUE (near (onRing (full, 490.0f), red, 60)) << "the arc ends at 495 degrees";
    EXPECT_EQ (onRing (full, 505.0f).getAlpha(), 0);
}

TEST (KnobFace, RingOfEightyHasRadiusThirtySixAndTrackInRingUnits)
{
    // A track width of 8 scales by 80 / 100 to 6.4 pixels, so the band around radius 36 runs from
    // 32.8 to 39.2.
    const auto image = paintKnob (ringRecord (8), 0.0f);
    EXPECT_TRUE (near (onRing (image, 0.0f, 36.0f), blue));
    EXPECT_TRUE (near (onRing (image, 0.0f, 38.4f), blue, 60)) << "3.2 units out is the track's edge";
    EXPECT_EQ (onRing (image, 0.0f, 40.5f).getAlpha(), 0) << "6.4 wide, not 8";
    EXPECT_EQ (onRing (image, 0.0f, 31.5f).getAlpha(), 0);
    EXPECT_EQ (onRing (image, 180.0f, 36.0f).getAlpha(), 0) << "the track leaves the bottom open";
}

TEST (KnobFace, RingOpacityFadesTheWholeKnobAsOneLayer)
{
    auto record = ringRecord (8, ", \"ringOpacity\": 0.4");
    record.getDynamicObject()->setProperty (
        "body", juce::JSON::parse ("{\"background\": " + ink (red) + ", \"radius\": 0}"));
    // The body now covers the whole ring, so the top pixel holds both track and body while the
    // centre holds the body alone. Fading them together gives 0.4 * 255 = 102 at both. Fading each
    // by itself would leave 1 - 0.6 * 0.6 = 0.64 at the top, about 163.
    record.getDynamicObject()->setProperty ("knobBounds", juce::JSON::parse ("[0, 0, 80, 80]"));
    const auto image = paintKnob (record, 0.0f);
    EXPECT_NEAR (onRing (image, 0.0f).getAlpha(), 102, 3) << "body over track is no darker";
    EXPECT_NEAR (image.getPixelAt (40, 40).getAlpha(), 102, 3);
}

TEST (KnobLook, MatchingStateReplacesTheRecord)
{
    ThemeGuard guard;
    for (auto theme : allThemes)
    {
        tokens::setTheme (theme);
        KnobLook look;
        look.sceneFn = syntheticScene;
        look.index = 1;
        EXPECT_EQ (readRect (look.currentRecord()["ringBounds"]), juce::Rectangle<float> (350, 40, 40, 40))
            << "no value source, no states";
        // The same look is kept while its value source is swapped, so currentRecord has to test
        // the states afresh on each call. Only a division of 3 matches; 2 must bring back the base
        // record.
        look.valueSource = valuesOf ({ { "division", 3 } });
        EXPECT_EQ (readRect (look.currentRecord()["ringBounds"]), juce::Rectangle<float> (340, 30, 60, 60));
        look.valueSource = valuesOf ({ { "division", 2 } });
        EXPECT_EQ (readRect (look.currentRecord()["ringBounds"]), juce::Rectangle<float> (350, 40, 40, 40));
        look.overlay = true;
        look.index = 0;
        EXPECT_EQ (readRect (look.currentRecord()["ringBounds"]), juce::Rectangle<float> (120, 120, 40, 40));
    }
}

class TestProcessor : public corvane::testing::PlainProcessor
{
public:
    TestProcessor()
        : tree (*this, &undo, "PARAMETERS",
                { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("level", 1), "Output level",
                                                               juce::NormalisableRange<float> (0.0f, 10.0f),
                                                               2.5f) })
    {
    }
    // Declared before the tree, which holds a pointer to it: members are destroyed in reverse
    // order, so the undo manager outlives the tree.
    juce::UndoManager undo;
    juce::AudioProcessorValueTreeState tree;
};

TEST (Knob, BindsItsParameterAndPlacesTheSliderOnTheBody)
{
    TestProcessor processor;
    const auto record = at (themeOf (syntheticScene().root)["knobs"], 0);
    Knob knob (syntheticScene, processor.tree, record, {}, false, 0, {});
    knob.setBounds (300, 40, 40, 40);
    EXPECT_EQ (knob.parameterId, "level");
    EXPECT_EQ (knob.getComponentID(), "qguitar.parameter.level");
    EXPECT_EQ (knob.slider.getComponentID(), "qguitar.parameter.level.control");
    EXPECT_EQ (knob.slider.getTooltip(), "Output level");
    // The slider covers only the 20 by 20 body in the middle of the 40 by 40 knob, from 10 to 30
    // on both axes. The pixel probed at (20, 2) further down is therefore ring drawn by the knob
    // itself.
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (10, 10, 20, 20));
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 2.5);
    // The synchronous notification writes the parameter before the call returns, so it can be read
    // on the next line.
    knob.slider.setValue (7.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.tree.getRawParameterValue ("level")->load(), 7.5f);
    EXPECT_DOUBLE_EQ (knob.slider.getDoubleClickReturnValue(), 2.5);

    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    knob.paintEntireComponent (g, false);
    EXPECT_GT (image.getPixelAt (20, 2).getAlpha(), 0) << "the ring is drawn outside the slider's bounds";
}

// Uses the second knob record, which finds no parameter in this tree. Construction must succeed
// and leave both pointers null, so code that uses the parameter or the attachment has to check
// them first.
TEST (Knob, MissingParameterStillDraws)
{
    TestProcessor processor;
    Knob knob (syntheticScene, processor.tree, at (themeOf (syntheticScene().root)["knobs"], 1), {}, false, 1,
               {});
    EXPECT_EQ (knob.look.parameter, nullptr);
    EXPECT_EQ (knob.attachment, nullptr);
}

TEST (Knob, AValueFilterMovesTheSliderWithoutNotifying)
{
    TestProcessor processor;
    Knob knob (syntheticScene, processor.tree, at (themeOf (syntheticScene().root)["knobs"], 0), {}, false, 0,
               {});
    ASSERT_NE (knob.attachment, nullptr);
    // The value takes two steps: the slider announces 7.25 as set, then the filter rounds it to 7
    // and moves the slider there silently. The parameter receives 7, so a listener on the slider
    // can hear a value that is not the final one.
    knob.attachment->setSnapFunction ([] (double value) { return std::round (value); });
    struct Heard : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider* slider) override { values.push_back (slider->getValue()); }
        std::vector<double> values;
    } heard;
    knob.slider.addListener (&heard);
    knob.slider.setValue (7.25, juce::sendNotificationSync);
    // The listener is a local declared after the knob and so is destroyed before it; it is taken
    // off while both still exist.
    knob.slider.removeListener (&heard);
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 7.0);
    EXPECT_EQ (heard.values, std::vector<double> { 7.25 }) << "the filtered value is not announced";
    EXPECT_FLOAT_EQ (processor.tree.getRawParameterValue ("level")->load(), 7.0f);
}

TEST (Knob, ADragIsOneGestureWithOneStartAndOneEnd)
{
    TestProcessor processor;
    Knob knob (syntheticScene, processor.tree, at (themeOf (syntheticScene().root)["knobs"], 0), {}, false, 0,
               {});
    // Sizes the slider to 20 by 20, which puts the press at (10, 10) in its middle. The last move,
    // to y -20, is above the slider and must still belong to the same drag.
    knob.setBounds (300, 40, 40, 40);
    int starts = 0, ends = 0;
    knob.slider.onDragStart = [&] { ++starts; };
    knob.slider.onDragEnd = [&] { ++ends; };
    // Gestures are counted at the slider and again at the parameter, because a host sees only the
    // latter.
    kit::testing::ParameterWatch watch (*processor.tree.getParameter ("level"));

    kit::testing::drag (knob.slider, { 10.0f, 10.0f },
                        { { 10.0f, 6.0f }, { 10.0f, 0.0f }, { 10.0f, -20.0f } });
    EXPECT_EQ (starts, 1);
    EXPECT_EQ (ends, 1);
    EXPECT_EQ (watch.begins, 1);
    EXPECT_EQ (watch.ends, 1);
    // Three moves are sent but not each has to yield a new value.
    EXPECT_GE (watch.values.size(), 2u);
    EXPECT_GT (processor.tree.getRawParameterValue ("level")->load(), 2.5f) << "dragging up raises the value";
}

juce::MouseEvent releaseAt (juce::Component& target, juce::Point<float> where)
{
    // A single click without a drag, with press and release at the same point, in the target's own
    // coordinates. The zeros are pressure, orientation, rotation and tilt. No press is delivered,
    // as Target acts on the release alone.
    return { juce::Desktop::getInstance().getMainMouseSource(),
             where,
             {},
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &target,
             &target,
             juce::Time::getCurrentTime(),
             where,
             juce::Time::getCurrentTime(),
             1,
             false };
}

struct TargetFixture : ::testing::Test
{
    TargetFixture()
    {
        // The disabled target gets an action too, so an unchanged count shows that its state held
        // the action back, not that there was none to run.
        for (auto* target : { &enabled, &disabled })
            target->action = [this] { ++runs; };
    }

    // Must stay above the two targets, whose initialisers read it; members are built in the order
    // they are declared.
    const juce::var targets = themeOf (syntheticScene().root)["targets"];
    Target enabled { syntheticScene, at (targets, 0), {} };
    Target disabled { syntheticScene, at (targets, 1), {} };
    int runs = 0;
};

TEST_F (TargetFixture, ConstructionFollowsTheRecord)
{
    EXPECT_EQ (enabled.getBounds(), juce::Rectangle<int> (10, 56, 40, 12));
    EXPECT_EQ (enabled.getTooltip(), "Amp");
    EXPECT_EQ (enabled.getName(), "Amp");
    EXPECT_TRUE (enabled.getWantsKeyboardFocus());
    EXPECT_EQ (disabled.getTooltip(), "Not connected yet");
    EXPECT_FALSE (disabled.getWantsKeyboardFocus());
    EXPECT_FALSE (disabled.isEnabled());
    // The origin is subtracted from the record's position: (10 - 10, 56 - 50) is (0, 6).
    Target shifted (syntheticScene, at (targets, 0), { 10.0f, 50.0f });
    EXPECT_EQ (shifted.getPosition(), juce::Point<int> (0, 6));
}

TEST_F (TargetFixture, KeysRunTheActionOnlyWithoutModifiers)
{
    struct Case
    {
        juce::KeyPress key;
        bool consumed;
    };
    const Case cases[] {
        { juce::KeyPress (juce::KeyPress::spaceKey), true },
        { juce::KeyPress (juce::KeyPress::returnKey), true },
        { juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::altModifier, 0), false },
        { juce::KeyPress ('a'), false },
    };
    for (const auto& c : cases)
    {
        runs = 0;
        EXPECT_EQ (enabled.keyPressed (c.key), c.consumed) << c.key.getTextDescription();
        EXPECT_EQ (runs, c.consumed ? 1 : 0) << c.key.getTextDescription();
        // The disabled target shares the counter, so the second check below catches a run that its
        // false result would not reveal.
        EXPECT_FALSE (disabled.keyPressed (c.key));
        EXPECT_EQ (runs, c.consumed ? 1 : 0);
    }

    Target silent (syntheticScene, at (targets, 0), {});
    EXPECT_TRUE (silent.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey))) << "no action still consumes";
}

TEST_F (TargetFixture, ReleaseRunsOnlyInsideAnEnabledTarget)
{
    enabled.mouseUp (releaseAt (enabled, { 5, 5 }));
    EXPECT_EQ (runs, 1);
    // The target is 40 wide, so x 45 lies 5 beyond its right edge.
    enabled.mouseUp (releaseAt (enabled, { 45, 5 }));
    EXPECT_EQ (runs, 1) << "a release outside does nothing";
    disabled.mouseUp (releaseAt (disabled, { 5, 5 }));
    EXPECT_EQ (runs, 1);
}

TEST_F (TargetFixture, AccessibilityPressRunsTheAction)
{
    const auto handler = enabled.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (runs, 1);
    // The press action exists on a disabled target as well; it is run() that stops it.
    disabled.createAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (runs, 1);
}

TEST_F (TargetFixture, FocusRingOnlyAfterTab)
{
    ThemeGuard guard;
    tokens::setTheme (1);
    juce::Image image (juce::Image::ARGB, 40, 12, true);
    {
        juce::Graphics g (image);
        // The flag is set by hand on a target that is in no window and so cannot hold the focus:
        // paint has to test both. The calls after it check how each cause of a focus change sets
        // the flag.
        enabled.focusVisible = true;
        enabled.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (2, 6).getAlpha(), 0) << "no ring without the keyboard focus";

    enabled.focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_FALSE (enabled.focusVisible);
    enabled.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_TRUE (enabled.focusVisible);
    enabled.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (enabled.focusVisible);
}

TEST_F (TargetFixture, AFocusGainedOtherThanByTabShowsNoRingAndTabDoes)
{
    ThemeGuard guard;
    tokens::setTheme (1);
    juce::Component window;
    // The negative origin moves this target right, to x 10 + 50 = 60, so it sits beside the first
    // one, inside the window and after it in focus order.
    Target other (syntheticScene, at (targets, 0), { -50.0f, 0.0f });
    window.setBounds (0, 0, 120, 80);
    window.addAndMakeVisible (enabled);
    window.addAndMakeVisible (other);
    // A component can take the keyboard focus only while it is showing in a desktop window.
    window.addToDesktop (0);
    window.setVisible (true);
    const auto ringShows = [this]
    {
        const auto image = enabled.createComponentSnapshot (enabled.getLocalBounds());
        // The ring's left edge covers x 0 to 2 and row 6 is halfway down the 12 high target, so
        // this pixel is solid ring, clear of the rounded corners.
        return near (image.getPixelAt (1, 6), Scene::themeRole (syntheticScene().root, "--value-arc"), 40);
    };

    // Focus handed over directly, as by a click; the click's own cause is the test above.
    ASSERT_TRUE (corvane::testing::giveKeyboardFocus (enabled));
    EXPECT_FALSE (ringShows()) << "focus given directly";
    ASSERT_TRUE (corvane::testing::giveKeyboardFocus (other));
    // Passing false moves backwards, from the second target to the first, and reports the Tab key
    // as the cause, which is what makes the ring appear.
    other.moveKeyboardFocusToSibling (false);
    ASSERT_TRUE (enabled.hasKeyboardFocus (false));
    EXPECT_TRUE (ringShows()) << "Tab";
    ASSERT_TRUE (corvane::testing::giveKeyboardFocus (other));
    EXPECT_FALSE (ringShows()) << "the focus went";
    window.removeFromDesktop();
}

TEST (Canvas, PaintsThroughItsPainterOnly)
{
    Canvas canvas;
    canvas.setBounds (0, 0, 4, 4);
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    // With no painter set, paint must return quietly and leave the image transparent.
    canvas.paint (g);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
    canvas.painter = [] (juce::Graphics& target) { target.fillAll (juce::Colours::white); };
    canvas.paint (g);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 255);
}

TEST (Canvas, TheValueFunctionAnswersWhenConditions)
{
    const auto item = juce::JSON::parse (R"({"when": {"param": "mode", "values": [1, 2]}})");
    Canvas canvas;
    // The reading of 0 is not among the listed values 1 and 2, so the condition fails. An item
    // without "when" has no condition and holds.
    EXPECT_FALSE (canvas.holds (item)) << "without a value function every value reads 0";
    EXPECT_TRUE (canvas.holds (juce::JSON::parse ("{}")));
    canvas.values = valuesOf ({ { "mode", 2 } });
    EXPECT_TRUE (canvas.holds (item));
    EXPECT_EQ (canvas.valueOf ("mode"), 2);
    canvas.values = valuesOf ({ { "mode", 3 } });
    EXPECT_FALSE (canvas.holds (item));
}
} // namespace
} // namespace corvane::drawing
