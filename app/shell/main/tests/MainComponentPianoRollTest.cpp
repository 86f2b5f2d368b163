/*
 * Runs the main component through its piano-roll paths: opening on a target, editing notes by
 * command, undoing in mid-drag, and choosing which piano roll the note commands reach. The fixture
 * builds the project straight in the document, then refreshes the patterns view last so that it
 * sees the finished data. Tests act through the component's own calls and commands, and read the
 * result back from the part's notes, the docked view or the status text. A note added directly to
 * the document needs a refresh of the roll before the roll can select it.
 */
#include "app/library/settings/AppearanceSettings.h"
#include "app/shell/main/CommandIds.h"
#include "app/shell/main/tests/MainComponentFixture.h"

#include "app/views/patterns/PatternsView.h"

namespace mirelo::testing
{
namespace
{
/** Pattern "p1" with instruments "c1" and "c2", a SONG clip of it, one of pattern "p2" and an
    audio clip. */
struct MainPianoRoll : public MainComponentFixture
{
    // Bound while members initialise, before the constructor body runs, so it relies on the base
    // fixture having built main by then.
    PianoRollView& roll = *main->getPianoRollView();
    juce::ValueTree part, patternClip, otherClip, audioClip;

    MainPianoRoll()
    {
        auto pattern = doc().addPattern ("p1", "Pattern 1", 3840, {});
        doc().addPattern ("p2", "Pattern 2", 3840, {});
        doc().addChannel ("c1", "Lead", {}, 60, {});
        doc().addChannel ("c2", "Bass", {}, 48, {});
        part = doc().findOrAddPart (pattern, "c1");
        doc().findOrAddPart (pattern, "c2");
        auto arrangement = tree().getOrCreateChildWithName (ids::ARRANGEMENT, nullptr);
        auto track = juce::ValueTree (ids::ARRTRACK);
        arrangement.appendChild (track, nullptr);
        patternClip = clip (track, "pattern", "p1");
        otherClip = clip (track, "pattern", "p2");
        // Carries the ref "p1" as well, so its type alone sets it apart from patternClip. A check
        // that compared refs without looking at the type would wrongly keep it.
        audioClip = clip (track, "audio", "p1");
        // Empties the history so that an undo in a test cannot reach back into this set-up.
        doc().getUndoManager().clearUndoHistory();
        main->getPatternsView()->refreshFromProject();
    }

    static juce::ValueTree clip (juce::ValueTree track, const juce::String& type, const juce::String& ref)
    {
        juce::ValueTree item (ids::ITEM);
        item.setProperty (ids::itemType, type, nullptr);
        item.setProperty (ids::ref, ref, nullptr);
        track.appendChild (item, nullptr);
        return item;
    }

    // A part with no NOTES child counts as 0, because getChildWithName then gives an invalid tree,
    // which has no children.
    int noteCount() { return part.getChildWithName (ids::NOTES).getNumChildren(); }
};

TEST_F (MainPianoRoll, OpeningOnATargetShowsThePianoRollAndKeepsOnlyAClipOfThatPattern)
{
    struct Case
    {
        const char* label;
        juce::ValueTree MainPianoRoll::*clip;
        bool kept;
    };
    // The kept clip comes first on purpose: the two later cases then also show that opening with
    // an unsuitable clip drops the one held from before.
    const Case cases[] = { { "its own pattern clip", &MainPianoRoll::patternClip, true },
                           { "a clip of another pattern", &MainPianoRoll::otherClip, false },
                           { "an audio clip", &MainPianoRoll::audioClip, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Each round leaves the piano roll docked, so going back to Patterns makes the next round
        // prove the switch again. It also sets the view that the stored "workspaceView" must still
        // name after the piano roll has opened.
        main->setDockedView (View::Patterns);
        main->openPianoRoll ("p1", "c2", this->*c.clip);
        EXPECT_EQ (main->getDockedView(), View::PianoRoll);
        EXPECT_EQ (main->getActiveView(), View::PianoRoll);
        EXPECT_TRUE (main->getView (View::PianoRoll)->isVisible());
        EXPECT_EQ (readIntSetting ("workspaceView", -1), (int) View::Patterns) << "never reopened on";
        EXPECT_TRUE (roll.hasValidTarget());
        EXPECT_EQ (main->getPatternsView()->selectedChannelId, "c2");
        EXPECT_EQ (main->getPianoRollClip().isValid(), c.kept);
        EXPECT_TRUE (main->getStatusMessage().isEmpty());
    }
}

TEST_F (MainPianoRoll, AStaleTargetSaysSoUnlessRecording)
{
    struct Case
    {
        juce::String pattern, channel;
        bool recording;
        juce::String message;
    };
    const Case cases[] = {
        { "gone", "c1", false, "That piano-roll target is no longer available." },
        { "p1", "gone", false, "That piano-roll target is no longer available." },
        { "p2", "c1", false, "That piano-roll target is no longer available." },
        { "gone", "c1", true, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pattern + "/" + c.channel);
        // Clears the text of the round before; otherwise the recording case, which expects no
        // message, would find the old one.
        main->postStatus ({}, 0);
        MainComponentTestAccess::setRecordArmed (*main, c.recording, RecordMode::SCORE);
        main->openPianoRoll (c.pattern, c.channel, patternClip);
        EXPECT_EQ (main->getStatusMessage(), c.message);
        EXPECT_EQ (main->getDockedView(), View::Patterns);
        EXPECT_FALSE (main->getPianoRollClip().isValid());
    }
}

TEST_F (MainPianoRoll, NoteRowsActOnTheDockedPianoRoll)
{
    main->openPianoRoll ("p1", "c1", {});
    doc().addNote (part, 960, 240, 60, 100);
    doc().getUndoManager().clearUndoHistory();
    roll.refreshFromProject();
    roll.selectAll();

    const auto pitch = [this] { return (int) part.getChildWithName (ids::NOTES).getChild (0)[ids::n]; };
    // The pitch goes 60 + 1 = 61, then 61 - 12 = 49. Duplicating makes two notes and the delete
    // removes one of them, so the selection after a duplicate covers a single note.
    EXPECT_TRUE (perform (commands::transposeUp));
    EXPECT_EQ (pitch(), 61);
    EXPECT_TRUE (perform (commands::octaveDown));
    EXPECT_EQ (pitch(), 49);
    EXPECT_TRUE (perform (commands::duplicate));
    EXPECT_EQ (noteCount(), 2);
    EXPECT_TRUE (perform (commands::deleteSelection));
    EXPECT_EQ (noteCount(), 1);
}

TEST_F (MainPianoRoll, UndoDuringANoteDragUndoesNothingAndTheDragGoesOn)
{
    main->openPianoRoll ("p1", "c1", {});
    doc().addNote (part, 0, 240, 60, 100);
    ASSERT_EQ (noteCount(), 1);
    roll.refreshFromProject();

    // Tick 1920 at pitch 72 lies clear of the note at tick 0, pitch 60, so the press starts a new
    // note instead of grabbing the old one. The few added pixels put the point inside the grid
    // cell, off its edges.
    const juce::Point<float> at ((float) roll.tickToX (1920) + 2.0f, (float) roll.noteToY (72) + 4.0f);
    corvane::testing::mouseDown (roll, at);
    ASSERT_TRUE (roll.isDragging());

    EXPECT_TRUE (perform (commands::undo));
    EXPECT_EQ (noteCount(), 1) << "the earlier note stays";
    EXPECT_TRUE (roll.isDragging());

    corvane::testing::mouseUp (roll, at, at);
    EXPECT_FALSE (roll.isDragging());
    EXPECT_EQ (noteCount(), 2) << "the drag finished as it would have";
    // The finished drag is an undo step of its own: one undo goes from two notes back to one, and
    // the earlier note remains.
    EXPECT_TRUE (perform (commands::undo));
    EXPECT_EQ (noteCount(), 1);
}
TEST_F (MainPianoRoll, ThePatternCreatorsOwnPianoRollCountsOnlyWithTheFocus)
{
    // Keyboard focus can only go to a component that is showing on the desktop, and the second
    // half of this test depends on it.
    putOnDesktop();
    main->setDockedView (View::Patterns);
    auto* patterns = main->getPatternsView();
    PianoRollView embedded (&controller());
    patterns->addAndMakeVisible (embedded);
    embedded.setBounds (0, 200, 600, 300);
    embedded.setTarget ("p1", "c1");
    doc().addNote (part, 960, 240, 60, 100);
    embedded.refreshFromProject();
    embedded.selectAll();
    // Gives the delete command a rival: "p2" is the view's focused item while the roll has notes
    // selected. Its parent is checked at the end to show that it stayed in the project.
    patterns->focusedItem = tree().getChildWithName (ids::PATTERNS).getChildWithProperty (ids::id, "p2");

    EXPECT_EQ (main->noteEditorOf (View::Patterns), nullptr);
    EXPECT_FALSE (perform (commands::nudgeRight));

    ASSERT_TRUE (corvane::testing::giveKeyboardFocus (embedded));
    EXPECT_EQ (main->noteEditorOf (View::Patterns), &embedded);
    EXPECT_TRUE (perform (commands::nudgeRight));
    EXPECT_EQ ((juce::int64) part.getChildWithName (ids::NOTES).getChild (0)[ids::t], 960 + 240);
    EXPECT_TRUE (perform (commands::deleteSelection));
    EXPECT_EQ (noteCount(), 0) << "the notes go, not the focused pattern";
    EXPECT_TRUE (patterns->focusedItem.getParent().isValid());
    patterns->removeChildComponent (&embedded);
}
} // namespace
} // namespace mirelo::testing
