/*
 * Drives the pattern view's editing calls directly, without mouse events, and checks the project
 * tree, the selection and the undo names they leave. The fixture selects one pattern and one
 * instrument, so row 0 is that instrument, and steps are 240 ticks apart. Notes are read back
 * through findStepNotes at note 60. Tests that replace canEdit or drawIdDigits do so before the
 * edits they are meant to affect.
 */
#include "app/views/common/ViewColours.h"
#include "app/views/patterns/StepNotes.h"
#include "app/views/patterns/tests/PatternsViewFixture.h"
#include "testing/GuiTestSupport.h"

namespace mirelo::testing
{
namespace
{
struct PatternsViewEdit : public PatternsViewFixture
{
    juce::ValueTree pattern, channel;

    PatternsViewEdit()
    {
        pattern = addPattern ("p1");
        channel = addInstrument (pattern, "ch-a");
        view.selectPatternInstrument ("p1", "ch-a");
    }

    // Fetched from the view's current rows at each call, so an edit that rebuilds them does not
    // leave a test with an old part.
    juce::ValueTree part() { return view.getRows().front().part; }
    int notesAt (juce::int64 tick) { return (int) findStepNotes (part(), tick, 60).notes.size(); }
    juce::String lastTransaction()
    {
        const auto names = corvane::testing::undoTransactionNames (doc().getUndoManager());
        return names.isEmpty() ? juce::String() : names[names.size() - 1];
    }
};

TEST_F (PatternsViewEdit, ToggleStepAddsOneNoteAndRemovesEveryMatch)
{
    view.toggleStep (0, 2);
    EXPECT_EQ (notesAt (480), 1);
    EXPECT_EQ (lastTransaction(), "Toggle step");
    EXPECT_TRUE (view.getStepCells()[2].on);
    doc().addNote (part(), 480, 240, 60, 70); // a second note on the same step
    // Step 2 is tick 480. Both notes there must go in one toggle, or the step would still look on
    // after being switched off.
    view.toggleStep (0, 2);
    EXPECT_EQ (notesAt (480), 0);
}

TEST_F (PatternsViewEdit, EditsAreRefusedWhileRecording)
{
    int refusals = 0;
    view.canEdit = [] { return false; };
    view.onEditRefused = [&] { ++refusals; };
    const auto before = doc().getTree().toXmlString();
    view.toggleStep (0, 0);
    view.beginStepVelocityDrag (0, 1, 100);
    view.setPatternSwing (60);
    view.addPatternToArrange ("p1");
    view.createPattern();
    view.addSamplerInstrument (pattern);
    EXPECT_EQ (doc().getTree().toXmlString(), before);
    // Six calls, six refusals: each edit asks for permission itself and reports once.
    EXPECT_EQ (refusals, 6);
}

TEST_F (PatternsViewEdit, VelocityDragIsClampedAndRemembered)
{
    struct Case
    {
        int dy;
        int velocity;
        bool remembered;
    };
    // A press alone creates a note, so even a zero drag remembers its velocity.
    const Case cases[] = { { -200, 127, true }, { 150, 1, true }, { 0, 100, true } };
    int step = 0;
    for (const auto& c : cases)
    {
        // The memory is cleared so that each new note starts at 100 and not at the velocity the
        // previous case left.
        view.lastStepVelocity.clear();
        view.beginStepVelocityDrag (0, step, 300);
        // Smaller y means higher velocity, one unit per pixel. Dragging 150 down from 100 gives
        // -50, which is clamped to 1, and 200 up gives 300, which is clamped to 127.
        view.dragStepVelocity (300 + c.dy);
        view.finishVelocityDrag();
        EXPECT_EQ (findStepNotes (part(), view.stepTick (step), 60).velocity, c.velocity) << c.dy;
        EXPECT_EQ (view.lastStepVelocity.count (PatternsView::velocityKey (part())) == 1, c.remembered)
            << c.dy;
        EXPECT_EQ (lastTransaction(), "Set step velocity");
        ++step;
    }
    // An existing note dragged nowhere leaves the memory alone.
    view.lastStepVelocity.clear();
    view.beginStepVelocityDrag (0, 0, 300);
    view.finishVelocityDrag();
    EXPECT_TRUE (view.lastStepVelocity.empty());
    // The next new step uses the remembered velocity.
    view.beginStepVelocityDrag (0, 5, 300);
    // Twenty pixels up from 300 turn the default 100 into 120, the value the toggled step must
    // take over.
    view.dragStepVelocity (280);
    view.finishVelocityDrag();
    view.toggleStep (0, 6);
    EXPECT_EQ (findStepNotes (part(), view.stepTick (6), 60).velocity, 120);
}

TEST_F (PatternsViewEdit, SwingAtFiftyHasNoProperty)
{
    view.setPatternSwing (62);
    EXPECT_DOUBLE_EQ ((double) pattern[ids::swing], 62.0);
    view.setPatternSwing (50);
    // Fifty is the default and is stored as no property at all. Setting it again must not add an
    // empty undo step.
    EXPECT_FALSE (pattern.hasProperty (ids::swing));
    const auto count = corvane::testing::undoTransactionNames (doc().getUndoManager()).size();
    view.setPatternSwing (50);
    EXPECT_EQ (corvane::testing::undoTransactionNames (doc().getUndoManager()).size(), count);
    view.setPatternSwing (90);
    // Values above the range are clamped, so 90 is stored as 75.
    EXPECT_DOUBLE_EQ ((double) pattern[ids::swing], 75.0);
}

TEST_F (PatternsViewEdit, NewPatternsCycleTheTokenColours)
{
    // Filling up to eight first puts the next pattern at index 8, provided the fixture starts with
    // no more than that.
    while (doc().getTree().getChildWithName (ids::PATTERNS).getNumChildren() < 8)
        view.createPattern();
    view.createPattern();
    const auto ninth = doc().getTree().getChildWithName (ids::PATTERNS).getChild (8);
    EXPECT_EQ (ninth[ids::color].toString(), tokenColour ("--blue-light").toString());
    EXPECT_EQ (ninth[ids::name].toString(), "Pattern 9");
    EXPECT_TRUE (ninth[ids::id].toString().startsWith ("pat-"));
    EXPECT_EQ (view.selectedPatternId, ninth[ids::id].toString());
    EXPECT_EQ (lastTransaction(), "add pattern");
}

TEST_F (PatternsViewEdit, NewIdsAreDrawnAgainUntilUnused)
{
    doc().addPattern ("pat-aaaaaaaa", "Taken", 3840, {});
    doc().addChannel ("ch-aaaaaaaa", "Taken", {}, 60, {});
    // The pattern and the channel each meet a taken id first and draw again, so the four entries
    // are used up in this order. An empty list at the end shows that no draw was skipped.
    juce::StringArray draws { "aaaaaaaa", "bbbbbbbb", "aaaaaaaa", "cccccccc" };
    view.drawIdDigits = [&draws]
    {
        const auto next = draws[0];
        draws.remove (0);
        return next;
    };
    view.createPattern();
    EXPECT_EQ (view.selectedPatternId, "pat-bbbbbbbb");
    view.addSamplerInstrument (view.selectedPattern());
    EXPECT_EQ (view.selectedChannelId, "ch-cccccccc");
    EXPECT_TRUE (draws.isEmpty());
}

TEST_F (PatternsViewEdit, AddToArrangeAppendsAtTheTrackEnd)
{
    auto arrangement = doc().getTree().getChildWithName (ids::ARRANGEMENT);
    // Existing tracks are removed so that the view has to create one itself.
    while (arrangement.getNumChildren() > 0)
        arrangement.removeChild (0, nullptr);
    view.addPatternToArrange ("p1");
    const auto track = arrangement.getChildWithName (ids::ARRTRACK);
    ASSERT_TRUE (track.isValid());
    EXPECT_EQ (track[ids::name].toString(), "Track 1");
    ASSERT_EQ (track.getNumChildren(), 1);
    EXPECT_EQ ((juce::int64) track.getChild (0)[ids::start], 0);
    view.addPatternToArrange ("p1");
    // The second clip starts where the first one ends, at 0 + 3840.
    EXPECT_EQ ((juce::int64) track.getChild (1)[ids::start], 3840);
    EXPECT_EQ (lastTransaction(), "add clip");
}

TEST_F (PatternsViewEdit, SamplerInstrumentsAndDeletionMoveTheSelection)
{
    view.addSamplerInstrument (pattern);
    const auto added = view.selectedChannelId;
    EXPECT_TRUE (added.startsWith ("ch-"));
    EXPECT_EQ (view.getRows().size(), 2u);
    // The new instrument is the last row, so moving on by one wraps round to the first.
    view.selectAdjacentInstrument (1);
    EXPECT_EQ (view.selectedChannelId, "ch-a");
    EXPECT_TRUE (view.deleteItem (channel));
    EXPECT_EQ (view.selectedChannelId, added);
    view.focusedItem = view.getRows().front().channel;
    EXPECT_TRUE (view.deleteFocusedItem());
    // With the last instrument gone there is nothing to select, and the focus falls back to the
    // pattern.
    EXPECT_TRUE (view.selectedChannelId.isEmpty());
    EXPECT_EQ (view.focusedItem, view.selectedPattern());
}

TEST_F (PatternsViewEdit, LevelAndPanAreWrittenClampedIntoParams)
{
    setInstrumentLevel (channel, 3.0, nullptr);
    setInstrumentPan (channel, -0.4, nullptr);
    EXPECT_DOUBLE_EQ (PatternsView::instrumentLevel (channel), 1.0);
    EXPECT_DOUBLE_EQ (PatternsView::instrumentPan (channel), -0.4);
    // An array is valid JSON but has no keys, so the setter has to start a new object before it
    // can store the pan.
    channel.getChildWithName (ids::INSTRUMENT).setProperty (ids::params, "[]", nullptr);
    setInstrumentPan (channel, 0.5, nullptr);
    EXPECT_DOUBLE_EQ (PatternsView::instrumentPan (channel), 0.5);
}
} // namespace
} // namespace mirelo::testing
