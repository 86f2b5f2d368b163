/*
 * Opens the real editor on a real processor and checks that face, parameters, menus, pages and
 * libraries agree. Most tests act through OpenEditor, by clicking a labelled target or answering a
 * menu, and then read the result back from the processor or from painted pixels. Positions are
 * written in the face's own 1448 by 1086 units and scaled to the editor's default size before a
 * pixel is read. The later tests close the editor in the middle of an action, since menus and held
 * notes can outlast it.
 */
#include "instruments/qguitar/editor/QGuitarEditor.h"
#include "instrument/pages/FxRackPage.h"
#include "instrument/pages/ScaledPage.h"
#include "instruments/guitar/editor/FaceEditor.h"
#include "instruments/guitar/editor/FretboardView.h"
#include "instruments/guitar/editor/StepBoard.h"
#include "instruments/guitar/editor/tests/OpenFaceEditor.h"
#include "instruments/qguitar/QGuitarProcessor.h"
#include "instruments/qguitar/editor/PianoView.h"
#include "plugin/drawing/FaceSupport.h"
#include "plugin/settings/SettingsPage.h"
#include "testing/AudioThreadChecks.h"
#include "testing/GuiTestSupport.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

namespace corvane::qguitar
{
namespace
{
// The face is 1448 wide and opens at 933 pixels. The same factor takes its height of 1086 to
// 699.75, hence the default height of 700.
constexpr float defaultScale = 933.0f / 1448.0f;

// Takes the parameter's own units, such as 80 for a step or the index of a choice, and converts
// them to the 0 to 1 the host call expects. ASSERT_NE leaves only this helper, so after an unknown
// id the calling test still runs on.
void setPlain (Processor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Reads the value in the parameter's own units, so it compares directly with what setPlain was
// given. The id has to exist, as the pointer is used unchecked.
float plain (Processor& processor, const juce::String& id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

// Reads the colour from the scene data by theme id, whatever theme is active, so a test can
// compare a painted pixel with one theme while another is set. The role is an array of red, green,
// blue and alpha from 0 to 255.
juce::Colour roleIn (const char* themeId, const char* role)
{
    const auto rgba =
        qguitarScene().root["themes"][juce::Identifier (themeId)]["roles"][juce::Identifier (role)];
    return juce::Colour ((juce::uint8) (int) rgba[0], (juce::uint8) (int) rgba[1],
                         (juce::uint8) (int) rgba[2], (juce::uint8) (int) rgba[3]);
}

// Adds menu answers and pixel positions to the shared fixture. onEditor holds only for an editor
// at its default size: face x 130 lands near pixel 84.
struct OpenEditor : guitar::facetest::OpenFaceEditor<Processor>
{
    bool choose (const juce::String& key, int item) { return testing::chooseMenuItem (part (key), item); }
    static juce::Point<int> onEditor (float x, float y) { return scaled (x, y, defaultScale); }
};
} // namespace

TEST (QGuitarScene, HoldsEveryControlTheEditorBindsInEachTheme)
{
    const auto& root = qguitarScene().root;
    EXPECT_EQ (drawing::Scene::designSize (root), juce::Point<float> (1448.0f, 1086.0f));
    // "output" stands here twice on purpose: the sorted lists are compared whole, so a theme needs
    // exactly two knobs with that id.
    juce::StringArray knobs { "compSustain", "compLevel", "driveGain", "driveTone", "chorusRate",
                              "chorusDepth", "delayTime", "delayMix",  "roomMix",   "output",
                              "output",      "dynamics",  "palmMute",  "accent",    "humanize",
                              "timing",      "swing",     "tone",      "presence",  "width" };
    // The escaped bytes are the UTF-8 form of the ellipsis. They go through CharPointer_UTF8
    // because juce::String takes a plain char literal as ASCII.
    const juce::StringArray labels { "Favourite preset",
                                     "Previous preset",
                                     "Choose preset",
                                     "Next preset",
                                     "Compare A",
                                     "Compare B",
                                     "Preset options",
                                     "Tone preset",
                                     "Favourite tone preset",
                                     juce::String (juce::CharPointer_UTF8 ("Save Preset\xe2\x80\xa6")),
                                     juce::String (juce::CharPointer_UTF8 ("Manage Presets\xe2\x80\xa6")),
                                     "Previous source",
                                     "Next source",
                                     "Pattern options",
                                     "Fretboard settings",
                                     "Scale View",
                                     "Audition chord",
                                     "Octave down",
                                     "Octave up",
                                     "Library page" };
    // These must be present in the scene and also marked disabled there. A later test checks that
    // the editor shows them switched off.
    const juce::StringArray unbound { "Main Out", "Output options", "Engine page", "Chords page",
                                      "Motion page" };
    // Unlike the knobs and regions, this list is never sorted, so the scene's displays must come
    // in this very order.
    const juce::StringArray selectors { ".gtr-photo", ".gtr-blend input",  ".gtr-meter",   ".gtr-steps",
                                        ".gtr-neck",  ".gtr-fret-numbers", ".gtr-diagram", ".gtr-piano" };
    juce::StringArray regions { "header",      "source",        "chain",    "pedals",      "amp",
                                "cab",         "room",          "output",   "tone-preset", "play-mode",
                                "performance", "articulations", "strum",    "fretboard",   "chords",
                                "keyboard",    "global",        "signature" };
    regions.sort (false);
    knobs.sort (false);
    // "choice." on pickup 3, playMode 5, articulation 4, boardView 3, chord 6; eleven "control" and
    // four "foot" toggles; six steppers; three menus.
    const std::regex bound (R"(qguitar\.parameter\.[A-Za-z]+\.(control|foot|choice\.\d+|prev|next|menu))");
    for (const char* themeId : { "dark", "dorvik", "dorvik-dark" })
    {
        SCOPED_TRACE (themeId);
        const auto theme = root["themes"][juce::Identifier (themeId)];
        juce::StringArray knobIds, targetIds, targetLabels, shownSelectors, regionIds;
        for (const auto& knob : *theme["knobs"].getArray())
            knobIds.add (drawing::parameterIdOf (knob["id"].toString()));
        int defaultBound = 0;
        for (const auto& t : *theme["targets"].getArray())
        {
            targetIds.add (t["id"].toString());
            targetLabels.add (t["label"].toString());
            // regex_match needs the whole id to fit, so an id that merely contains such a part is
            // not counted.
            defaultBound += std::regex_match (t["id"].toString().toStdString(), bound) ? 1 : 0;
            if (unbound.contains (t["label"].toString()))
            {
                EXPECT_TRUE ((bool) t["disabled"]) << t["label"].toString();
            }
        }
        for (const auto& d : *theme["displays"].getArray())
            shownSelectors.add (d["selector"].toString());
        // An id without the prefix turns into an empty string here, which then fails the
        // comparison with the expected regions.
        for (const auto& r : *theme["regions"].getArray())
            regionIds.add (r["id"].toString().fromFirstOccurrenceOf ("qguitar.region.", false, false));
        regionIds.sort (false);
        knobIds.sort (false);
        EXPECT_EQ (knobIds, knobs);
        // The choices make 3 + 5 + 4 + 3 + 6 = 21. With 11 controls, 4 foot switches, 6 steppers
        // of two buttons each and 3 menus that gives 21 + 11 + 4 + 12 + 3 = 51. Adding or removing
        // a bound target in the scene changes this sum.
        EXPECT_EQ (defaultBound, 51);
        for (const auto& label : labels)
            EXPECT_TRUE (targetLabels.contains (label)) << label;
        for (const auto& label : unbound)
            EXPECT_TRUE (targetLabels.contains (label)) << label;
        for (const char* id : { "qguitar.unmapped.fx-page", "qguitar.unmapped.settings-page",
                                "qguitar.button.library-page", "qguitar.unmapped.tone-preset" })
            EXPECT_TRUE (targetIds.contains (id)) << id;
        EXPECT_EQ (shownSelectors, selectors);
        EXPECT_EQ (regionIds, regions);
    }
}

TEST (QGuitarScene, ItsSourcePicturesAreEmbeddedAndUnknownNamesGiveNothing)
{
    for (const char* name :
         { "qguitarsourcehollow_png", "qguitarsourcehumbucker_png", "qguitarsourceacoustic_png" })
    {
        int size = -1;
        const char* data = findFaceResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (data, (size_t) size).isValid()) << name;
    }
    // "scene.json" is refused because resources are looked up by their generated name, in which
    // the dot is an underscore.
    for (const char* name : { "", "nothing_png", "scene.json" })
    {
        // Starts at a value other than 0, so the 0 expected below can only have been written by
        // the call.
        int size = 7;
        EXPECT_EQ (findFaceResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
}

TEST (QGuitarEditor, OpensAtItsSizeAndShrinksButNeverGrowsTheFace)
{
    OpenEditor e;
    EXPECT_EQ (e.canvas().getComponentID(), "qguitar.face");
    // The three sizes share the face's 4:3 shape: 1448 by 1086, 600 by 450, and 933 by 700 after
    // rounding.
    e.expectSizes ({ 933, 700 }, { 600, 450 }, { 1448.0f, 1086.0f });
}

TEST (QGuitarEditor, PaintsFinishedInEveryTheme)
{
    guitar::facetest::paintInEveryTheme<OpenEditor> (
        juce::File (CORVANE_QGUITAR_ARTIFACTS), "qguitar",
        [] (OpenEditor& e, const juce::Image& image, const char* themeId)
        {
            const auto ink = roleIn (themeId, "--kit-value-ink");
            // The chosen pickup (Middle) lit, Neck on the raised panel.
            const auto lit = OpenEditor::onEditor (130.0f, 367.0f),
                       unlit = OpenEditor::onEditor (37.0f, 367.0f);
            EXPECT_TRUE (testing::pixelMatches (image, lit.x, lit.y, ink, 6));
            EXPECT_TRUE (
                testing::pixelMatches (image, unlit.x, unlit.y, roleIn (themeId, "--panel-high"), 6));
            // The backdrop between the source panel and the pedals, a little shaded by both.
            const auto gap = OpenEditor::onEditor (322.0f, 300.0f);
            EXPECT_TRUE (testing::pixelMatches (image, gap.x, gap.y, roleIn (themeId, "--surface"), 14));
            // The meter's unlit segments on their housing.
            const auto segment = OpenEditor::onEditor (1318.0f, 330.0f);
            EXPECT_TRUE (testing::pixelMatches (image, segment.x, segment.y,
                                                roleIn (themeId, "--plugin-display-well"), 8));
            // The note guide's dot on the B string's first fret of the C shape.
            const auto dot = OpenEditor::onEditor (150.0f + 1265.0f / 24.5f, 736.0f);
            EXPECT_TRUE (testing::pixelMatches (image, dot.x, dot.y, juce::Colour (0xff53e3e6), 8));
            // C3 is note 48, the keyboard's first key before the octave is moved.
            EXPECT_EQ (
                testing::textsNotShown (*e.editor, { "Studio Guitar Stack", "Hollow Single-Coil", "C3" }),
                "");
        });
}

TEST (QGuitarEditor, AnIdleEditorDoesNotRepaint)
{
    OpenEditor e;
    e.expectIdleUntilMoved ("swing", 0.7f);
}

TEST (QGuitarEditor, ADragOnAKnobChangesItsParameterInOneGesture)
{
    OpenEditor e;
    e.expectKnobDragInOneGesture ("accent");
}

TEST (QGuitarEditor, TheSourceButtonsStepRoundTheThreeSources)
{
    OpenEditor e;
    EXPECT_EQ (e.processor.firstEnabledSource(), 0u);
    // The index is read from the processor and the name from the screen, so a step has to reach
    // both. The walk goes from 0 back to 2, on to 0 and on to 1.
    e.click ("Previous source");
    EXPECT_EQ (e.processor.firstEnabledSource(), 2u) << "from the first to the third";
    EXPECT_EQ (testing::textsNotShown (*e.editor, { "Steel Acoustic" }), "");
    e.click ("Next source");
    EXPECT_EQ (e.processor.firstEnabledSource(), 0u) << "wrapping forward";
    e.click ("Next source");
    EXPECT_EQ (e.processor.firstEnabledSource(), 1u);
    EXPECT_EQ (testing::textsNotShown (*e.editor, { "Humbucker" }), "");
}

TEST (QGuitarEditor, TheOctaveButtonsStopAtThreeAndNameTheKeyboardsFirstC)
{
    OpenEditor e;
    auto& keys = e.only<PianoView>();
    // The point lies on the first white key, below the black ones, so it plays the keyboard's base
    // note.
    testing::mouseDown (keys, { 1.0f, 90.0f });
    EXPECT_EQ (keys.soundingNote(), 48);
    testing::mouseUp (keys, { 1.0f, 90.0f }, { 1.0f, 90.0f });
    for (int i = 0; i < 3; ++i)
        e.click ("Octave up");
    EXPECT_EQ (testing::textsNotShown (*e.editor, { "C6", "3" }), "");
    // A fourth press must change nothing: the base stays 48 + 3 * 12 = 84 and does not go on to
    // 96.
    e.click ("Octave up");
    EXPECT_EQ (testing::textsNotShown (*e.editor, { "C6" }), "") << "stops at 3";
    testing::mouseDown (keys, { 1.0f, 90.0f });
    EXPECT_EQ (keys.soundingNote(), 84);
    testing::mouseUp (keys, { 1.0f, 90.0f }, { 1.0f, 90.0f });
    // Six presses lead from 3 down to -3, and the other two show that it stops there. The base is
    // then 48 - 36 = 12, which is C0.
    for (int i = 0; i < 8; ++i)
        e.click ("Octave down");
    EXPECT_EQ (testing::textsNotShown (*e.editor, { "C0", "-3" }), "");
}

TEST (QGuitarEditor, TheMenusAnswerWithTheirActions)
{
    OpenEditor e;
    // Chord tones in the scale-view menu also shows the scale on the board.
    ASSERT_TRUE (e.choose ("Scale View", 3));
    // Menu items count from 1 and the parameter's choices from 0, so item 3 gives the value 2.
    EXPECT_EQ (plain (e.processor, "scaleView"), 2.0f);
    EXPECT_EQ (plain (e.processor, "boardView"), 2.0f);

    // Item 3 sets the eight steps to 80, item 2 clears them, and item 1 brings back the steps of
    // the pattern that is chosen at that moment.
    ASSERT_TRUE (e.choose ("Pattern options", 3));
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ (plain (e.processor, "step" + juce::String (i)), 80.0f) << i;
    {
        // Each track of the step board fills to 80 % of its height (the fill ink just inside it).
        const testing::ScopedTheme dark (1);
        auto& board = e.only<guitar::StepBoard>();
        const auto picture = board.createComponentSnapshot (board.getLocalBounds(), false);
        // Eight tracks with seven gaps of 3 pixels share the width, so 21 comes off before
        // dividing. The tracks run from y 3 down to 15 above the bottom edge.
        const float d = ((float) board.getWidth() - 21.0f) / 8.0f, base = (float) board.getHeight() - 15.0f;
        // On a board 100 high the base is 85 and the fill's top 85 - 82 * 0.8 = 19.4. The samples
        // at y 29 and y 7 then lie inside the fill and in the empty track above it, clear of the
        // boundary itself.
        const float top = base - (base - 3.0f) * 0.8f;
        const auto ink = roleIn ("dark", "--kit-value-ink"), track = roleIn ("dark", "--edge-control");
        for (int i = 0; i < 8; ++i)
        {
            const int cx = (int) std::floor ((float) i * (d + 3.0f) + d / 2.0f);
            EXPECT_TRUE (testing::pixelMatches (picture, cx, (int) std::lround (top + 10.0f), ink, 8)) << i;
            EXPECT_TRUE (testing::pixelMatches (picture, cx, (int) std::lround (top - 12.0f), track, 8)) << i;
        }
    }
    ASSERT_TRUE (e.choose ("Pattern options", 2));
    EXPECT_EQ (plain (e.processor, "step1"), 0.0f);
    // The pattern is changed before its item is chosen, so the 85 and 0 below have to come from
    // the new pattern and not from the steps cleared above.
    setPlain (e.processor, "pattern", 1.0f);
    ASSERT_TRUE (e.choose ("Pattern options", 1));
    EXPECT_EQ (plain (e.processor, "step1"), 85.0f) << "16th Funk's first step";
    EXPECT_EQ (plain (e.processor, "step2"), 0.0f);

    ASSERT_TRUE (e.choose ("Fretboard settings", 3));
    EXPECT_EQ (e.processor.cellLabels(), 2);

    setPlain (e.processor, "driveOn", 1.0f);
    // Moves the library off entry 0 first, so finding it there afterwards is the menu's doing.
    e.processor.chainLibrary().load (2);
    ASSERT_TRUE (e.choose ("Preset options", 2));
    EXPECT_EQ (e.processor.chainLibrary().current, 0);
    EXPECT_EQ (plain (e.processor, "driveOn"), 0.0f) << "Studio Guitar Stack's chain";

    // With no user tone preset the manage menu's first item names nothing to delete.
    const auto tones = e.processor.toneLibrary().entries.size();
    // In manageTonePresetsMenu the disabled placeholder also has id 1, and applyManageChoice
    // refuses 1 while there is no user preset. The number of entries therefore stays as it was.
    ASSERT_TRUE (e.choose (juce::CharPointer_UTF8 ("Manage Presets\xe2\x80\xa6"), 1));
    EXPECT_EQ (e.processor.toneLibrary().entries.size(), tones);
}

TEST (QGuitarEditor, AMenuAnsweredAfterTheEditorClosedDoesNothing)
{
    OpenEditor e;
    // The var shares ownership of the menu's answer object, so the object outlives the editor.
    // Calling it later is like a user answering a menu whose editor has already closed, and the
    // callback must not reach into the destroyed editor.
    auto scale = e.part ("Scale View").getProperties()["menuChoice"];
    auto steps = e.part ("Pattern options").getProperties()["menuChoice"];
    ASSERT_NE (scale.getDynamicObject(), nullptr);
    e.editor.reset();
    // The same item ids as in the menu test above, where they set scaleView to 2 and step1 to 0.
    // Here the parameters have to keep their starting values.
    const juce::var chordTones (3), clear (2);
    scale.getDynamicObject()->invokeMethod ("choose", juce::var::NativeFunctionArgs (scale, &chordTones, 1));
    steps.getDynamicObject()->invokeMethod ("choose", juce::var::NativeFunctionArgs (steps, &clear, 1));
    EXPECT_EQ (plain (e.processor, "scaleView"), 0.0f);
    EXPECT_EQ (plain (e.processor, "boardView"), 0.0f);
    EXPECT_EQ (plain (e.processor, "step1"), 80.0f);
}

TEST (QGuitarEditor, ThePageTabsShowTheRackAndTheSettingsOverTheUpperFace)
{
    OpenEditor e;
    // These references are used across the page changes below, so a page has to hide the controls
    // it covers and not destroy them.
    auto& pedal = e.part ("qguitar.parameter.driveOn.foot");
    auto& playMode = e.part ("qguitar.parameter.playMode.choice.0");
    auto& source = e.part ("Previous source");
    e.click ("FX page");
    EXPECT_EQ (e.face().pages().current, 3);
    auto* rack = dynamic_cast<plugin::FxRackPage*> (e.face().pages().find (3));
    ASSERT_NE (rack, nullptr);
    EXPECT_TRUE (rack->isVisible());
    // The bounds are in face units: x 326 to 1426 and y 110 to 664. That is the pages' 709 by 357
    // layout enlarged by about 1.55.
    EXPECT_EQ (rack->getBounds(), juce::Rectangle<int> (326, 110, 1100, 554));
    EXPECT_FALSE (pedal.isVisible());
    EXPECT_FALSE (playMode.isVisible()) << "under the covered strip left of the page";
    // The source panel lies to the left of the page, so its buttons stay in use while the rack is
    // open.
    EXPECT_TRUE (source.isVisible());

    e.click ("Settings page");
    EXPECT_EQ (e.face().pages().current, 5);
    auto* scaled = dynamic_cast<plugin::ScaledPage*> (e.face().pages().find (5));
    ASSERT_NE (scaled, nullptr);
    // The same size as the body in rackDescription, so both pages fill the area at the same scale.
    EXPECT_EQ (scaled->designWidth, 709);
    EXPECT_EQ (scaled->designHeight, 357);
    EXPECT_NE (dynamic_cast<plugin::SettingsPage*> (&scaled->getChild()), nullptr);
    EXPECT_FALSE (rack->isVisible());

    e.click ("Library page");
    // Page 0 is the bare face: the covered controls must come back once no page is open.
    EXPECT_EQ (e.face().pages().current, 0);
    EXPECT_TRUE (pedal.isVisible());
    EXPECT_TRUE (playMode.isVisible());
    for (const char* label : { "Main Out", "Output options", "Engine page", "Chords page", "Motion page" })
    {
        SCOPED_TRACE (label);
        EXPECT_FALSE (e.target (label).isEnabled());
        EXPECT_EQ (e.target (label).getTooltip(), "Not connected yet");
    }
}

TEST (QGuitarEditor, ThePresetAndToneButtonsReachTheirLibraries)
{
    OpenEditor e;
    auto& chains = e.processor.chainLibrary();
    auto& tones = e.processor.toneLibrary();
    e.click ("Next preset");
    EXPECT_EQ (chains.current, 1);
    EXPECT_EQ (testing::textsNotShown (*e.editor, { "Clean Chime" }), "");
    e.click ("Favourite preset");
    EXPECT_TRUE (chains.isFavourite (1));
    const int tone = tones.current;
    // The index is passed to isFavourite below, so a tone preset has to be current.
    ASSERT_GE (tone, 0);
    e.click ("Favourite tone preset");
    EXPECT_TRUE (tones.isFavourite (tone));
    // The first star went to chain entry 1, the current one, and the second belongs to the tone
    // library. A mark on chain entry 0 would mean that a star reached the wrong list or entry.
    EXPECT_FALSE (chains.isFavourite (0));
    EXPECT_TRUE (e.target ("Compare B").isEnabled());
    EXPECT_TRUE (e.target ("Tone preset").isEnabled());
    EXPECT_EQ (e.target ("Audition chord").getTooltip(), "Audition chord");
}

TEST (QGuitarEditor, TheNeckRefusesFretsOutsideTheRangeAndTheGuideFollowsTheChord)
{
    OpenEditor e;
    auto& neck = e.only<guitar::FretboardView>();
    // A fret's position is its number times this width, about 51.6, so fret 5 is at x 258 and fret
    // 9 at x 465. The presses at y 12 are on the high E string, whose open note is 64.
    const float slot = 1265.0f / 24.5f;
    const auto atFret = [slot] (int fret) { return (float) fret * slot; };
    setPlain (e.processor, "fretRange", 2.0f); // 1 - 7
    testing::mouseDown (neck, { atFret (9), 12.0f });
    EXPECT_EQ (neck.soundingNote(), -1) << "fret 9 lies outside 1 - 7";
    testing::mouseDown (neck, { atFret (5), 12.0f });
    EXPECT_EQ (neck.soundingNote(), 64 + 5);
    testing::mouseUp (neck, { atFret (5), 12.0f }, { atFret (5), 12.0f });

    // G Major's shape holds fret 3 on the high E string; C Major's does not.
    const auto dotAt = [&] (int fret)
    {
        // The neck is painted anew under the dark theme on each call, so the answer reflects the
        // parameters as they are at that moment.
        const testing::ScopedTheme dark (1);
        const auto picture = neck.createComponentSnapshot (neck.getLocalBounds(), false);
        // An open string's dot sits a quarter slot in, near x 13; fret 3 is at x 155.
        const int x = (int) std::lround (fret == 0 ? slot * 0.25f : ((float) fret) * slot);
        return testing::pixelMatches (picture, x, 12, juce::Colour (0xff53e3e6), 8);
    };
    // The three checks look at the same pixel, so only the change of chord, and then the guide
    // being switched off, can explain the different answers.
    EXPECT_FALSE (dotAt (3));
    setPlain (e.processor, "chord", 3.0f);
    EXPECT_TRUE (dotAt (3));
    setPlain (e.processor, "noteGuide", 0.0f);
    EXPECT_FALSE (dotAt (3)) << "no guide, no shape";
}
} // namespace corvane::qguitar

namespace corvane::qguitar
{
TEST (QGuitarEditor, ItsDisplaysFollowAThemeChangeWhileOpen)
{
    const testing::ScopedTheme dark (1);
    OpenEditor e;
    // Set while the editor is already open, so displays that kept a colour from opening would
    // still show the dark theme. The scopes unwind in reverse order: this one, the editor, then
    // the dark one.
    const testing::ScopedTheme light (0);
    // Sends the change notice through the editor and its children, giving them the chance to fetch
    // their colours again.
    e.editor->sendLookAndFeelChange();
    const auto image = testing::paintInTheme (*e.editor, 0);
    // The pickup blend's thumb (at 40 %) and a step's knob take the light theme's ink.
    const auto thumb = OpenEditor::onEditor (32.0f + 6.0f + 258.0f * 0.4f, 438.0f);
    // The thumb's centre starts at 32 + 6 and travels 258, so at 40 % it stands at face x 141.2.
    // The next check, against the dark ink, shows that the two inks differ by more than the
    // tolerance.
    EXPECT_TRUE (testing::pixelMatches (image, thumb.x, thumb.y, roleIn ("dorvik", "--kit-value-ink"), 8));
    EXPECT_FALSE (testing::pixelMatches (image, thumb.x, thumb.y, roleIn ("dark", "--kit-value-ink"), 8));
    auto& board = e.only<guitar::StepBoard>();
    // The first track is (width - 21) / 8 wide, so its centre is at (width - 21) / 16. The board's
    // bounds are in face units and still have to be scaled by onEditor.
    const auto foot = board.getBounds().getBottomLeft().toFloat() +
                      juce::Point<float> (((float) board.getWidth() - 21.0f) / 16.0f, -5.5f);
    const auto dot = OpenEditor::onEditor (foot.x, foot.y);
    EXPECT_TRUE (testing::pixelMatches (image, dot.x, dot.y, roleIn ("dorvik", "--kit-value-ink"), 10));
}

TEST (QGuitarEditor, AKeyHeldWithTheMouseIsLetGoWhenTheEditorCloses)
{
    OpenEditor e;
    // Play mode 3 with the timing and humanising parameters at 0 lets a note reach the very next
    // block unchanged, so each block can be compared exactly.
    setPlain (e.processor, "playMode", 3.0f);
    setPlain (e.processor, "humanize", 0.0f);
    setPlain (e.processor, "timing", 0.0f);
    setPlain (e.processor, "realisticBehavior", 0.0f);
    e.processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    const auto play = [&]
    {
        buffer.clear();
        juce::MidiBuffer midi;
        e.processor.processBlock (buffer, midi);
        int count = 0;
        const auto* notes = e.processor.blockNotes (count);
        std::vector<std::pair<int, bool>> heard;
        for (int i = 0; i < count; ++i)
            heard.emplace_back (notes[i].note, notes[i].noteOn);
        return heard;
    };
    auto& keys = e.only<PianoView>();
    testing::mouseDown (keys, { 1.0f, 90.0f });
    // Running a block while the key is down takes the note-on from the queue, which leaves the
    // note-off alone in the block after closing.
    EXPECT_EQ (play(), (std::vector<std::pair<int, bool>> { { 48, true } }));
    // Destroys the editor while the processor lives on; the piano view has to queue its note-off
    // on the way out, or the note would go on sounding.
    e.editor.reset();
    EXPECT_EQ (play(), (std::vector<std::pair<int, bool>> { { 48, false } })) << "closed mid-press";
}
} // namespace corvane::qguitar

namespace corvane::qguitar
{
TEST (QGuitarEditor, OpensAndClosesWhileAudioRunsOnAnotherThread)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 256);
    {
        // Lives only inside the inner braces, so the background audio has ended before this thread
        // calls processBlock itself further down.
        const testing::BackgroundAudio audio (processor);
        for (int i = 0; i < 3; ++i)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (editor->getWidth(), 933);
            // A key held as it closes, its note-off queued while the audio thread reads the queue.
            if (auto* keys = dynamic_cast<PianoView*> (testing::findComponent (*editor, "keyboard")))
                testing::mouseDown (*keys, { 1.0f + 40.0f * (float) i, 90.0f });
            testing::runMessages (60);
            // JUCE wants the processor told before the editor is destroyed. Otherwise it would
            // keep the old pointer as its active editor, and createEditorIfNeeded would hand that
            // back on the next round.
            processor.editorBeingDeleted (editor.get());
        }
    }
    // One block more takes the last note-off from the queue.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // Covers the whole MIDI range, so a note left hanging by any of the three rounds is found
    // whichever key it was.
    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (processor.isHeldKey (note)) << note;
}
} // namespace corvane::qguitar
