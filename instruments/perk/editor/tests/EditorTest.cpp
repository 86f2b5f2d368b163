/*
 * Drives the editor and its face with simulated clicks, drags, ticks and rendered blocks, then
 * compares what the face shows with what the processor holds. Most tests start from a FaceRig,
 * which loads a pack into a processor before building the face over it. Button presses, pack
 * loading and focus changes finish later, through the message loop or in the background, so those
 * steps wait for a condition before checking. Where the face has to pick up a change made on the
 * processor, tick is called by hand.
 */
#include "instrument/faces/tests/RepaintCounter.h"
#include "instruments/perk/editor/FaceFormats.h"
#include "instruments/perk/editor/PatternCells.h"
#include "instruments/perk/editor/tests/EditorFixtures.h"
#include "platform/TextInputWindowMark.h"
#include "plugin/editor/EditorSize.h"
#include "testing/ParameterGestures.h"

namespace corvane::perk
{
namespace
{
namespace testing = corvane::testing;
using fixtures::Face;
using fixtures::FaceRig;

juce::Point<float> centreOf (juce::Rectangle<int> r)
{
    // Converting before taking the centre keeps the half pixel: a width of 15 gives 7.5, not 7.
    return r.toFloat().getCentre();
}

TEST (PerkEditor, ScalesTheFaceAsAWholeToTheWindow)
{
    fixtures::LoadedPerk rig;
    Editor editor (*rig.perk);
    EXPECT_EQ (editor.getWidth(), 1050);
    EXPECT_EQ (editor.getHeight(), 700);
    // 525 is exactly three quarters of 700, but 788 is 787.5 rounded up, so the two axes have
    // slightly different factors and are checked apart.
    editor.setSize (788, 525);
    const auto& t = editor.getFace().getTransform();
    EXPECT_FLOAT_EQ (t.mat00, 788.0f / 1050.0f);
    EXPECT_FLOAT_EQ (t.mat11, 0.75f);
    // The face keeps its design size; only its transform shrinks it.
    EXPECT_EQ (editor.getFace().getWidth(), 1050);
    EXPECT_EQ (editor.getFace().getHeight(), 700);
}

TEST (PerkEditor, TheSettingsTabBuildsItsPageOnceAndItsLabelShowsAsCurrent)
{
    fixtures::LoadedPerk rig;
    auto editor = std::make_unique<Editor> (*rig.perk);
    auto& f = editor->getFace();
    // Nothing exists at index 5 until the tab is clicked, which shows that the page is not built
    // with the face.
    EXPECT_EQ (f.pageStack.find (5), nullptr);
    for (auto& t : f.tabHits)
        if (t->getTitle() == "Settings tab")
            testing::click (*t, centreOf (t->getLocalBounds()));
    ASSERT_EQ (f.pageStack.current, 5);
    auto* page = f.pageStack.find (5);
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getBounds(), Face::pageArea());
    // Leaving the page and returning must give the same pointer, so the page survives while
    // another one shows.
    f.pageStack.show (0);
    f.pageStack.show (5);
    EXPECT_EQ (f.pageStack.find (5), page) << "a page is made once";
    // Closed while its settings page shows.
    editor.reset();
}

TEST (PerkFace, WithoutAHitTheHitControlsAreDisabledAndNoVolumeKnobExists)
{
    FaceRig r;
    auto& f = *r.face;
    ASSERT_NE (f.volumeKnob, nullptr) << "the first family's first hit is selected at the start";
    EXPECT_TRUE (f.playHit.isEnabled());
    // An index outside the families clears the hit. The volume knob is then removed altogether,
    // while the other hit controls stay but are disabled.
    f.selectFamily (-1);
    EXPECT_EQ (f.volumeKnob, nullptr);
    for (auto* c :
         std::initializer_list<juce::Component*> { &f.panKnob, &f.pitchKnob, &f.playHit, &f.sourceChoice })
        EXPECT_FALSE (c->isEnabled()) << c->getTitle();
}

TEST (PerkFace, ThePlayHitButtonIsUncoveredAndQueuesTheHitsNoteOnAndOff)
{
    FaceRig r;
    auto& f = *r.face;
    // getComponentAt finds nothing in an invisible component, and a new component starts
    // invisible.
    f.setVisible (true);
    const auto at = centreOf (Face::playHitBounds());
    ASSERT_EQ (f.getComponentAt (at.toInt()), &f.playHit) << "something covers the play-hit button";
    // Empties the queue, so the comparison below sees only the notes of this click.
    r.queuedNotes();
    const auto local = centreOf (f.playHit.getLocalBounds());
    testing::click (f.playHit, local);
    // queuedNotes reports a note-off as the negated key, so 48, -48 is one press and release of
    // the first conga.
    EXPECT_EQ (r.queuedNotes(), (std::vector<int> { 48, -48 }));

    // The second articulation of the congas is their second source, on its own key.
    fixtures::press (f.articulationButtons[1]);
    testing::click (f.playHit, local);
    EXPECT_EQ (r.queuedNotes(), (std::vector<int> { 49, -49 }));
}

TEST (PerkFace, AClickedCellTakesTheLevelThatComesBackFromASavedProject)
{
    FaceRig r;
    auto& f = *r.face;
    // The half offsets used below aim at the middle of a cell: step 5 spans 5/16 to 6/16 of the
    // width, and row 2 spans 2/4 to 3/4 of the height.
    const auto cell = f.stepGrid.getBounds().toFloat();
    // Row 2, step 5 of the 4 x 16 grid.
    testing::click (f.stepGrid, { cell.getWidth() * 5.5f / 16.0f, cell.getHeight() * 2.5f / 4.0f });
    EXPECT_EQ (r.processor().stepVelocity (2, 5), drawnCellLevel);

    juce::MemoryBlock state;
    r.processor().getStateInformation (state);
    // A second processor receives the state, so the level found there can only have come through
    // the saved data.
    fixtures::LoadedPerk reopened;
    reopened.perk->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (reopened.perk->stepVelocity (2, 5), drawnCellLevel);
    // Comparing the whole text also catches a change in a cell that was not clicked.
    EXPECT_EQ (reopened.perk->patternText(), r.processor().patternText());
}

TEST (PerkFace, PatternArrowsWrapAndLoadThePattern)
{
    FaceRig r;
    auto& f = *r.face;
    // The box's ids run from 1 to 5. Back from 1 wraps to 5, forward from 5 wraps to 1, and 3 to 4
    // is the plain step.
    const struct
    {
        juce::Button* arrow;
        int fromId, toId;
    } cases[] = { { &f.previousPattern, 1, 5 }, { &f.nextPattern, 5, 1 }, { &f.nextPattern, 3, 4 } };
    for (const auto& c : cases)
    {
        // Sets the starting id without a notification, so the arrow is what loads a pattern.
        f.patternBox.setSelectedId (c.fromId, juce::dontSendNotification);
        fixtures::press (*c.arrow);
        EXPECT_TRUE (testing::runMessagesUntil ([&] { return f.patternBox.getSelectedId() == c.toId; }))
            << c.fromId << " -> " << c.toId;
        // Ids count from 1 and presets from 0, hence toId - 1. The check polls because the load
        // may follow the press through the message loop.
        EXPECT_TRUE (testing::runMessagesUntil (
            [&] { return r.processor().patternText() == patternPresetText (c.toId - 1); }))
            << c.toId;
    }
}

TEST (PerkFace, ClearPatternShowsEmptyWithoutLoadingItAgain)
{
    FaceRig r;
    auto& f = *r.face;
    int loads = 0;
    const auto loading = f.patternBox.onChange;
    // Wraps the box's own handler to count its calls while it still does its work.
    f.patternBox.onChange = [&]
    {
        ++loads;
        loading();
    };
    // Puts a hit in the pattern first, so that clearing it has something to remove.
    r.processor().setStep (0, 0, 90);
    fixtures::press (f.clearPatternButton);
    EXPECT_EQ (f.patternBox.getSelectedId(), emptyPatternIndex + 1);
    EXPECT_EQ (loads, 0);
    // 64 dots are 4 rows of 16 empty steps.
    EXPECT_EQ (r.processor().patternText(), juce::String::repeatedString (".", 64));
}

TEST (PerkFace, AFamilyToggleFollowsItsSourcesAndSwitchesThem)
{
    FaceRig r;
    auto& f = *r.face;
    // The toggles are read after a tick, which brings them in line with the processor's
    // parameters.
    f.tick();
    ASSERT_TRUE (f.powerToggles[0].getToggleState());
    // The congas are sources 0 and 1: one switched off elsewhere turns the toggle off.
    fixtures::set (r.processor(), "source2enabled", 0.0f);
    f.tick();
    EXPECT_FALSE (f.powerToggles[0].getToggleState());
    EXPECT_TRUE (f.powerToggles[1].getToggleState());

    // The recorder must exist before the press. The family has two sources, and two gestures begin
    // and end, although the first source was already on.
    testing::ParameterGestures gestures (r.processor());
    fixtures::press (f.powerToggles[0]);
    // Parameter ids count from 1, so these two belong to sources 0 and 1.
    EXPECT_EQ (r.processor().parameterState().getRawParameterValue ("source1enabled")->load(), 1.0f);
    EXPECT_EQ (r.processor().parameterState().getRawParameterValue ("source2enabled")->load(), 1.0f);
    EXPECT_EQ (gestures.begun.size(), 2u);
    EXPECT_EQ (gestures.ended.size(), 2u);
}

TEST (PerkFace, ATabActsOnlyOnAReleaseInsideAndPagesAreBuiltOnFirstShow)
{
    FaceRig r;
    auto& f = *r.face;
    Editor::Face::TabHit* fx = nullptr;
    for (auto& t : f.tabHits)
        if (t->getTitle() == "FX tab")
            fx = t.get();
    ASSERT_NE (fx, nullptr);
    EXPECT_EQ (f.pageStack.find (3), nullptr);
    const auto inside = centreOf (fx->getLocalBounds());
    testing::mouseDown (*fx, inside);
    // The release lands 100 pixels below the press, outside the tab, so the page must neither
    // change nor be built.
    testing::mouseUp (*fx, inside, { inside.x, inside.y + 100.0f });
    EXPECT_EQ (f.pageStack.current, 0);
    EXPECT_EQ (f.pageStack.find (3), nullptr);

    testing::click (*fx, inside);
    EXPECT_EQ (f.pageStack.current, 3);
    ASSERT_NE (f.pageStack.find (3), nullptr);
    // Showing one page must not build the others.
    EXPECT_EQ (f.pageStack.find (5), nullptr);
    // The page hides the controls beneath it, the volume knob made after the pages included.
    f.tick();
    EXPECT_FALSE (f.stepGrid.isVisible());
    ASSERT_NE (f.volumeKnob, nullptr);
    EXPECT_FALSE (f.volumeKnob->isVisible());
    EXPECT_TRUE (f.masterKnob.isShowing() || !f.masterKnob.isVisible());

    // Back on page 0, the controls that were hidden must return, the volume knob among them.
    f.pageStack.show (0);
    EXPECT_TRUE (f.stepGrid.isVisible());
    EXPECT_TRUE (f.volumeKnob->isVisible());
}

TEST (PerkFace, AKnobDragIsOneGesture)
{
    FaceRig r;
    auto& f = *r.face;
    testing::ParameterGestures gestures (r.processor());
    const auto c = centreOf (f.masterKnob.getLocalBounds());
    testing::mouseDown (f.masterKnob, c);
    // Eight moves of 5 pixels each: a knob that opened a gesture per move would record eight
    // instead of one.
    for (int dy = 5; dy <= 40; dy += 5)
        testing::mouseDrag (f.masterKnob, c, { c.x, c.y - (float) dy });
    testing::mouseUp (f.masterKnob, c, { c.x, c.y - 40.0f });
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended.size(), 1u);
    // A smaller y is further up, so this drag raises the value.
    EXPECT_GT (r.processor().parameterState().getRawParameterValue ("output")->load(), 0.0f);
}

TEST (PerkFace, TheSequencerRowsFollowTheFamilyUnlessAPresetSetThem)
{
    {
        FaceRig r;
        // The congas have two hits: rows 0 and 1 take them, rows 2 and 3 keep their keys.
        EXPECT_EQ (r.processor().keysText(), "48,49,50,51");
        // The third tile is family 2, whose two hits sit on keys 52 and 53. Rows 2 and 3 keep 50
        // and 51.
        fixtures::press (r.face->familyTiles[2]);
        EXPECT_EQ (r.processor().keysText(), "52,53,50,51");
    }
    FaceRig r;
    // The face goes first, so that the new one is built over rows that are already set.
    r.face.reset();
    for (int row = 0; row < 4; ++row)
        r.processor().setRowKey (row, 56 + row);
    r.face = std::make_unique<Face> (r.processor());
    EXPECT_EQ (r.processor().keysText(), "56,57,58,59");
    // Families hold two keys each from 48 up, so key 56 gives (56 - 48) / 2 = 4.
    EXPECT_EQ (r.face->browser.selectedFamily(), 4) << "the family holding row 0's key is shown";
}

TEST (PerkFace, APackLoadedBehindTheFaceKeepsTheRowsAProjectSet)
{
    FaceRig r;
    auto& f = *r.face;
    const auto other = fixtures::writePerkPack (r.rig.root, "corvane.factory.perk.other");
    // A project restored while the face is open: its rows, then its pack, loaded in the background.
    for (int row = 0; row < 4; ++row)
        r.processor().setRowKey (row, 59 - row);
    // The rows are written before the pack is requested, so a load that reset them to the first
    // family would show in the final check.
    r.processor().requestPack (juce::String (other.string()));
    EXPECT_TRUE (
        fixtures::waitFor ([&] { return r.processor().snapshotStatus().packPath.endsWith ("other"); }));
    // The wait covers only the processor's load; this tick lets the face notice the new pack.
    f.tick();
    EXPECT_TRUE (f.browser.pageFamilies().size() == 6) << "the face shows the new pack";
    EXPECT_EQ (r.processor().keysText(), "59,58,57,56");

    // A pack chosen on the face is a new start: the rows follow its first family.
    auto menu = f.moreMenu();
    // Stays -1 if the seed pack is not listed, which the assertion below turns into a failure.
    // Pack entries in the menu are numbered from 100 in the order of packFolders.
    int seed = -1;
    for (int i = 0; i < f.packFolders.size(); ++i)
        if (f.packFolders[i].getFileName() == "corvane.factory.perk.seed")
            seed = 100 + i;
    ASSERT_GE (seed, 100);
    menu.answer (seed);
    // The first family has two hits, so rows 0 and 1 take 48 and 49, while 57 and 56 remain from
    // the project.
    EXPECT_EQ (r.processor().keysText(), "48,49,57,56");
}

TEST (PerkFace, AnIdleFaceRepaintsNothingAndAChangeRepaintsItsArea)
{
    FaceRig r;
    auto& f = *r.face;
    // Without the timer, only the ticks below can cause updates, so the counts can be compared.
    f.stopTimer();
    shell::testing::RepaintCounter counter (f);
    // The first tick may still repaint for the initial state, so the baseline is taken after it.
    f.tick();
    const auto settled = counter.repaints();
    for (int i = 0; i < 5; ++i)
        f.tick();
    EXPECT_EQ (counter.repaints(), settled);
    fixtures::set (r.processor(), "decay", 400.0f);
    f.tick();
    EXPECT_GT (counter.repaints(), settled);
    f.setCachedComponentImage (nullptr); // the counter goes before the face
}

TEST (PerkFace, TheModulationWheelShowsTheValueTheProcessorPlays)
{
    FaceRig r;
    auto& f = *r.face;
    f.modWheel.setValue (90);
    // A block is rendered before the tick, so the wheel is compared with the value the processor
    // holds after playing.
    r.rig.render (64);
    f.tick();
    EXPECT_EQ (r.processor().modulation(), 90);
    EXPECT_EQ (f.modWheel.getValue(), 90);
    // The host's controller 1 moves the shown wheel without the face writing it back.
    juce::MidiBuffer cc;
    cc.addEvent (juce::MidiMessage::controllerEvent (1, 1, 20), 0);
    r.rig.render (64, cc);
    f.tick();
    EXPECT_EQ (f.modWheel.getValue(), 20);
    // A further block without MIDI would expose an old 90 sent back by the face; the host's 20
    // must stand.
    r.rig.render (64);
    EXPECT_EQ (r.processor().modulation(), 20);
}
} // namespace
} // namespace corvane::perk

namespace corvane::plugin::testing
{
void ignoreXErrors();
}

namespace corvane::perk
{
namespace
{
/** Runs the message loop until the window's text-input mark is as expected, for at most two
    seconds: focus changes reach the watcher through the message loop. */
bool markBecomes (juce::Component& window, bool expected)
{
    // The peer is used without a check, so the window must already be on the desktop; the test
    // asserts that first.
    const auto marked = [&] { return platform::hasTextInputMark (window.getPeer()->getNativeHandle()); };
    return corvane::testing::runMessagesUntil ([&] { return marked() == expected; }, 2000);
}

TEST (PerkEditorWindow, TheSearchFieldMarksTheWindowForTypingWhileFocused)
{
    plugin::testing::ignoreXErrors();
    fixtures::LoadedPerk rig;
    Editor editor (*rig.perk);
    // Only a component on the desktop has a native window to carry the mark.
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_NE (editor.getPeer(), nullptr);
    auto& f = editor.getFace();
    f.searchField.grabKeyboardFocus();
    EXPECT_TRUE (markBecomes (editor, true));
    // The knob is made focusable so that focus can move from the search field to another control
    // in the same window, which must clear the mark.
    f.masterKnob.setWantsKeyboardFocus (true);
    f.masterKnob.grabKeyboardFocus();
    EXPECT_TRUE (markBecomes (editor, false));
}
} // namespace
} // namespace corvane::perk
