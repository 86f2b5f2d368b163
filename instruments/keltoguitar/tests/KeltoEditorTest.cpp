/*
 * Checks the face in three layers: the scene data and embedded pictures, the wheels, and the whole
 * editor opened over a real processor. Most editor tests open an OpenEditor, act on a part through
 * the mouse or a click, then read the result back from the processor or from painted pixels.
 * Positions for pixel checks are written in the scene's 1368 by 922 design units and scaled to the
 * editor's opening size, while mouse positions are local to the part pressed.
 */
#include "instruments/keltoguitar/editor/KeltoEditor.h"
#include "instrument/pages/ScaledPage.h"
#include "instruments/guitar/editor/FaceEditor.h"
#include "instruments/guitar/editor/FretboardView.h"
#include "instruments/guitar/editor/tests/OpenFaceEditor.h"
#include "instruments/keltoguitar/KeltoProcessor.h"
#include "instruments/keltoguitar/editor/Wheel.h"
#include "instruments/keltoguitar/tests/KeltoTesting.h"
#include "plugin/drawing/FaceSupport.h"
#include "testing/GuiTestSupport.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace corvane::keltoguitar
{
namespace
{
using fixtures::plain;
using fixtures::setPlain;
// The editor opens 933 wide for a design 1368 wide, about 0.682, so the design point (1000, 480)
// lands near pixel (682, 327).
constexpr float defaultScale = 933.0f / 1368.0f;

// Reads a theme's colour straight from the scene, so the pixel tests follow the scene's palette
// instead of repeating it. The channels are 0 to 255 in the order red, green, blue, alpha. Theme
// and role must both exist, because the result is indexed as an array.
juce::Colour roleIn (const char* themeId, const char* role)
{
    const auto rgba =
        keltoScene().root["themes"][juce::Identifier (themeId)]["roles"][juce::Identifier (role)];
    return juce::Colour ((juce::uint8) (int) rgba[0], (juce::uint8) (int) rgba[1],
                         (juce::uint8) (int) rgba[2], (juce::uint8) (int) rgba[3]);
}

struct OpenEditor : guitar::facetest::OpenFaceEditor<Processor>
{
    // Casting to a reference throws when the part is not a Wheel, so a wrong id stops the test
    // here instead of passing on a null pointer.
    Wheel& wheel (const char* id) { return dynamic_cast<Wheel&> (part (id)); }
    // Holds only at the opening size; after a resize the fixed scale would point at the wrong
    // pixels.
    static juce::Point<int> onEditor (float x, float y) { return scaled (x, y, defaultScale); }
};
} // namespace

// Knobs and targets are checked for presence, so a theme may hold more of them. Regions, display
// selectors and preset labels are compared whole, so an added one fails too. Regions are sorted
// first and may come in any order; displays and labels must keep theirs.
TEST (KeltoScene, HoldsEveryControlRegionAndReadoutTheEditorBindsInEachTheme)
{
    const auto& root = keltoScene().root;
    EXPECT_EQ (drawing::Scene::designSize (root), juce::Point<float> (1368.0f, 922.0f));
    const juce::StringArray knobs { "humanize", "swing",  "velocity", "bite",  "body",  "tone",  "presence",
                                    "picking",  "ghosts", "octaves",  "delay", "drive", "space", "air" };
    const juce::StringArray targets {
        "keltoguitar.parameter.pattern.prev",  "keltoguitar.parameter.pattern.next",
        "keltoguitar.parameter.pattern.menu",  "keltoguitar.parameter.patternPlay.control",
        "keltoguitar.parameter.sync.control",  "keltoguitar.parameter.division.menu",
        "keltoguitar.parameter.mode.choice.0", "keltoguitar.parameter.mode.choice.1",
        "keltoguitar.parameter.mode.choice.2", "keltoguitar.parameter.mode.choice.3",
        "keltoguitar.parameter.ampModel.prev", "keltoguitar.parameter.ampModel.next",
        "keltoguitar.parameter.ampModel.menu", "keltoguitar.unmapped.settings"
    };
    const juce::StringArray regions { "header", "art-left",    "art-right", "pattern", "feel",
                                      "tone",   "performance", "modes",     "amp",     "fretboard" };
    for (const char* themeId : { "dark", "dorvik", "dorvik-dark" })
    {
        SCOPED_TRACE (themeId);
        const auto theme = root["themes"][juce::Identifier (themeId)];
        juce::StringArray knobIds, targetIds, presetLabels, selectors, displayIds, regionIds;
        for (const auto& knob : *theme["knobs"].getArray())
            knobIds.add (drawing::parameterIdOf (knob["id"].toString()));
        for (const auto& t : *theme["targets"].getArray())
        {
            targetIds.add (t["id"].toString());
            // All the preset bar's buttons share this one id, so only their labels tell them
            // apart.
            if (t["id"].toString() == "keltoguitar.preset")
                presetLabels.add (t["label"].toString());
        }
        for (const auto& d : *theme["displays"].getArray())
        {
            selectors.add (d["selector"].toString());
            displayIds.add (d["id"].toString());
        }
        // An id without the prefix becomes an empty string here, which then fails the comparison
        // with the wanted regions.
        for (const auto& r : *theme["regions"].getArray())
            regionIds.add (r["id"].toString().fromFirstOccurrenceOf ("keltoguitar.region.", false, false));
        for (const auto& id : knobs)
            EXPECT_TRUE (knobIds.contains (id)) << id;
        for (const auto& id : targets)
            EXPECT_TRUE (targetIds.contains (id)) << id;
        EXPECT_EQ (presetLabels, (juce::StringArray { "Previous preset", "Choose preset", "Next preset",
                                                      "Favourite preset" }));
        EXPECT_EQ (selectors, (juce::StringArray { ".klt-steps", ".klt-mix input", ".klt-wheels input",
                                                   ".klt-wheels input", ".klt-neck" }));
        // These indices rely on the selector order checked just above. The two wheels share a
        // selector, so only the ids show that pitch comes before modulation.
        EXPECT_EQ (displayIds[1], "keltoguitar.slider.dryWet");
        EXPECT_EQ (displayIds[2], "keltoguitar.wheel.pitch");
        EXPECT_EQ (displayIds[3], "keltoguitar.wheel.mod");
        regionIds.sort (false);
        auto wanted = regions;
        wanted.sort (false);
        EXPECT_EQ (regionIds, wanted);
        // The scene holds one name text for each preset, shown when the preset parameter has its
        // index. Collecting the indices proves that all five presets have a name and that none is
        // doubled or out of order.
        juce::Array<int> presetConditions;
        for (const auto& text : *theme["texts"].getArray())
            if (text["class"].toString().contains ("kit-preset-name"))
            {
                EXPECT_EQ (text["when"]["param"].toString(), "preset");
                presetConditions.add ((int) text["when"]["values"][0]);
            }
        EXPECT_EQ (presetConditions, (juce::Array<int> { 0, 1, 2, 3, 4 }));
    }
}

TEST (KeltoScene, ItsPicturesAreEmbeddedAndUnknownNamesGiveNothing)
{
    for (const char* name : { "scene_json", "artleft_png", "artright_png", "amp_png", "pick_png" })
    {
        int size = -1;
        const char* data = findFaceResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        EXPECT_GT (size, 8) << name;
        if (juce::String (name).endsWith ("_png"))
        {
            EXPECT_TRUE (juce::ImageFileFormat::loadFrom (data, (size_t) size).isValid()) << name;
        }
    }
    for (const char* name : { "", "nothing_png", "scene.json" })
    {
        // The size starts at 7 so that the check for 0 proves the failed lookup wrote it. The name
        // "scene.json" fails because resource names have an underscore where the file name has a
        // dot.
        int size = 7;
        EXPECT_EQ (findFaceResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
    int size = 7;
    EXPECT_EQ (findFaceResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    for (const auto& asset : *keltoScene().root["assets"].getArray())
    {
        // Follows the naming of the embedded resources: capitals, hyphens and other characters
        // outside the list are dropped, then dots become underscores, so art-left.png would be
        // looked up as artleft_png. A picture added to the scene but not embedded fails here.
        const auto resource =
            asset.toString().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789.").replace (".", "_");
        EXPECT_NE (findFaceResource (resource.toRawUTF8(), size), nullptr) << asset.toString();
    }
}

TEST (KeltoEditor, OpensAtItsSizeAndShrinksButNeverGrowsTheFace)
{
    OpenEditor e;
    EXPECT_EQ (e.canvas().getComponentID(), "keltoguitar.face");
    // The heights follow the design's proportions: 933 * 922 / 1368 is 628.8, so 629, and a width
    // of 600 gives 404.4, so 404.
    e.expectSizes ({ 933, 629 }, { 600, 404 }, { 1368.0f, 922.0f });
}

TEST (KeltoEditor, PaintsFinishedInEveryTheme)
{
    guitar::facetest::paintInEveryTheme<OpenEditor> (
        juce::File (CORVANE_KELTOGUITAR_ARTIFACTS), "keltoguitar",
        [] (OpenEditor& e, const juce::Image& image, const char* themeId)
        {
            const auto ink = roleIn (themeId, "--kit-value-ink");
            // The lit mode (Kelto) in the value ink, the others on the raised panel.
            const auto lit = OpenEditor::onEditor (1000.0f, 480.0f),
                       unlit = OpenEditor::onEditor (1000.0f, 408.0f);
            EXPECT_TRUE (testing::pixelMatches (image, lit.x, lit.y, ink, 6));
            EXPECT_TRUE (
                testing::pixelMatches (image, unlit.x, unlit.y, roleIn (themeId, "--panel-high"), 6));
            // The modulation wheel's thumb at rest, at the bottom of its track.
            const auto thumb = OpenEditor::onEditor (122.0f, 881.0f);
            // The modulation wheel rests at 0, which puts its thumb at the bottom; the pitch
            // wheel's would be halfway up.
            EXPECT_TRUE (testing::pixelMatches (image, thumb.x, thumb.y, ink, 6));
            // The backdrop between the wheels and the neck.
            const auto gap = OpenEditor::onEditor (172.0f, 800.0f);
            EXPECT_TRUE (testing::pixelMatches (image, gap.x, gap.y, roleIn (themeId, "--surface"), 6));
            EXPECT_EQ (testing::textsNotShown (*e.editor, { "Bright Kelto Lead" }), "");
        });
}

TEST (KeltoEditor, ItsDisplaysFollowAThemeChangeWhileOpen)
{
    // The order matters: the editor is built under the first theme, so its wheels take that
    // theme's colours, and the second theme is set only once it is open. Building it after the
    // change would pass without any colour being updated.
    const testing::ScopedTheme dark (1);
    OpenEditor e;
    const testing::ScopedTheme light (0);
    e.editor->sendLookAndFeelChange();
    const auto image = testing::paintInTheme (*e.editor, 0);
    const auto thumb = OpenEditor::onEditor (122.0f, 881.0f);
    EXPECT_TRUE (testing::pixelMatches (image, thumb.x, thumb.y, roleIn ("dorvik", "--kit-value-ink"), 6));
    // The check against the old ink also shows that the two inks differ by more than the tolerance
    // of 6, so the match above cannot come from a colour that was never updated.
    EXPECT_FALSE (testing::pixelMatches (image, thumb.x, thumb.y, roleIn ("dark", "--kit-value-ink"), 6));
    const auto slider = OpenEditor::onEditor (930.0f, 638.0f);
    EXPECT_TRUE (testing::pixelMatches (image, slider.x, slider.y, roleIn ("dorvik", "--kit-value-ink"), 6));
}

TEST (KeltoEditor, AnIdleEditorDoesNotRepaint)
{
    OpenEditor e;
    e.expectIdleUntilMoved ("swing", 0.9f);
}

TEST (KeltoEditor, ThePlayingStepRepaintsOnlyTheStepBoard)
{
    OpenEditor e;
    setPlain (e.processor, "patternPlay", 1.0f);
    // With sync off the pattern runs although the test gives the processor no host position.
    setPlain (e.processor, "sync", 0.0f);
    e.processor.prepareToPlay (48000.0, 512);
    std::vector<juce::Rectangle<int>> repainted;
    e.face().repaintWatch = [&repainted] (juce::Rectangle<int> area) { repainted.push_back (area); };
    // The board and the neck are given in design units, with 6 added on every side, so the board's
    // repaint is expected as (194, 178, 494, 160). The areas must match exactly; a merged or
    // larger repaint fails.
    const auto board = juce::Rectangle<int> (200, 184, 482, 148).expanded (6);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer chord;
    // The note is never released, so the pattern has something to play for as long as the blocks
    // run.
    chord.addEvent (juce::MidiMessage::noteOn (1, 52, (juce::uint8) 100), 0);
    e.processor.processBlock (buffer, chord);
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return !repainted.empty(); })) << "the first frame";
    // Each step of the pattern moves the playhead, which repaints the board alone.
    const int first = e.processor.currentPatternStep();
    // The limit of 400 blocks of 512 frames is about 4.3 seconds at 48 kHz, so a pattern that
    // stands still ends the loop and fails below instead of hanging.
    for (int block = 0; block < 400 && e.processor.currentPatternStep() == first; ++block)
    {
        juce::MidiBuffer none;
        e.processor.processBlock (buffer, none);
    }
    ASSERT_NE (e.processor.currentPatternStep(), first) << "the pattern did not move";
    // No messages are run while the blocks are processed, so this drops only the repaints of the
    // first frame. Whatever is collected from here on comes after the step has moved.
    repainted.clear();
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return !repainted.empty(); }));
    // The neck may light the pattern's notes as well; nothing else is repainted.
    const auto neck = e.only<guitar::FretboardView>().getBounds().expanded (6);
    // The board must be among the areas, whereas the neck is merely allowed, because whether it
    // lights up depends on the step reached.
    EXPECT_NE (std::find (repainted.begin(), repainted.end(), board), repainted.end());
    for (const auto& area : repainted)
        EXPECT_TRUE (area == board || area == neck) << area.toString();
}

TEST (KeltoEditor, ADragOnAKnobChangesItsParameterInOneGesture)
{
    OpenEditor e;
    e.expectKnobDragInOneGesture ("humanize");
}

TEST (KeltoWheel, ThePitchWheelSpansTheBendAndSpringsBack)
{
    OpenEditor e;
    auto& pitch = e.wheel ("wheel.pitch");
    EXPECT_EQ (pitch.getTooltip(), "Pitch wheel");
    const float x = (float) pitch.getWidth() / 2.0f, h = (float) pitch.getHeight();
    struct Case
    {
        float y;
        int sent;
    };
    // The ends of the track lie 7 pixels inside the wheel, and the last two cases drag 50 pixels
    // beyond it to show the clamping. The lowest value sent is 1, as the bend has 8191 steps on
    // each side of 8192.
    for (const auto& c : { Case { h - 7.0f, 1 }, Case { 7.0f, 16383 }, Case { h / 2.0f, 8192 },
                           Case { h + 50.0f, 1 }, Case { -50.0f, 16383 } })
    {
        SCOPED_TRACE (c.y);
        // Pressing at mid-height leaves the wheel centred, so any bend measured afterwards comes
        // from the drag.
        testing::mouseDown (pitch, { x, h / 2.0f });
        testing::mouseDrag (pitch, { x, h / 2.0f }, { x, c.y });
        EXPECT_EQ (e.processor.screenPitchWheel(), c.sent);
        testing::mouseUp (pitch, { x, h / 2.0f }, { x, c.y });
        EXPECT_EQ (e.processor.screenPitchWheel(), 8192) << "released";
        EXPECT_FLOAT_EQ (pitch.value(), 0.5f);
    }
}

TEST (KeltoWheel, ABendIsLetGoWhenTheWheelLosesFocusOrTheEditorCloses)
{
    OpenEditor e;
    // Keyboard focus can only be given to a component that is showing in a desktop window.
    e.editor->addToDesktop (0);
    e.editor->setVisible (true);
    auto& pitch = e.wheel ("wheel.pitch");
    const float x = (float) pitch.getWidth() / 2.0f;
    ASSERT_TRUE (testing::giveKeyboardFocus (pitch));
    testing::mouseDown (pitch, { x, 7.0f });
    ASSERT_EQ (e.processor.screenPitchWheel(), 16383);
    // No mouse release is sent, so only the loss of focus can centre the bend. The focus goes to
    // the other wheel because something else has to take it.
    ASSERT_TRUE (testing::giveKeyboardFocus (e.wheel ("wheel.mod")));
    EXPECT_EQ (e.processor.screenPitchWheel(), 8192) << "focus moved on mid-bend";

    testing::mouseDown (pitch, { x, 7.0f });
    ASSERT_EQ (e.processor.screenPitchWheel(), 16383);
    // Destroying the editor destroys the wheel, whose destructor sends the centre. The processor
    // outlives the editor in this fixture, so the value can still be read.
    e.editor.reset();
    EXPECT_EQ (e.processor.screenPitchWheel(), 8192) << "the editor closed mid-bend";
}

TEST (KeltoWheel, TheModulationWheelStaysAndADoubleClickClearsIt)
{
    std::vector<int> sent;
    Wheel mod (
        "Mod", false, [&sent] (float v) { sent.push_back (modulationAmount (v)); }, juce::Colours::white,
        juce::Colours::grey);
    // A height of 114 leaves a track of exactly 100 pixels, which makes y 32 a value of 0.75 and a
    // modulation of 95.25, rounded to 95.
    mod.setBounds (0, 0, 40, 114);
    EXPECT_EQ (mod.getComponentID(), "wheel.mod");
    EXPECT_FLOAT_EQ (mod.value(), 0.0f);
    EXPECT_TRUE (sent.empty()) << "a wheel sends nothing until moved";
    testing::mouseDown (mod, { 20.0f, 7.0f + 25.0f });
    testing::mouseUp (mod, { 20.0f, 32.0f }, { 20.0f, 32.0f });
    EXPECT_FLOAT_EQ (mod.value(), 0.75f);
    EXPECT_EQ (sent, (std::vector<int> { 95 })) << "nothing more on release";
    testing::doubleClick (mod, { 20.0f, 50.0f });
    EXPECT_FLOAT_EQ (mod.value(), 0.0f);
    // Only the last value counts: a press that comes with the double-click would first send its
    // own value, 0.57 at y 50.
    EXPECT_EQ (sent.back(), 0);
    EXPECT_EQ (pitchWheelPosition (0.0f), 1);
    EXPECT_EQ (pitchWheelPosition (1.0f), 16383);
    EXPECT_EQ (pitchWheelPosition (0.5f), 8192);
}

TEST (KeltoEditor, TheFarLeftOfTheNeckPlaysTheFirstFret)
{
    OpenEditor e;
    auto& neck = e.only<guitar::FretboardView>();
    // The view starts 34 units left of the neck's own edge at 246. The three presses below all
    // fall inside that extra strip and must still count as fret 1, not as an open string or
    // nothing.
    EXPECT_EQ (neck.getBounds(), juce::Rectangle<int> (246 - 34, 706, 1100 + 34, 190));
    for (const float x : { 1.0f, 20.0f, 33.0f })
    {
        SCOPED_TRACE (x);
        testing::mouseDown (neck, { x, 2.0f + 15.0f });
        // The top string is E at MIDI note 64 when open, so fret 1 sounds 65. After release -1
        // stands for no note.
        EXPECT_EQ (neck.soundingNote(), 65) << "top string, fret 1";
        testing::mouseUp (neck, { x, 17.0f }, { x, 17.0f });
        EXPECT_EQ (neck.soundingNote(), -1);
    }
}

TEST (KeltoEditor, SettingsShowsAndHidesTheSettingsPage)
{
    OpenEditor e;
    auto& knob = e.knob ("bite");
    ASSERT_TRUE (knob.isVisible());
    e.click ("Settings");
    EXPECT_EQ (e.face().pages().current, 1);
    auto* page = e.face().pages().find (1);
    ASSERT_NE (page, nullptr);
    EXPECT_TRUE (page->isVisible());
    auto* scaled = dynamic_cast<plugin::ScaledPage*> (page);
    ASSERT_NE (scaled, nullptr);
    EXPECT_EQ (scaled->designWidth, 716);
    EXPECT_EQ (scaled->designHeight, 322);
    EXPECT_NE (dynamic_cast<plugin::SettingsPage*> (&scaled->getChild()), nullptr);
    // The page keeps its proportions: 1050 / 716 is about 1.466, and 322 times that gives 472.
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (176, 154, 1050, 472));
    EXPECT_FALSE (knob.isVisible()) << "covered by the page";
    e.click ("Settings");
    EXPECT_EQ (e.face().pages().current, 0);
    // The same pointer is read after the second click, so closing the settings must hide the page
    // and not delete it.
    EXPECT_FALSE (page->isVisible());
    EXPECT_TRUE (knob.isVisible());
}

TEST (KeltoEditor, APatternFromTheMenuRewritesTheStepsOnlyWhileTheEditorLives)
{
    OpenEditor e;
    auto& menu = e.part ("keltoguitar.parameter.pattern.menu");
    // Menu items count from 1 and the parameter from 0, so item 3 selects pattern 2.
    ASSERT_TRUE (testing::chooseMenuItem (menu, 3));
    EXPECT_EQ (plain (e.processor, "pattern"), 2.0f);
    std::vector<float> steps;
    for (int i = 0; i < 8; ++i)
        steps.push_back (plain (e.processor, stepId (i)));
    EXPECT_EQ (steps, (std::vector<float> { 85, 0, 50, 70, 0, 50, 85, 35 }));

    // This copy of the var shares ownership of the callback object, so it stays alive after the
    // editor and its menu are gone. The menu reference itself must not be used past the reset.
    auto choice = menu.getProperties()["menuChoice"];
    e.editor.reset();
    const juce::var argument (4);
    // Stands in for a menu answered late. Item 4 would set pattern 3 if it still had effect, so
    // both the pattern and the steps must stay as the earlier choice left them.
    choice.getDynamicObject()->invokeMethod ("choose", juce::var::NativeFunctionArgs (choice, &argument, 1));
    EXPECT_EQ (plain (e.processor, "pattern"), 2.0f) << "answered after the editor closed";
    EXPECT_EQ (plain (e.processor, "step2"), 0.0f);
}

TEST (KeltoEditor, ThePresetBarStepsMarksAndNamesThePreset)
{
    OpenEditor e;
    auto& library = e.processor.library();
    e.click ("Favourite preset");
    EXPECT_TRUE (library.isFavourite (0));
    // The second click takes the mark off again, which tests the toggle both ways.
    e.click ("Favourite preset");
    EXPECT_FALSE (library.isFavourite (0));
    e.click ("Next preset");
    EXPECT_EQ (library.current, 1);
    EXPECT_EQ (plain (e.processor, "ampModel"), 2.0f) << "Warm Rhythm's values";
    EXPECT_EQ (testing::textsNotShown (*e.editor, { "Warm Rhythm" }), "");
    for (const char* unbound : { "Compare A", "Help", "Kelto" })
    {
        SCOPED_TRACE (unbound);
        // Controls that are drawn but not connected must be disabled and carry no action, so a
        // click on them does nothing.
        auto& t = e.target (unbound);
        EXPECT_FALSE (t.isEnabled());
        EXPECT_FALSE (t.action);
    }
    EXPECT_TRUE (e.target ("Settings").isEnabled());
    EXPECT_EQ (e.target ("Settings").getTooltip(), "Settings");
}

TEST (KeltoEditor, TheModeButtonsAndSwitchesSetTheirParameters)
{
    OpenEditor e;
    e.click ("keltoguitar.parameter.mode.choice.3");
    EXPECT_EQ (plain (e.processor, "mode"), 3.0f);
    e.click ("keltoguitar.parameter.patternPlay.control");
    EXPECT_EQ (plain (e.processor, "patternPlay"), 1.0f);
    e.click ("keltoguitar.parameter.ampModel.prev");
    // The amp starts at 0, so stepping back wraps round to the last of the four models.
    EXPECT_EQ (plain (e.processor, "ampModel"), 3.0f);
}
} // namespace corvane::keltoguitar
