/*
 * Tests the face through the real processor and editor: they set parameters or click targets, then
 * check parameter values, component bounds, painted pixels or repainted areas. Fixture owns both
 * objects and offers the shared actions, which are pressing a target, choosing a menu item,
 * painting in a theme and feeding audio. The TremoloFace tests cover the scene, the layout and the
 * controls, and the TremoloDisplays tests cover what is painted and when. Tests that follow the
 * meters or repaints call tick() themselves, so they don't wait for the timer. Positions are
 * mostly in the face's 1396 by 840 design units, and Fixture::at turns them into pixels.
 */
#include "effects/tremolo/editor/TremoloEditor.h"

#include "effects/face/FaceValue.h"
#include "effects/tremolo/TremoloParameters.h"
#include "effects/tremolo/TremoloResources.h"
#include "effects/tremolo/display/DisplayGeometry.h"
#include "effects/tremolo/editor/TremoloPainter.h"
#include "effects/tremolo/steps/StepOperations.h"
#include "effects/tremolo/tests/TremoloTestValues.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/drawing/tests/SceneTexts.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::tremolo
{
namespace
{
// The number also ends up in the name of a saved image: dark in the wave view gives
// "face-wave-1.png".
constexpr corvane::tokens::Theme dorvik = 0, dark = 1, dorvikDark = 2;

using testvalues::plainValue;
using testvalues::setPlain;

/** The real processor with its editor at the default size, on the desktop like a host's window. */
struct Fixture
{
    // Declared before the editor, which holds a reference to it, so that it is destroyed after the
    // editor.
    Processor processor;
    std::unique_ptr<Editor> editor;

    Fixture()
    {
        // Audio is prepared before the editor exists, at the block size of 512 that process()
        // uses.
        processor.prepareToPlay (48000.0, 512);
        // createEditor hands ownership to the caller, so the unique_ptr is what deletes the
        // editor.
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (Editor::defaultWidth, Editor::defaultHeight);
    }
    ~Fixture() { editor.reset(); }

    /** Runs the target's click, as a press and release on it. */
    void press (const juce::String& label)
    {
        auto* target = editor->findTarget (label);
        // A failed ASSERT leaves this helper, not the test that called it. The failure is recorded
        // and the test runs on.
        ASSERT_NE (target, nullptr) << label;
        testing::click (*target, target->getLocalBounds().getCentre().toFloat());
    }

    /** Chooses a menu item through the target's "menuChoice" object, as the pop-up would. */
    void choose (const juce::String& label, int item)
    {
        auto* target = editor->findTarget (label);
        ASSERT_NE (target, nullptr) << label;
        auto choice = target->getProperties()["menuChoice"];
        ASSERT_TRUE (choice.getDynamicObject() != nullptr) << label;
        // The argument needs a name because NativeFunctionArgs keeps a pointer to it and makes no
        // copy. The item is the menu's item ID, not its position.
        const juce::var argument (item);
        choice.getDynamicObject()->invokeMethod ("choose",
                                                 juce::var::NativeFunctionArgs (choice, &argument, 1));
    }

    /** The editor painted at its size in the theme. */
    juce::Image paint (corvane::tokens::Theme theme) { return testing::paintInTheme (*editor, theme); }

    /** A design point in editor pixels. */
    juce::Point<int> at (float x, float y) const
    {
        // At the default size the scale is about 0.752, so the design point (1396, 840) lands at
        // about (1050, 632).
        return juce::Point<float> (x, y).transformedBy (editor->face().getTransform()).roundToInt();
    }

    // Runs blocks of a constant level through both channels. At 48 kHz a block lasts about 10.7
    // ms.
    void process (float level, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            // processBlock works in place, so the buffer is filled again before each block.
            // Otherwise the second block would get the first one's output as its input.
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, 512);
            processor.processBlock (buffer, midi);
        }
    }
};

// Checks exact counts in the parsed scene, without an editor. Adding or removing a layer, text or
// target in one theme fails here until the numbers follow, which also keeps the themes alike.
TEST (TremoloFace, TheSceneHoldsTheFaceInEveryTheme)
{
    for (const auto* theme : { "dark", "dorvik", "dorvik-dark" })
    {
        SCOPED_TRACE (theme);
        const auto node = tremoloScene().root["themes"][theme];
        int surfaces = 0, vectors = 0, art = 0;
        for (const auto& layer : *node["layers"].getArray())
        {
            const auto kind = layer["kind"].toString();
            // The comparison adds 1 or 0. A layer of some other kind is not counted by any of the
            // three sums.
            surfaces += kind == "surface";
            vectors += kind == "vector";
            art += kind == "art";
        }
        EXPECT_EQ (surfaces, 53);
        EXPECT_EQ (vectors, 40);
        EXPECT_EQ (art, 1);
        EXPECT_EQ (node["texts"].size(), 61);
        EXPECT_EQ (node["targets"].size(), 25);
        EXPECT_EQ (node["regions"].size(), 4);
        EXPECT_EQ (node["displays"].size(), 6);
        EXPECT_EQ (node["roles"].getDynamicObject()->getProperties().size(), 35);
        // The order matters: entry i is compared with knob i of the scene, by id and by ring
        // position.
        const std::pair<const char*, juce::Rectangle<float>> knobs[] = {
            { "rate", { 32, 658.5f, 104, 104 } },    { "depth", { 157.5f, 658.5f, 104, 104 } },
            { "smooth", { 285, 658.5f, 104, 104 } }, { "phase", { 411.5f, 658.5f, 104, 104 } },
            { "width", { 545, 658.5f, 104, 104 } },  { "bias", { 680.5f, 658.5f, 104, 104 } },
            { "mix", { 813.5f, 658.5f, 104, 104 } }, { "output", { 1263, 670, 104, 104 } },
        };
        ASSERT_EQ (node["knobs"].size(), 8);
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ (node["knobs"][i]["id"].toString(),
                       "tremolo.parameter." + juce::String (knobs[i].first) + ".control");
            EXPECT_EQ (drawing::readRect (node["knobs"][i]["ringBounds"]), knobs[i].second);
        }
    }
}

TEST (TremoloFace, TheHeaderShowsTheTitleInEveryTheme)
{
    // Static texts of the face, which the editor draws from its cached backdrop.
    EXPECT_EQ (drawing::testing::sceneTextsNotShown (tremoloScene(), { "Tremolo" }), "");
}

TEST (TremoloFace, TheEditorBuildsItsControlsFromTheScene)
{
    Fixture f;
    auto& face = f.editor->face();
    EXPECT_EQ (face.getComponentID(), "tremolo.face");
    EXPECT_EQ (face.getBounds(), juce::Rectangle<int> (0, 0, 1396, 840));
    int knobs = 0, targets = 0;
    for (auto* child : face.getChildren())
    {
        knobs += dynamic_cast<drawing::Knob*> (child) != nullptr;
        targets += dynamic_cast<drawing::Target*> (child) != nullptr;
    }
    EXPECT_EQ (knobs, 8);
    // 25 targets come from the scene, the number the scene test expects, and three more sit on the
    // face beside them.
    EXPECT_EQ (targets, 25 + 3);
    for (const auto* region : { "tremolo.region.header", "tremolo.region.display", "tremolo.region.knobs",
                                "tremolo.region.rhythm-output" })
        EXPECT_NE (face.findChildWithID (region), nullptr) << region;
    // These bounds are in design units, because the face keeps its full size and is scaled by a
    // transform. The step editor has the size of the painted well, 1272 by 238, so clicks and bars
    // line up.
    EXPECT_EQ (f.editor->steps().getBounds(), juce::Rectangle<int> (82, 238, 1272, 238));
    EXPECT_EQ (f.editor->swingSlider().getComponentID(), "tremolo.parameter.swing.control");
    EXPECT_EQ (f.editor->swingSlider().getBounds(), juce::Rectangle<int> (1146, 538, 126, 30));
    EXPECT_EQ (f.editor->tempoArea(), juce::Rectangle<float> (968, 700, 78, 40));
    EXPECT_EQ (f.editor->findTarget ("Choose preset")->getTooltip(), "Choose preset");
    EXPECT_TRUE (f.editor->findTarget ("Save preset")->getProperties().contains ("saveName"));
    // Labels count from one and ids from zero, so "Pattern 2" is option 1.
    EXPECT_EQ (f.editor->findTarget ("Pattern 2")->getComponentID(), "tremolo.parameter.pattern.option.1");
}

TEST (TremoloFace, TheModuleAnswersItsResourceNamesAndNoOthers)
{
    for (const auto* name : { "scene_json", "displays_json", "presets_json", "logodark_svg", "logolight_svg",
                              "markdark_svg", "marklight_svg" })
    {
        int size = 0;
        EXPECT_NE (findResource (name, size), nullptr) << name;
        EXPECT_GT (size, 0) << name;
    }
    // Starts at a value other than 0, which shows that an unknown name really sets the size to 0
    // and doesn't just leave it alone.
    int size = 7;
    EXPECT_EQ (findResource ("scene", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (TremoloFace, ConditionsNameTheSwitchedParametersAndNeverTheSnapshot)
{
    Fixture f;
    auto names = f.editor->conditionNames();
    // Sorted, so the test doesn't depend on the order in which the scene names its conditions. The
    // match is exact, so an extra name fails it as well as a missing one.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "division,mode,run,shape,sync,view");
}

TEST (TremoloFace, TheFaceScalesToTheEditorAndStaysCentred)
{
    Fixture f;
    const struct
    {
        int width, height;
        float scale;
    } cases[] = { { 1050, 632, 1050.0f / 1396.0f }, { 700, 421, 421.0f / 840.0f } };
    for (const auto& c : cases)
    {
        f.editor->setSize (c.width, c.height);
        EXPECT_NEAR (f.editor->faceScale(), c.scale, 1.0e-5f);
        const auto origin = f.at (0, 0), end = f.at (1396, 840);
        // Equal margins on opposite sides mean that the face is centred. One pixel of difference
        // is allowed because both corners are rounded.
        EXPECT_LE (std::abs (origin.x - (c.width - end.x)), 1);
        EXPECT_LE (std::abs (origin.y - (c.height - end.y)), 1);
    }
}

TEST (TremoloFace, PatternDotThreeMakesStepEditsActOnTheThirdPattern)
{
    Fixture f;
    // The step editor takes clicks in the pattern view alone, so the view is set before the click.
    setPlain (f.processor, ids::view, 1.0f);
    f.press ("Pattern 3");
    EXPECT_EQ (plainValue (f.processor, ids::pattern), 2.0f);
    auto& steps = f.editor->steps();
    // 1.5 pitches is inside the second step, index 1, and y 20 is the top of the track, which
    // stands for the value 1.
    testing::click (steps, { 1.5f * StepEditor::stepPitch, 20.0f });
    EXPECT_FLOAT_EQ (plainValue (f.processor, stepId (2, 1)), 1.0f);
    // The same step of the first pattern keeps 0.5, so the edit went to the selected pattern
    // alone.
    EXPECT_FLOAT_EQ (plainValue (f.processor, stepId (0, 1)), 0.5f);
    // Shifting left moves the 1 from step 1 to step 0 of the same pattern.
    f.choose ("Edit steps", shiftLeft);
    EXPECT_FLOAT_EQ (plainValue (f.processor, stepId (2, 0)), 1.0f);
}

TEST (TremoloFace, InWaveAndStereoViewClicksOnTheWellPassToTheCanvas)
{
    Fixture f;
    for (const float view : { 0.0f, 2.0f })
    {
        setPlain (f.processor, ids::view, view);
        // The point (200, 300) is inside the step editor's bounds. Getting the face itself back
        // means that the step editor lets the click through.
        EXPECT_EQ (f.editor->face().getComponentAt (200, 300), &f.editor->face()) << view;
    }
    setPlain (f.processor, ids::view, 1.0f);
    EXPECT_EQ (f.editor->face().getComponentAt (200, 300), &f.editor->steps());
}

TEST (TremoloFace, ButtonsAndSwitchesSetTheirParametersInOneGestureEach)
{
    Fixture f;
    // The cases run in order on one fixture. "Play" stands twice because it toggles: the first
    // press stops the run and the second starts it again.
    const struct
    {
        const char* label;
        const char* id;
        float expected;
    } cases[] = { { "Random", ids::shape, 4.0f }, { "Sine", ids::shape, 0.0f },
                  { "Stereo", ids::view, 2.0f },  { "Ping Pong", ids::mode, 2.0f },
                  { "Play", ids::run, 0.0f },     { "Play", ids::run, 1.0f },
                  { "Sync", ids::sync, 1.0f } };
    for (const auto& c : cases)
    {
        // A new recorder for each case starts its count at zero. One begin with a matching end
        // also shows that the press wrote no second parameter.
        testing::ParameterGestures gestures (f.processor);
        f.press (c.label);
        EXPECT_EQ (plainValue (f.processor, c.id), c.expected) << c.label;
        EXPECT_EQ (gestures.begun.size(), 1u) << c.label;
        EXPECT_EQ (gestures.ended, gestures.begun) << c.label;
    }
    // Menu items count from one, because JUCE keeps the ID 0 for a menu closed without a choice.
    // Item 5 therefore sets the division with index 4.
    f.choose ("Step division", 5);
    EXPECT_EQ (plainValue (f.processor, ids::division), 4.0f);
    const auto menu = f.editor->divisionMenu();
    juce::PopupMenu::MenuItemIterator items (menu.menu);
    int ticked = 0;
    while (items.next())
        ticked += items.getItem().isTicked ? items.getItem().itemID : 0;
    EXPECT_EQ (ticked, 5);
}

TEST (TremoloFace, OperationsTouchOnlyTheStepsTheyChange)
{
    Fixture f;
    setPlain (f.processor, stepId (0, 0), 0.1f);
    setPlain (f.processor, stepId (0, 1), 0.2f);
    // Created after the two values are set, so their changes are not in the count.
    testing::ParameterGestures gestures (f.processor);
    f.choose ("Edit steps", repeatFirstHalf);
    EXPECT_FLOAT_EQ (plainValue (f.processor, stepId (0, 8)), 0.1f);
    EXPECT_FLOAT_EQ (plainValue (f.processor, stepId (0, 9)), 0.2f);
    // Eight steps are copied to the second half, but six of them already have the value they would
    // get. Steps 8 and 9 alone change, which makes two gestures.
    EXPECT_EQ (gestures.begun.size(), 2u);
    f.press ("Clear steps");
    EXPECT_FLOAT_EQ (plainValue (f.processor, stepId (0, 0)), 0.5f);
}

// Walks from A to B, back to A and to B again, with different values under each. Leaving a
// snapshot has to keep its live values, since nothing else in the test stores them.
TEST (TremoloFace, SnapshotsRestoreValuesStepsAndBypass)
{
    Fixture f;
    setPlain (f.processor, ids::depth, 30.0f);
    setPlain (f.processor, stepId (0, 3), 0.9f);
    f.press ("Snapshot B");
    EXPECT_EQ (f.editor->currentSnapshot(), 1);
    setPlain (f.processor, ids::depth, 80.0f);
    setPlain (f.processor, stepId (0, 3), 0.1f);
    f.press ("Snapshot B"); // the current one: stores nothing
    // Changed after the repeated press of B, so finding it at the end shows that B was stored on
    // leaving and not at that press.
    setPlain (f.processor, ids::bypass, 1.0f);
    f.press ("Snapshot A");
    EXPECT_FLOAT_EQ (plainValue (f.processor, ids::depth), 30.0f);
    EXPECT_FLOAT_EQ (plainValue (f.processor, stepId (0, 3)), 0.9f);
    EXPECT_EQ (plainValue (f.processor, ids::bypass), 0.0f);
    f.press ("Snapshot B");
    EXPECT_FLOAT_EQ (plainValue (f.processor, ids::depth), 80.0f);
    EXPECT_FLOAT_EQ (plainValue (f.processor, stepId (0, 3)), 0.1f);
    EXPECT_EQ (plainValue (f.processor, ids::bypass), 1.0f);
}

TEST (TremoloFace, MoreControlsTicksBypassWhileBypassedAndItemTenToggles)
{
    Fixture f;
    setPlain (f.processor, ids::bypass, 1.0f);
    // Built after bypass is set, because the tick being checked belongs to the state at the time
    // the menu is made.
    const auto menu = f.editor->moreControlsMenu();
    juce::PopupMenu::MenuItemIterator items (menu.menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Bypass");
    EXPECT_TRUE (items.getItem().isTicked);
    f.choose ("More controls", 10);
    EXPECT_EQ (plainValue (f.processor, ids::bypass), 0.0f);
    f.choose ("More controls", 10);
    EXPECT_EQ (plainValue (f.processor, ids::bypass), 1.0f);
}

TEST (TremoloFace, AKnobDragIsOneGesture)
{
    Fixture f;
    testing::ParameterGestures gestures (f.processor);
    drawing::Knob* rate = nullptr;
    // Looks for the knob by its parameter among the face's children, since findTarget returns
    // click targets and a knob is not one.
    for (auto* child : f.editor->face().getChildren())
        if (auto* knob = dynamic_cast<drawing::Knob*> (child);
            knob != nullptr && knob->parameterId == ids::rate)
            rate = knob;
    ASSERT_NE (rate, nullptr);
    // The middle of a knob's 104 by 104 ring.
    const juce::Point<float> from { 52.0f, 52.0f };
    testing::mouseDown (rate->slider, from);
    // Five moves of 8 units upwards, ending at the 40 where the button is released. However many
    // moves there are, the host must see one begin and one end.
    for (int i = 1; i <= 5; ++i)
        testing::mouseDrag (rate->slider, from, from.translated (0.0f, -8.0f * (float) i));
    testing::mouseUp (rate->slider, from, from.translated (0.0f, -40.0f));
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended, gestures.begun);
}

/** Keeps a painted face beside the build for a look by eye. */
void save (const juce::Image& image, const juce::String& view, corvane::tokens::Theme theme)
{
    const juce::File artifacts (CORVANE_TREMOLO_ARTIFACTS);
    artifacts.createDirectory();
    testing::writePng (image, artifacts.getChildFile ("face-" + view + "-" + juce::String (theme) + ".png"));
    EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
}

/** What the displays draw, read back from the painted face in each theme. */
TEST (TremoloDisplays, TheWellMetersAndSwingShowTheirValuesInEveryTheme)
{
    for (const auto theme : { dark, dorvik, dorvikDark })
    {
        SCOPED_TRACE (theme);
        // A new fixture for each theme starts from default parameters, so that no value carries
        // over from the theme before.
        Fixture f;
        // Must come before faceValue() and displayBox(), whose colours and boxes depend on the
        // current theme.
        testing::ScopedTheme scoped (theme);
        const auto d = drawing::faceValue();
        auto colour = [&d] (const char* name)
        {
            const auto n = d[name];
            return corvane::testing::colourOfRgb (n);
        };
        const auto well = displayBox ("well_box");
        // Depth 0 in Wave view: a flat ink line on the middle, well colour above and below.
        setPlain (f.processor, ids::view, 0.0f);
        setPlain (f.processor, ids::depth, 0.0f);
        auto image = f.paint (theme);
        // Both probes avoid the grid's vertical lines, the nearest of which are at x 469.3 and
        // 621.9. The middle line is centred on y 123, and y 60 lies between two horizontal grid
        // lines.
        const auto middle = f.at (well.getX() + 600.0f, well.getY() + 123.0f);
        EXPECT_TRUE (testing::pixelMatches (image, middle.x, middle.y, colour ("ink"), 30));
        const auto above = f.at (well.getX() + 600.0f, well.getY() + 60.0f);
        EXPECT_TRUE (testing::pixelMatches (image, above.x, above.y, colour ("well"), 30));

        setPlain (f.processor, ids::depth, 100.0f);
        save (f.paint (theme), "wave", theme);

        // Pattern view: a step at 1 is a bar to the top of the track, one at 0 has none.
        setPlain (f.processor, ids::view, 1.0f);
        setPlain (f.processor, stepId (0, 4), 1.0f);
        setPlain (f.processor, stepId (0, 5), 0.0f);
        image = f.paint (theme);
        // 30 is below the ink cap of a full bar, which covers y 20 to 24, so the probe meets the
        // bar's own colour.
        const float high = well.getY() + 30.0f;
        const auto full = f.at (well.getX() + 4.0f * StepEditor::stepPitch + 46.0f, high);
        const auto empty = f.at (well.getX() + 5.0f * StepEditor::stepPitch + 46.0f, high);
        EXPECT_GT (image.getPixelAt (full.x, full.y).getBrightness(), 0.0f);
        EXPECT_TRUE (testing::pixelMatches (image, full.x, full.y, colour ("bar"), 40));
        EXPECT_FALSE (testing::pixelMatches (image, empty.x, empty.y, colour ("bar"), 40));

        // A meter at -60 dB is empty: its top cell shows the meter background.
        const auto meters = displayBox ("meters_box");
        // x + 15 is the middle of the left meter. The column spans y 2 to 92, so a fill would have
        // to pass about 91 % to reach this probe at y 10.
        const auto top = f.at (meters.getX() + 15.0f, meters.getY() + 10.0f);
        EXPECT_TRUE (testing::pixelMatches (image, top.x, top.y, colour ("well"), 30));

        // The playhead stands over the published step, above the well.
        f.process (0.5f, 7);
        image = f.paint (theme);
        // Read from the processor after the audio has run, so the test doesn't assume how far the
        // playhead got. Painting reads the same value, so no tick is needed here.
        const int step = playheadStep (f.processor.shown (Processor::currentStep));
        for (int k = 0; k < stepCount; ++k)
        {
            // 6 above the well the probe is inside the playhead's triangle, which spans 18 to 2
            // above it. Checking each step shows that the head stands over the right one and over
            // no other.
            const auto head =
                f.at (well.getX() + (float) k * StepEditor::stepPitch + 46.0f, well.getY() - 6.0f);
            EXPECT_EQ (testing::pixelMatches (image, head.x, head.y, colour ("bar"), 40), k == step) << k;
        }

        const auto thumb = drawing::readRect (d["swing"]["thumb"]);
        // The two dorvik themes have a thumb of 14 by 14, and the dark theme has one of 12 by 16.
        const bool dorvikThumb = theme != dark;
        EXPECT_EQ (thumb.getWidth(), dorvikThumb ? 14.0f : 12.0f);
        EXPECT_EQ (thumb.getHeight(), dorvikThumb ? 14.0f : 16.0f);
        save (image, "pattern", theme);
    }
}

TEST (TremoloDisplays, SilentMetersFallByTheTickFactor)
{
    Fixture f;
    f.process (0.5f, 1);
    f.editor->tick();
    const double start = f.editor->meter (0);
    // Without a clear starting level the fall could vanish in the tolerance and the test would
    // prove nothing.
    ASSERT_GT (start, 0.1);
    // One silent block is enough for all five ticks: the fall goes by ticks, not by audio. After
    // five ticks the meter is at 0.88^5, about 0.53 of its start.
    f.process (0.0f, 1);
    for (int i = 1; i <= 5; ++i)
    {
        f.editor->tick();
        EXPECT_NEAR (f.editor->meter (0), start * std::pow (0.88, i), 1.0e-9);
    }
}

TEST (TremoloDisplays, ARunningPatternInWaveViewRepaintsOnlyTheMetersBox)
{
    Fixture f;
    setPlain (f.processor, ids::view, 0.0f);
    setPlain (f.processor, ids::run, 1.0f);
    // A fast rate keeps the playhead moving during the test. The wave view doesn't draw the
    // playhead, so its movement must not cause a repaint.
    setPlain (f.processor, ids::rate, 20.0f);
    std::vector<juce::Rectangle<int>> areas;
    // Records each area that the editor repaints, in design units.
    f.editor->repaintWatch = [&areas] (juce::Rectangle<int> area) { areas.push_back (area); };
    f.editor->tick();
    ASSERT_EQ (areas.size(), 1u); // the first tick paints the whole face
    EXPECT_EQ (areas[0], juce::Rectangle<int> (0, 0, 1396, 840));
    areas.clear();
    // Each round feeds 4 * 512 samples, about 43 ms, so the 30 rounds cover about 1.3 seconds of
    // audio.
    for (int i = 0; i < 30; ++i)
    {
        f.process (0.5f, 4);
        f.editor->tick();
    }
    ASSERT_FALSE (areas.empty());
    for (const auto& area : areas)
        EXPECT_EQ (area, displayBox ("meters_box").expanded (4.0f).toNearestInt());

    // A parameter change repaints the whole face once.
    areas.clear();
    setPlain (f.processor, ids::depth, 20.0f);
    f.editor->tick();
    ASSERT_FALSE (areas.empty());
    // The first area alone is checked, because a repaint of the meters may follow it.
    EXPECT_EQ (areas[0], juce::Rectangle<int> (0, 0, 1396, 840));
}

TEST (TremoloDisplays, APresetNameChangeAloneRepaintsTheWholeFace)
{
    Fixture f;
    auto& library = f.editor->presetLibrary();
    ASSERT_TRUE (library.load (0));
    // Settles the repaint caused by loading the preset, so that the one recorded later can come
    // from the name alone.
    f.editor->tick();
    const auto before = drawing::collectChildValues (f.processor);
    const auto name = library.currentName();
    ASSERT_TRUE (library.select (1)); // the selection moves, the values stay
    ASSERT_NE (library.currentName(), name);
    // Makes sure of the premise: had a value moved too, the repaint would prove nothing about the
    // name.
    ASSERT_EQ (drawing::collectChildValues (f.processor), before);
    std::vector<juce::Rectangle<int>> areas;
    f.editor->repaintWatch = [&areas] (juce::Rectangle<int> area) { areas.push_back (area); };
    f.editor->tick();
    ASSERT_EQ (areas.size(), 1u);
    EXPECT_EQ (areas[0], juce::Rectangle<int> (0, 0, 1396, 840));
}
} // namespace
} // namespace corvane::tremolo
