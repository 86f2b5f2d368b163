/*
 * Drives the filter's editor together with a real processor, checking painted pixels, click
 * targets, sliders, typed values and repaint areas. The fixture sets parameters through the host's
 * route, and tests call tick by hand where they need the editor to catch up, so they do not wait
 * on the timer. Pixel positions are written in face coordinates and converted through the canvas's
 * transform.
 */
#include "effects/filter/editor/FilterEditor.h"

#include "effects/face/FaceValue.h"
#include "effects/filter/display/FilterPainting.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvane::filter
{
namespace
{
/** The real processor with its editor at the default size. */
struct Fixture
{
    // Declared before the editor, which keeps a reference to it and so must go first.
    Processor processor;
    std::unique_ptr<Editor> editor;

    Fixture()
    {
        processor.prepareToPlay (48000.0, 512);
        // The cast gives null if the processor makes another kind of editor, and the next line
        // needs a valid one.
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (Editor::defaultWidth, Editor::defaultHeight);
    }
    ~Fixture() { editor.reset(); }

    // Returns the plain value, such as a choice's index or a percentage, not the normalised one.
    float value (const juce::String& id) const
    {
        return processor.parameterState().getRawParameterValue (id)->load();
    }

    // The host's setter expects 0 to 1, so the plain value is converted first. This changes the
    // parameter only; the editor notices at its next tick.
    void set (const juce::String& id, float plain)
    {
        auto* p = processor.parameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    void click (const juce::String& label)
    {
        auto* target = editor->findTarget (label);
        // A failed ASSERT leaves only this helper, so the calling test carries on and the label in
        // the message tells which click was missing.
        ASSERT_NE (target, nullptr) << label;
        // What a click runs, without waiting for the button's posted click.
        if (target->onClick)
            target->onClick();
    }

    // At the default size the scale is 1050 / 1536 = 0.68359375, so face point (10, 500) becomes
    // pixel (7, 342).
    juce::Point<int> at (float x, float y) const
    {
        return juce::Point<float> (x, y).transformedBy (editor->face().getTransform()).roundToInt();
    }
};

TEST (FilterFace, ThemesPaintTheirOwnFaceGraphMeterAndSlider)
{
    Fixture f;
    // Keeps the depth slider's thumb at the low end, away from the point sampled on its groove
    // near the right.
    f.set ("depth", 0.0f);
    f.processor.outputPeak.store (1.0); // a full output meter beside an empty input one
    // One tick takes the stored peak over into the editor's meter, which is what the painting
    // reads.
    f.editor->tick();
    const struct
    {
        tokens::Theme theme;
        juce::Colour face, inset, groove, accent;
    } cases[] = { { 1, { 24, 31, 38 }, { 28, 36, 44 }, { 21, 31, 39 }, { 71, 219, 203 } },
                  { 0, { 236, 231, 223 }, { 230, 224, 215 }, { 227, 222, 217 }, { 50, 156, 139 } },
                  { 2, { 30, 38, 40 }, { 34, 43, 45 }, { 48, 59, 59 }, { 161, 213, 200 } } };
    const juce::File artifacts (CORVANE_FILTER_ARTIFACTS);
    artifacts.createDirectory();
    for (const auto& c : cases)
    {
        const auto image = testing::paintInTheme (*f.editor, c.theme);
        testing::writePng (image, artifacts.getChildFile ("face-" + juce::String (c.theme) + ".png"));
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
        ASSERT_EQ (image.getWidth(), 1050);
        ASSERT_EQ (image.getHeight(), 700);
        SCOPED_TRACE (c.theme);
        // The two meters are sampled at the same height: the empty input at x 1302 must show the
        // inset colour, the full output at x 1382 the accent.
        const auto face = f.at (10.0f, 500.0f), meter = f.at (1302.0f, 720.0f),
                   slider = f.at (1470.0f, 475.0f);
        // The graph point works out at (1046, 198), a spot where the background shows and not the
        // curve.
        const auto graph = f.at (360.0f + 1.4f * 490.0f, 170.0f + 1.4f * 20.0f),
                   full = f.at (1382.0f, 720.0f);
        EXPECT_TRUE (testing::pixelMatches (image, full.x, full.y, c.accent, 3))
            << image.getPixelAt (full.x, full.y).toDisplayString (true);
        EXPECT_TRUE (testing::pixelMatches (image, face.x, face.y, c.face, 3));
        EXPECT_TRUE (testing::pixelMatches (image, meter.x, meter.y, c.inset, 3))
            << image.getPixelAt (meter.x, meter.y).toDisplayString (true);
        EXPECT_TRUE (testing::pixelMatches (image, slider.x, slider.y, c.groove, 3))
            << image.getPixelAt (slider.x, slider.y).toDisplayString (true);
        EXPECT_TRUE (testing::pixelMatches (image, graph.x, graph.y, c.inset, 3))
            << image.getPixelAt (graph.x, graph.y).toDisplayString (true);
    }
}

// Samples one button that should be lit and one that should not for each choice, in a single
// theme. The fixture is shared, so the second modulation case starts from LFO and also shows that
// the selection moves on.
TEST (FilterFace, TheSelectedButtonsFollowTypeModulationAndRouting)
{
    Fixture f;
    const juce::Colour on (71, 219, 203), off (44, 55, 65);
    const struct
    {
        const char* id;
        float value;
        juce::Point<float> selected, released;
    } cases[] = {
        { "type", 3.0f, { 50.0f, 340.0f }, { 50.0f, 178.0f } },           // Notch, Low Pass
        { "modulation", 1.0f, { 1488.0f, 196.0f }, { 1186.0f, 196.0f } }, // LFO, Off
        { "modulation", 3.0f, { 1488.0f, 260.0f }, { 1186.0f, 196.0f } }, // Follow, Off
        { "routing", 1.0f, { 290.0f, 806.0f }, { 46.0f, 806.0f } },       // Parallel, Main
    };
    for (const auto& c : cases)
    {
        f.set (c.id, c.value);
        const auto image = testing::paintInTheme (*f.editor, 1);
        const auto selected = f.at (c.selected.x, c.selected.y), released = f.at (c.released.x, c.released.y);
        SCOPED_TRACE (::testing::Message() << c.id << " " << c.value);
        EXPECT_TRUE (testing::pixelMatches (image, selected.x, selected.y, on, 3))
            << image.getPixelAt (selected.x, selected.y).toDisplayString (true);
        EXPECT_TRUE (testing::pixelMatches (image, released.x, released.y, off, 3))
            << image.getPixelAt (released.x, released.y).toDisplayString (true);
    }
}

TEST (FilterFace, TheSizeHoldsAtTheMinimumAndScalesAtTheDefault)
{
    Fixture f;
    // This is 1050 / 1536, and 700 / 1024 gives the same, so the default size fits the face
    // without a border.
    EXPECT_FLOAT_EQ (f.editor->faceScale(), 0.68359375f);
    // A host's resize goes through the editor's constrainer.
    auto* constrainer = f.editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // Asks for less than the minimum in both directions, as if the bottom right corner were
    // dragged. Calling setSize directly would bypass the limits.
    constrainer->setBoundsForComponent (f.editor.get(), { 0, 0, 500, 300 }, false, false, true, true);
    EXPECT_EQ (f.editor->getWidth(), Editor::minimumWidth);
    EXPECT_EQ (f.editor->getHeight(), Editor::minimumHeight);
}

// Walks through the switch and the four sources. Depth follows any active source, rate only LFO
// and Env, and mix stays enabled throughout.
TEST (FilterFace, ModulationStatesEnableDepthAndRate)
{
    Fixture f;
    const struct
    {
        float enabled, source;
        bool depth, rate;
    } cases[] = { { 0.0f, 1.0f, false, false },
                  { 1.0f, 0.0f, false, false },
                  { 1.0f, 1.0f, true, true },
                  { 1.0f, 2.0f, true, true },
                  { 1.0f, 3.0f, true, false } };
    for (const auto& c : cases)
    {
        f.set ("modEnabled", c.enabled);
        f.set ("modulation", c.source);
        // Only a tick updates the enabled states, so without it the expectations would see those
        // of the previous row.
        f.editor->tick();
        SCOPED_TRACE (::testing::Message() << c.enabled << " " << c.source);
        EXPECT_EQ (f.editor->slider (0).isEnabled(), c.depth);
        EXPECT_EQ (f.editor->rate().isEnabled(), c.rate);
        EXPECT_TRUE (f.editor->slider (1).isEnabled());
        EXPECT_EQ (f.value ("modulation"), c.source); // switching off holds the choice
    }
}

// Each row sets its own starting value, so the order of the rows does not matter. Rows with equal
// values check an end stop or a button without an action: resonance at 4.0 plus 0.035 is held at
// 4.0.
TEST (FilterFace, TargetsSetTheirParameters)
{
    Fixture f;
    const struct
    {
        const char* label;
        const char* id;
        float before, after;
    } cases[] = {
        { "Increase Slope", "slope", 1.0f, 1.0f },
        { "Decrease Slope", "slope", 1.0f, 0.0f },
        { "Slope", "slope", 0.0f, 1.0f },
        { "Slope", "slope", 1.0f, 0.0f },
        { "Notch", "type", 0.0f, 3.0f },
        { "Follow", "modulation", 0.0f, 3.0f },
        { "Modulation enabled", "modEnabled", 1.0f, 0.0f },
        { "Parallel routing", "routing", 0.0f, 1.0f },
        { "Main routing", "routing", 1.0f, 0.0f },
        { "Increase Resonance", "resonance", 4.0f, 4.0f },
        { "Pre FX routing", "routing", 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        f.set (c.id, c.before);
        f.click (c.label);
        // The tolerance allows for the rounding of a value that is stored normalised and converted
        // back.
        EXPECT_NEAR (f.value (c.id), c.after, 1.0e-4f) << c.label;
    }
    for (const char* label : { "Pre FX routing", "Post FX routing" })
    {
        auto* target = f.editor->findTarget (label);
        ASSERT_NE (target, nullptr);
        // The click above called any handler directly and would have bypassed the disabled state,
        // so that state is checked separately.
        EXPECT_FALSE (target->isEnabled());
        EXPECT_EQ (target->getTooltip(),
                   "This plugin has no drive or modulation stage to place the filter around");
    }
    auto* save = f.editor->findTarget ("Save preset");
    ASSERT_NE (save, nullptr);
    EXPECT_TRUE (save->isEnabled());
}

TEST (FilterFace, DraggingTheMixSliderIsOneGesture)
{
    Fixture f;
    // At 100 the thumb is at the right end, where the press lands 10 pixels from the edge.
    f.set ("mix", 100.0f);
    auto& mix = f.editor->slider (1);
    EXPECT_EQ (mix.getComponentID(), "filter.parameter.mix.control");
    EXPECT_EQ (mix.getHeight(), 38);
    testing::ParameterGestures gestures (f.processor);
    // 19 is half of the slider's height of 38, so the press is on the centre line.
    const auto from = juce::Point<float> ((float) mix.getWidth() - 10.0f, 19.0f);
    const auto to = juce::Point<float> ((float) mix.getWidth() * 0.5f, 19.0f);
    testing::mouseDown (mix, from);
    testing::mouseDrag (mix, from, to);
    testing::mouseUp (mix, from, to);
    // The parameter need not have changed when the mouse calls return, so messages are run until
    // both the value and the end of the gesture have arrived.
    testing::runMessagesUntil ([&] { return f.value ("mix") < 90.0f && !gestures.ended.empty(); });
    // The wait's result is not looked at, so the value is checked again here.
    EXPECT_LT (f.value ("mix"), 90.0f);
    // A host records automation by gestures, so press, drag and release must open and close
    // exactly one.
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended.size(), 1u);
}

// The accepted range is 0.5 to 4: "9" ends at 4 and "0.2" at 0.5. Empty text and letters must
// leave 1.5 alone instead of being read as 0.
TEST (FilterFace, TypedResonanceClampsAndTextWithoutANumberKeepsIt)
{
    Fixture f;
    const struct
    {
        const char* text;
        float before, after;
    } cases[] = { { "9", 1.0f, 4.0f },
                  { "0.2", 1.0f, 0.5f },
                  { "", 1.5f, 1.5f },
                  { "abc", 1.5f, 1.5f },
                  { "2.25", 1.0f, 2.25f } };
    for (const auto& c : cases)
    {
        f.set ("resonance", c.before);
        f.editor->setResonanceFromText (c.text);
        EXPECT_NEAR (f.value ("resonance"), c.after, 1.0e-4f) << c.text;
    }
}

TEST (FilterFace, ResetThroughTheMoreOptionsTargetRestoresTheFirstPreset)
{
    Fixture f;
    // Moves three parameters off the values expected below, so a reset that did nothing would
    // fail.
    f.set ("cutoff", 500.0f);
    f.set ("routing", 1.0f);
    f.set ("bypass", 1.0f);
    auto* more = f.editor->findTarget ("More options");
    ASSERT_NE (more, nullptr);
    // The target carries its menu answer as a scriptable object, so the choice can be made without
    // opening a menu.
    auto choice = more->getProperties()["menuChoice"];
    ASSERT_NE (choice.getDynamicObject(), nullptr);
    // The argument list only points at this variable, so it has to live until the call returns.
    const juce::var argument (1);
    choice.getDynamicObject()->invokeMethod ("choose", juce::var::NativeFunctionArgs (choice, &argument, 1));
    EXPECT_NEAR (f.value ("cutoff"), 2400.0f, 0.01f);
    EXPECT_EQ (f.value ("routing"), 0.0f);
    EXPECT_EQ (f.value ("bypass"), 0.0f);
    EXPECT_EQ (f.editor->presetLibrary().currentName(), "Creative Filter");
}

TEST (FilterFace, RepaintsFollowParametersAndMeters)
{
    Fixture f;
    std::vector<juce::Rectangle<int>> areas;
    f.editor->repaintWatch = [&areas] (juce::Rectangle<int> area) { areas.push_back (area); };
    const juce::Rectangle<int> whole (0, 0, 1536, 1024);
    f.editor->tick();
    // The first tick paints the whole face even though no parameter was touched.
    ASSERT_EQ (areas, std::vector<juce::Rectangle<int>> { whole });

    areas.clear();
    // Six ticks include two on which the meters may repaint, so a needless meter repaint would be
    // caught as well.
    for (int i = 0; i < 6; ++i)
        f.editor->tick();
    EXPECT_TRUE (areas.empty()) << "an idle editor repaints nothing";

    f.set ("mix", 50.0f);
    f.editor->tick();
    EXPECT_EQ (areas, std::vector<juce::Rectangle<int>> { whole });

    areas.clear();
    // Taken from the face's layers just as the editor does it, so the test holds no copy of the
    // meters' position.
    const auto meters = meterArea (drawing::faceValue()["layers"]);
    ASSERT_FALSE (meters.isEmpty());
    // Eight ticks have passed, so these are 9 to 17 and only 9, 12 and 15 are multiples of three.
    // The peak rises on each tick by more than a quarter of a decibel, so each of those three
    // finds a change.
    for (int i = 0; i < 9; ++i)
    {
        f.processor.inputPeak.store (0.1 + 0.08 * i);
        f.editor->tick();
    }
    ASSERT_EQ (areas.size(), 3u) << "meters repaint at most every third tick";
    for (const auto& area : areas)
        EXPECT_EQ (area, meters);
}
} // namespace
} // namespace corvane::filter
