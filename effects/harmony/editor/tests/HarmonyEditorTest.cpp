/*
 * Drives the Harmony editor over its real processor, mostly by clicking targets and dragging
 * controls as a user would, then reads the parameters back. Most tests build a Fixture, which
 * prepares the processor, opens the editor at its default size and can feed it a tone. Changes
 * made straight on a parameter reach the editor's controls at its next tick, which the tests call
 * by hand, while clicks are expected to take effect at once. Other tests check the embedded scene,
 * the painted colours, the repaint areas, and opening the editor while audio runs.
 */
#include "effects/harmony/editor/HarmonyEditor.h"

#include "effects/face/FaceValue.h"
#include "effects/harmony/HarmonyParameters.h"
#include "effects/harmony/HarmonyResources.h"
#include "effects/harmony/editor/DisplayPainters.h"
#include "effects/harmony/tests/HarmonyTestSignals.h"
#include "plugin/drawing/Knob.h"
#include "testing/AudioThreadChecks.h"
#include "testing/GuiTestSupport.h"
#include "testing/MissingGlyphs.h"
#include "testing/ParameterGestures.h"
#include "testing/PlainValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace corvane::harmony
{
namespace
{
// The numbers select the theme and also name the written images, so the dark face is saved as
// face-1.png.
constexpr corvane::tokens::Theme dorvik = 0, dark = 1, dorvikDark = 2;

// Values are in the parameter's own range, such as 150 for the width or index 2 for the voices,
// not 0 to 1.
float plainValue (Processor& p, const juce::String& id)
{
    return testing::plainValue (p.parameterState(), id);
}

void setPlain (Processor& p, const juce::String& id, float value)
{
    testing::setPlain (p.parameterState(), id, value);
}

/** The real processor with its editor at the default size. */
struct Fixture
{
    Processor processor;
    std::unique_ptr<Editor> editor;

    Fixture()
    {
        processor.prepareToPlay (test::rate, 512);
        // createEditor hands over a raw pointer; the fixture owns the editor from here on.
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (Editor::defaultWidth, Editor::defaultHeight);
    }
    // The editor keeps a reference to the processor, so it has to go first. Declaring it after the
    // processor would give the same order.
    ~Fixture() { editor.reset(); }

    drawing::Target& target (const juce::String& label)
    {
        auto* found = editor->findTarget (label);
        EXPECT_NE (found, nullptr) << label;
        return *found;
    }

    void press (const juce::String& label)
    {
        auto& t = target (label);
        // The click point is local to the target, so the scale of the face does not matter here.
        testing::click (t, t.getLocalBounds().getCentre().toFloat());
    }

    /** A menu item chosen through the target's "menuChoice", as the pop-up would. */
    void choose (const juce::String& label, int item)
    {
        auto choice = target (label).getProperties()["menuChoice"];
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE (choice.getDynamicObject() != nullptr) << label;
        // NativeFunctionArgs keeps a pointer to the argument, so it has to be a named value that
        // outlives the call.
        const juce::var argument (item);
        choice.getDynamicObject()->invokeMethod ("choose",
                                                 juce::var::NativeFunctionArgs (choice, &argument, 1));
    }

    /** A design point in editor pixels. */
    juce::Point<int> at (float x, float y) const
    {
        // At the default size the scale is 1050 / 1536 = 0.6836, so (426, 500) becomes (291, 342).
        return juce::Point<float> (x, y).transformedBy (editor->face().getTransform()).roundToInt();
    }

    /** Voiced input: an E4 tone, blocks of 512. */
    void process (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 512; ++i)
            {
                const auto v = (float) (0.4 * std::sin (2.0 * 3.14159265358979 * test::e4 *
                                                        (double) (phase + i) / test::rate));
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }
            // The phase runs on across blocks and calls, so the tone has no jump at a block border
            // that could disturb the pitch.
            phase += 512;
            processor.processBlock (buffer, midi);
        }
    }
    long long phase = 0;
};

TEST (HarmonyFace, TheSceneHoldsTheFaceInEveryTheme)
{
    // In scene order, for the loop below compares by index. "Scale" stands twice, at 8 and 11, so
    // a label alone does not identify a target.
    const char* const labels[] = { "Snapshot A",
                                   "Snapshot B",
                                   "Appearance settings",
                                   "Previous preset",
                                   "Choose preset",
                                   "Save preset",
                                   "More controls",
                                   "Key",
                                   "Scale",
                                   "Chord",
                                   "Interval",
                                   "Scale",
                                   "Fixed",
                                   "More voices",
                                   "Fewer voices",
                                   "Natural",
                                   "Modern",
                                   "Choir",
                                   "Formant",
                                   "Output",
                                   "Subtle",
                                   "Wide",
                                   "Big",
                                   "Ambient" };
    const std::pair<const char*, juce::Rectangle<float>> knobs[] = {
        { "pan1", { 1216, 275, 56, 56 } },    { "pan2", { 1216, 386, 56, 56 } },
        { "pan3", { 1216, 494, 56, 56 } },    { "width", { 1170, 655, 104, 96 } },
        { "output", { 1352, 655, 104, 96 } },
    };
    const auto& root = harmonyScene().root;
    EXPECT_EQ (root["design"][0].toString() + "x" + root["design"][1].toString(), "1536x1024");
    for (const auto* theme : { "dark", "dorvik", "dorvik-dark" })
    {
        SCOPED_TRACE (theme);
        const auto node = root["themes"][theme];
        const auto kinds = testing::layerKinds (node);
        // Counts the layers by kind, so one that is added, lost or changed in kind fails here,
        // whichever theme it belongs to.
        EXPECT_EQ (kinds, (std::map<juce::String, int> { { "surface", 51 }, { "vector", 5 }, { "art", 2 } }));
        EXPECT_EQ (node["texts"].size(), 90);
        EXPECT_EQ (node["displays"].size(), 8);
        EXPECT_EQ (node["regions"].size(), 7);
        ASSERT_EQ (node["targets"].size(), 24);
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ (node["targets"][i]["label"].toString(), labels[i]) << i;
        // Entries 5 and 13 are "Save preset" and "More voices". The flag belongs to the scene; the
        // editor sets the enabled state of "More voices" from the voice count.
        EXPECT_TRUE ((bool) node["targets"][5]["disabled"]);
        EXPECT_TRUE ((bool) node["targets"][13]["disabled"]);
        ASSERT_EQ (node["knobs"].size(), 5);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (node["knobs"][i]["id"].toString(),
                       "harmony.parameter." + juce::String (knobs[i].first) + ".control");
            EXPECT_EQ (drawing::readRect (node["knobs"][i]["ringBounds"]), knobs[i].second);
        }
        // The two large knobs have bounds 150 high around a ring of 96, so the bounds reach 54
        // units below the ring.
        EXPECT_EQ (drawing::readRect (node["knobs"][3]["bounds"]),
                   juce::Rectangle<float> (1170, 655, 104, 150));
        EXPECT_EQ (drawing::readRect (node["knobs"][4]["bounds"]),
                   juce::Rectangle<float> (1352, 655, 104, 150));
        int intervals = 0;
        // One interval text is expected for each of the three voices.
        for (const auto& text : *node["texts"].getArray())
            intervals += text["class"].toString() == "hm-interval";
        EXPECT_EQ (intervals, 3);
    }
    for (const auto* name : { "scene_json", "displays_json", "logodark_svg", "logolight_svg", "presets_json",
                              "factorypresetsextra_json" })
    {
        // findResource reports the length through size, so both the pointer and the length are
        // checked.
        int size = 0;
        EXPECT_NE (findResource (name, size), nullptr) << name;
        EXPECT_GT (size, 0) << name;
    }
}

TEST (HarmonyFace, TheEditorBuildsItsControlsAndConditions)
{
    Fixture f;
    int knobs = 0;
    for (auto* child : f.editor->face().getChildren())
        knobs += dynamic_cast<drawing::Knob*> (child) != nullptr;
    EXPECT_EQ (knobs, 5);
    // These labels are not among the scene's 24 targets; the editor adds them itself.
    for (const auto* label : { "Chord 1", "Chord 7", "Previous chord", "Next chord" })
        EXPECT_NE (f.editor->findTarget (label), nullptr) << label;
    // Labels count from one and option ids from zero, so "Chord 7" is option 6.
    EXPECT_EQ (f.target ("Chord 7").getComponentID(), "harmony.parameter.chord.option.6");
    for (const auto* id : { "humanize", "timing", "drift", "level1", "level2", "level3" })
    {
        auto* s = f.editor->slider (id);
        ASSERT_NE (s, nullptr) << id;
        EXPECT_EQ (s->getHeight(), 36) << id;
    }
    const auto humanize = f.editor->slider ("humanize")->getBounds();
    // JUCE insets a linear slider's track by the thumb radius, 14 in SliderLook. Bounds from 32
    // with width 309 therefore put the track at 46 with width 281, over the drawn groove.
    EXPECT_EQ (humanize, juce::Rectangle<int> (32, 681, 309, 36));
    EXPECT_EQ (f.editor->plot().getBounds(), juce::Rectangle<int> (460, 242, 606, 497));
}

TEST (HarmonyFace, TheFaceScalesIntoTheWindowAndNeverGrowsPastTheDefault)
{
    // The face takes the smaller of the two ratios. At 1050 x 600 that is 600 / 1024 = 0.586, not
    // 1050 / 1536 = 0.684, so the face is 900 pixels wide with 75 left over on either side.
    Fixture f;
    const struct
    {
        int width, height;
        float scale;
    } cases[] = { { 1050, 700, 1050.0f / 1536.0f },
                  { 600, 400, 0.390625f },
                  { 1050, 600, 600.0f / 1024.0f } };
    for (const auto& c : cases)
    {
        f.editor->setSize (c.width, c.height);
        // Packs both sizes into one number for the failure message: 1050 x 700 shows as 10500700.
        SCOPED_TRACE (c.width * 10000 + c.height);
        EXPECT_NEAR (f.editor->faceScale(), c.scale, 1.0e-6f);
        const auto origin = f.at (0, 0), end = f.at (1536, 1024);
        // Equal margins mean a centred face; one pixel of difference is allowed because at()
        // rounds both corners.
        EXPECT_LE (std::abs (origin.x - (c.width - end.x)), 1);
        EXPECT_LE (std::abs (origin.y - (c.height - end.y)), 1);
    }
    f.editor->setSize (600, 400);
    // 600 x 400 has the proportions of the design, so the face fills the window without margins.
    EXPECT_EQ (f.at (0, 0), juce::Point<int> (0, 0));
    EXPECT_EQ (f.at (1536, 1024), juce::Point<int> (600, 400));
    // A host's resize goes through the editor's constrainer.
    f.editor->setBoundsConstrained ({ 0, 0, 1400, 900 });
    // The requested 1400 x 900 is cut to the default size, which is also the largest.
    EXPECT_EQ (f.editor->getWidth(), 1050);
    EXPECT_EQ (f.editor->getHeight(), 700);
    ASSERT_NE (f.editor->getConstrainer(), nullptr);
    EXPECT_EQ (f.editor->getConstrainer()->getMinimumWidth(), 600);
    EXPECT_EQ (f.editor->getConstrainer()->getMinimumHeight(), 400);
}

TEST (HarmonyFace, EachThemePaintsItsBackdropPlotAndChordStrip)
{
    Fixture f;
    const std::pair<corvane::tokens::Theme, juce::Colour> themes[] = {
        { dark, juce::Colour (24, 31, 38) },
        { dorvik, juce::Colour (236, 231, 223) },
        { dorvikDark, juce::Colour (30, 38, 40) },
    };
    for (const auto& [theme, background] : themes)
    {
        SCOPED_TRACE (theme);
        // faceValue below is given no theme, so the scope has to last until the colours have been
        // compared.
        testing::ScopedTheme scoped (theme);
        const auto image = testing::paintInTheme (*f.editor, theme);
        const juce::File artifacts (CORVANE_HARMONY_ARTIFACTS);
        artifacts.createDirectory();
        // Written before the pixel checks, so the picture is there to look at when one of them
        // fails.
        testing::writePng (image, artifacts.getChildFile ("face-" + juce::String (theme) + ".png"));
        // Asked after painting, since characters have to be drawn before a lack of glyphs can
        // show.
        EXPECT_EQ (corvane::testing::missingGlyphs(), "") << "every character of the face has its glyph";
        const auto d = drawing::faceValue();
        // The backdrop between panels, the plot's well right of the keyboard, the strip's ground.
        const auto gap = f.at (426, 500), well = f.at (460 + 150, 242 + 460), strip = f.at (470, 760 + 88);
        EXPECT_TRUE (testing::pixelMatches (image, gap.x, gap.y, background, 3));
        EXPECT_TRUE (testing::pixelMatches (image, well.x, well.y, displayColour (d, "well"), 3));
        EXPECT_TRUE (
            testing::pixelMatches (image, strip.x, strip.y, displayColour (d["chords"], "background"), 3));
        // The first voice's handle at +7 on the "now" line.
        const auto handle = f.at (460 + 248, 242 + 226.5f - 16.07f * 7.0f);
        // 16.07 units per semitone put +7 at 226.5 - 112.5 = 114 within the plot, or 356 on the
        // face.
        EXPECT_TRUE (testing::pixelMatches (image, handle.x, handle.y, displayColour (d, "v1"), 12));
    }
}

TEST (HarmonyFace, VoiceRowsFollowTheVoiceCount)
{
    Fixture f;
    // The parameter is an index, one less than the voice count: 2 means three voices, where "More
    // voices" has nowhere left to go.
    const struct
    {
        float index;
        bool more, fewer, pan2, pan3;
    } cases[] = { { 2, false, true, true, true },
                  { 1, true, true, true, false },
                  { 0, true, false, false, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        setPlain (f.processor, ids::voices, c.index);
        // The parameter was changed behind the editor's back, so the rows follow only when a tick
        // notices it.
        f.editor->tick();
        EXPECT_EQ (f.target ("More voices").isEnabled(), c.more);
        EXPECT_EQ (f.target ("Fewer voices").isEnabled(), c.fewer);
        // Knobs are looked up by a part of their id; the full one is
        // "harmony.parameter.pan2.control".
        EXPECT_EQ (f.editor->findKnob (".pan2")->isEnabled(), c.pan2);
        EXPECT_EQ (f.editor->findKnob (".pan3")->isEnabled(), c.pan3);
        EXPECT_TRUE (f.editor->findKnob (".pan1")->isEnabled());
        EXPECT_EQ (f.editor->slider ("level2")->isEnabled(), c.pan2);
        EXPECT_EQ (f.editor->slider ("level3")->isEnabled(), c.pan3);
    }
    // "More voices" works although the scene marks it disabled, and follows at once.
    testing::ParameterGestures gestures (f.processor);
    f.press ("More voices");
    // The last case left the index at 0, so one press gives 1, which is two voices.
    EXPECT_EQ (plainValue (f.processor, ids::voices), 1.0f);
    EXPECT_EQ (gestures.begun.size(), 1u);
    // No tick ran since the press, so the button's own action has to update the rows.
    EXPECT_TRUE (f.editor->slider ("level2")->isEnabled());
    f.press ("Fewer voices");
    EXPECT_EQ (plainValue (f.processor, ids::voices), 0.0f);
}

TEST (HarmonyFace, PlotHandlesDragThroughTheFaceInOneGesture)
{
    Fixture f;
    auto& plot = f.editor->plot();
    // Without humanize there is no timing spread, and plot::handleX then puts the handles on the
    // "now" line at 248.
    setPlain (f.processor, ids::humanize, 0.0f);
    for (int v = 0; v < 3; ++v)
        EXPECT_FLOAT_EQ (plot.handleX (v), 248.0f);
    // Interval 7 lies at 226.5 - 16.07 * 7 = 114.0. The face finds the plot there because hitTest
    // accepts points closer than 26 units to a handle.
    const juce::Point<float> handle (248.0f, plot::intervalY (7.0f));
    EXPECT_EQ (f.editor->face().getComponentAt ((juce::Point<float> (460.0f, 242.0f) + handle).toInt()),
               &plot);
    // Far from every handle the click passes to the face.
    EXPECT_NE (f.editor->face().getComponentAt (460 + 248 + 26, 242 + (int) plot::intervalY (-12.0f) - 30),
               &plot);

    testing::ParameterGestures gestures (f.processor);
    testing::mouseDown (plot, handle);
    // y 100 points at (226.5 - 100) / 16.07 = 7.87, which rounds to 8.
    testing::mouseDrag (plot, handle, { 248.0f, 100.0f });
    EXPECT_EQ (plainValue (f.processor, "interval1"), 8.0f);
    // Above the plot the voice picked at the press is still dragged; 16.6 semitones are held at
    // 12.
    testing::mouseDrag (plot, handle, { 248.0f, -40.0f });
    EXPECT_EQ (plainValue (f.processor, "interval1"), 12.0f);
    testing::mouseUp (plot, handle, { 248.0f, -40.0f });
    // Both moves belong to one gesture: dragTo flags only the first onDrag after the press. 8 is
    // the index of interval1 among the parameters.
    EXPECT_EQ (gestures.begun, std::vector<int> { 8 });
    // The -1 stands in when nothing ended, because front() on an empty vector is undefined.
    EXPECT_EQ (gestures.ended.size() >= 1 ? gestures.ended.front() : -1, 8);
}

TEST (HarmonyFace, ChordArrowsWrapRoundTheSevenDegrees)
{
    Fixture f;
    // Covers the wrap at both ends, a plain step and a direct pick. The values are degrees 0 to 6,
    // so "Chord 2" sets 1.
    const struct
    {
        float from;
        const char* label;
        float to;
    } cases[] = {
        { 0, "Previous chord", 6 }, { 6, "Next chord", 0 }, { 2, "Next chord", 3 }, { 5, "Chord 2", 1 }
    };
    for (const auto& c : cases)
    {
        setPlain (f.processor, ids::chord, c.from);
        f.press (c.label);
        EXPECT_EQ (plainValue (f.processor, ids::chord), c.to) << c.label << " from " << c.from;
    }
}

TEST (HarmonyFace, ButtonsMenusAndSlidersSetTheirParametersInOneGestureEach)
{
    Fixture f;
    // The order matters, as the cases share one fixture: "Chord" and "Subtle" return to 0 from the
    // 3 set before them, and "Output" toggles on, then off.
    const struct
    {
        const char* label;
        const char* id;
        float expected;
    } cases[] = { { "Fixed", ids::mode, 3 },    { "Chord", ids::mode, 0 },   { "Formant", ids::style, 3 },
                  { "Ambient", ids::space, 3 }, { "Subtle", ids::space, 0 }, { "Output", ids::enabled, 1 },
                  { "Output", ids::enabled, 0 } };
    for (const auto& c : cases)
    {
        // A new recorder for each case, so its counts hold this press alone.
        testing::ParameterGestures gestures (f.processor);
        f.press (c.label);
        EXPECT_EQ (plainValue (f.processor, c.id), c.expected) << c.label;
        EXPECT_EQ (gestures.begun.size(), 1u) << c.label;
        // The same parameter has to be closed as was opened; a gesture left open would make a host
        // believe the control is still held.
        EXPECT_EQ (gestures.ended, gestures.begun) << c.label;
    }
    // Menu ids are one above the choice index, so item 10 selects key 9; JUCE keeps id 0 for a
    // menu closed without a choice.
    f.choose ("Key", 10);
    EXPECT_EQ (plainValue (f.processor, ids::key), 9.0f);
    // Of the two targets labelled "Scale", the lookup has to give the one with a menu, or choose
    // fails for want of "menuChoice".
    f.choose ("Scale", 3);
    EXPECT_EQ (plainValue (f.processor, ids::scale), 2.0f);

    setPlain (f.processor, ids::bypass, 1.0f);
    // Built without a tick in between, so the tick mark has to come from the parameter's present
    // value.
    const auto menu = f.editor->moreControlsMenu();
    juce::PopupMenu::MenuItemIterator items (menu.menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().itemID, 10);
    EXPECT_TRUE (items.getItem().isTicked);
    // Bypass is on from above, so the toggle has to switch it off.
    f.choose ("More controls", 10);
    EXPECT_EQ (plainValue (f.processor, ids::bypass), 0.0f);

    testing::ParameterGestures gestures (f.processor);
    auto& humanize = *f.editor->slider ("humanize");
    // y 18 is the middle of the 36 unit high slider.
    const juce::Point<float> from { 20.0f, 18.0f };
    testing::mouseDown (humanize, from);
    // Five moves, 30 to 150 units to the right, have to stay within one gesture.
    for (int i = 1; i <= 5; ++i)
        testing::mouseDrag (humanize, from, from.translated (30.0f * (float) i, 0.0f));
    testing::mouseUp (humanize, from, from.translated (150.0f, 0.0f));
    EXPECT_GT (plainValue (f.processor, ids::humanize), 0.0f);
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended, gestures.begun);
}

TEST (HarmonyFace, SnapshotsSwapTheEditAndTheOpeningValuesBypassIncluded)
{
    Fixture f;
    f.press ("Snapshot B"); // both hold the opening values
    EXPECT_EQ (plainValue (f.processor, ids::width), 100.0f);
    f.press ("Snapshot A");
    // Made while A is current, these edits belong to A and have to survive the visit to B.
    setPlain (f.processor, ids::width, 150.0f);
    setPlain (f.processor, ids::bypass, 1.0f);
    f.press ("Snapshot B");
    // "ab" is 0 for snapshot A and 1 for B.
    EXPECT_EQ (f.editor->valueOf ("ab"), 1);
    EXPECT_EQ (plainValue (f.processor, ids::width), 100.0f);
    EXPECT_EQ (plainValue (f.processor, ids::bypass), 0.0f);
    f.press ("Snapshot A");
    EXPECT_EQ (plainValue (f.processor, ids::width), 150.0f);
    EXPECT_EQ (plainValue (f.processor, ids::bypass), 1.0f);
}

TEST (HarmonyFace, PresetsListTheElevenAndInitSwitchesTheVoicesOff)
{
    Fixture f;
    auto& library = f.editor->presetLibrary();
    EXPECT_EQ (library.currentName(), "Init");
    // Switched on first, so that the 0 below can come only from loading Init.
    setPlain (f.processor, ids::enabled, 1.0f);
    ASSERT_TRUE (library.load (0));
    EXPECT_EQ (plainValue (f.processor, ids::enabled), 0.0f);
    // Index 10 is the eleventh preset, as Init is at 0.
    ASSERT_TRUE (library.load (10));
    EXPECT_EQ (library.currentName(), "Fixed Octave Down");
    EXPECT_EQ (plainValue (f.processor, ids::mode), 3.0f);
    EXPECT_EQ (plainValue (f.processor, "interval1"), -12.0f);
}

TEST (HarmonyFace, StateChangesRepaintTheFaceAndMovingOnsetsOnlyThePlot)
{
    Fixture f;
    // Humanize and timing together give the onset delays room to move; the three changes also make
    // the first tick see a new state.
    setPlain (f.processor, ids::enabled, 1.0f);
    setPlain (f.processor, ids::humanize, 100.0f);
    setPlain (f.processor, ids::timing, 50.0f);
    std::vector<juce::Rectangle<int>> areas;
    std::vector<int> ticksOfPlot;
    int tick = 0;
    f.editor->repaintWatch = [&] (juce::Rectangle<int> area)
    {
        areas.push_back (area);
        // An area other than the full canvas counts as a plot repaint; the loop below checks that
        // it is exactly the plot's box.
        if (area != juce::Rectangle<int> (0, 0, 1536, 1024))
            ticksOfPlot.push_back (tick);
    };
    f.editor->tick();
    // Three changed parameters still cost one full repaint, because the tick compares the state as
    // a whole.
    ASSERT_EQ (areas.size(), 1u);
    EXPECT_EQ (areas[0], juce::Rectangle<int> (0, 0, 1536, 1024));
    areas.clear();
    // Idle, nothing is repainted.
    for (int i = 0; i < 9; ++i)
        f.editor->tick();
    EXPECT_TRUE (areas.empty());
    // The onset delays glide towards each new draw, so they move from block to block. The ticks
    // are driven here, without the message loop, so the editor's own timer stays out of it.
    while (ticksOfPlot.size() < 2 && tick < 200)
    {
        // Audio has to run between ticks, as the onsets move only while blocks are processed. The
        // limit of 200 ends the loop if they do not.
        f.process (4);
        ++tick;
        f.editor->tick();
    }
    ASSERT_GE (ticksOfPlot.size(), 2u);
    // A full repaint during the loop would fail here as well, for moving onsets are not a change
    // of state.
    for (const auto& area : areas)
        EXPECT_EQ (area, juce::Rectangle<int> (460, 242, 606, 497));
    // Plot repaints come at most every third tick, so two of them are at least three apart.
    EXPECT_GE (ticksOfPlot[1] - ticksOfPlot[0], 3);

    areas.clear();
    setPlain (f.processor, ids::width, 120.0f);
    f.editor->tick();
    ASSERT_EQ (areas.size(), 1u);
    EXPECT_EQ (areas[0], juce::Rectangle<int> (0, 0, 1536, 1024));
}
TEST (HarmonyFace, OpensAndClosesRepeatedlyWhileAudioRuns)
{
    Processor processor;
    processor.prepareToPlay (test::rate, 256);
    testing::setPlain (processor.parameterState(), ids::enabled, 1.0f);
    // Declared after the processor, so it is destroyed before it, and running through the whole
    // loop while editors come and go.
    const testing::BackgroundAudio audio (processor);
    for (int i = 0; i < 4; ++i)
    {
        std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        // Three ticks in a row include one on which the plot may be checked for motion.
        for (int tick = 0; tick < 3; ++tick)
            editor->tick();
        // The image is dropped; what counts is that painting and then closing the editor get along
        // with the running audio.
        testing::paintInTheme (*editor, dark);
    }
}
} // namespace
} // namespace corvane::harmony
