/*
 * Tests adding, updating and deleting several notes of a part as one undo step. A list is taken or
 * refused as a whole, so one bad entry must leave the tree and the history as a DocumentSnapshot
 * recorded them. Updates and deletions name notes by their child index in the part's NOTES list,
 * which may be missing or hold other children. SetUp makes three notes and clears the history
 * before each test, so the steps seen are the test's own.
 */
#include "app/project/edits/tests/EditTestSupport.h"

namespace mirelo
{
namespace
{
using testing::DocumentSnapshot;

/** One pattern, one channel, and a part holding three notes at ticks 0, 960 and 1920. */
class NoteEdits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing::populate (document, 1, 1);
        // populate gives the only pattern one part for the only channel, found here as the
        // pattern's first child.
        part = testing::child (document, ids::PATTERNS).getChild (0).getChild (0);
        for (int i = 0; i < 3; ++i)
            document.addNote (part, 960 * i, 240, 60 + i, 100);
        document.getUndoManager().clearUndoHistory();
    }

    // Looked up anew on each call, because tests and edits remove or create the list; the result
    // is invalid while the part has none.
    juce::ValueTree notes() const { return part.getChildWithName (ids::NOTES); }
    juce::int64 tickOf (int index) const { return notes().getChild (index)[ids::t]; }

    ProjectDocument document { "Untitled" };
    juce::ValueTree part;
};

TEST_F (NoteEdits, AddNotesAppendsInListOrderAsOneStep)
{
    DocumentSnapshot before (document);
    // The ticks 3840, 100 and 0 are out of order to show that the list is not sorted by time. The
    // second note has the lowest pitch and velocity, and the third the longest accepted duration,
    // 2147483647.
    ASSERT_TRUE (document.addNotes (
        part, { { 3840, 480, 72, 110 }, { 100, 10, 0, 0 }, { 0, 2147483647, 60, 100 } }, "Draw notes"));

    EXPECT_EQ (testing::undoSteps (document), juce::StringArray ("Draw notes"));
    ASSERT_EQ (notes().getNumChildren(), 6);
    // The three notes from SetUp hold indices 0 to 2, so the first new one is at 3.
    auto added = notes().getChild (3);
    // The casts below would convert from other number types too, so the stored type is checked
    // separately.
    EXPECT_TRUE (added[ids::t].isInt64());
    EXPECT_TRUE (added[ids::d].isInt64());
    EXPECT_EQ (static_cast<juce::int64> (added[ids::t]), 3840);
    EXPECT_EQ (static_cast<juce::int64> (added[ids::d]), 480);
    EXPECT_EQ (static_cast<int> (added[ids::n]), 72);
    EXPECT_EQ (static_cast<int> (added[ids::v]), 110);
    EXPECT_EQ (tickOf (4), 100);

    document.getUndoManager().undo();
    EXPECT_TRUE (before.sameTree());
}

TEST_F (NoteEdits, AddNotesMakesTheNotesListInsideTheStep)
{
    // Removes the list outside the history, so that addNotes has to create it and undo has to take
    // it away again.
    part.removeAllChildren (nullptr);
    DocumentSnapshot before (document);

    ASSERT_TRUE (document.addNotes (part, { { 0, 240, 60, 100 } }, "Paste notes"));
    EXPECT_EQ (notes().getNumChildren(), 1);

    document.getUndoManager().undo();
    EXPECT_TRUE (before.sameTree());
    EXPECT_FALSE (notes().isValid());
}

TEST_F (NoteEdits, AddNotesRefusesTheWholeListForOneBadNote)
{
    const NoteRecord good { 0, 240, 60, 100 };
    // Where a valid note comes first, the case shows that it is not left behind when a later entry
    // is refused. The duration 2147483648 is one above the largest accepted.
    const struct
    {
        const char* label;
        std::vector<NoteRecord> list;
    } cases[] = {
        { "empty list", {} },
        { "duration 0", { good, { 0, 0, 60, 100 } } },
        { "duration past 32 bits", { good, { 0, 2147483648LL, 60, 100 } } },
        { "negative tick", { { -1, 240, 60, 100 } } },
        { "pitch 128", { good, { 0, 240, 128, 100 } } },
        { "pitch -1", { { 0, 240, -1, 100 } } },
        { "velocity -1", { { 0, 240, 60, -1 } } },
        { "velocity 128", { { 0, 240, 60, 128 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DocumentSnapshot before (document);
        EXPECT_FALSE (document.addNotes (part, c.list, "Draw notes"));
        EXPECT_TRUE (before.untouched());
    }

    DocumentSnapshot before (document);
    // The parent is a pattern and not a part, and the copy is a part that does not belong to the
    // document.
    EXPECT_FALSE (document.addNotes (part.getParent(), { good }, "Draw notes"));
    EXPECT_FALSE (document.addNotes (part.createCopy(), { good }, "Draw notes"));
    EXPECT_TRUE (before.untouched());
}

TEST_F (NoteEdits, UpdateNotesRewritesTheNamedNotes)
{
    DocumentSnapshot before (document);
    // An entry gives index, tick, duration, pitch and velocity. Entries need not be in index
    // order, and note 1, which is not named, stays at tick 960.
    ASSERT_TRUE (
        document.updateNotes (part, { { 2, 4000, 120, 127, 1 }, { 0, 10, 20, 30, 40 } }, "Edit notes"));

    EXPECT_EQ (testing::undoSteps (document), juce::StringArray ("Edit notes"));
    EXPECT_EQ (tickOf (0), 10);
    EXPECT_EQ (tickOf (1), 960);
    EXPECT_EQ (tickOf (2), 4000);
    EXPECT_EQ (static_cast<int> (notes().getChild (2)[ids::n]), 127);
    EXPECT_EQ (static_cast<int> (notes().getChild (0)[ids::v]), 40);

    document.getUndoManager().undo();
    EXPECT_TRUE (before.sameTree());
}

TEST_F (NoteEdits, UpdateNotesRefusals)
{
    // The extra child takes index 1 and leaves the notes at 0, 2 and 3, so index 1 is in range
    // without naming a note, and 4 is the first index past the end.
    notes().addChild (juce::ValueTree ("MARK"), 1, nullptr);
    const struct
    {
        const char* label;
        std::vector<NoteEdit> list;
    } cases[] = {
        { "empty list", {} },
        { "same index twice", { { 0, 0, 240, 60, 100 }, { 0, 960, 240, 60, 100 } } },
        { "index past the end", { { 4, 0, 240, 60, 100 } } },
        { "negative index", { { -1, 0, 240, 60, 100 } } },
        { "index naming another child", { { 1, 0, 240, 60, 100 } } },
        { "duration 0", { { 0, 0, 0, 60, 100 } } },
        { "duration past 32 bits", { { 0, 0, 2147483648LL, 60, 100 } } },
        { "pitch 128", { { 0, 0, 240, 128, 100 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DocumentSnapshot before (document);
        EXPECT_FALSE (document.updateNotes (part, c.list, "Edit notes"));
        EXPECT_TRUE (before.untouched());
    }
}

TEST_F (NoteEdits, DeleteNotesRemovesEveryNamedNote)
{
    DocumentSnapshot before (document);
    // Both indices refer to the list as it was before the edit: they name ticks 1920 and 0, which
    // leaves 960. Once note 0 is gone, index 2 is past the end, so the edit cannot simply remove
    // by index in any order.
    ASSERT_TRUE (document.deleteNotes (part, { 2, 0 }, "Delete notes"));

    ASSERT_EQ (notes().getNumChildren(), 1);
    EXPECT_EQ (tickOf (0), 960);
    EXPECT_EQ (testing::undoSteps (document), juce::StringArray ("Delete notes"));

    document.getUndoManager().undo();
    EXPECT_TRUE (before.sameTree());
}

TEST_F (NoteEdits, DeleteNotesRefusals)
{
    // The last case pairs the valid index 0 with 3, one past the end, and note 0 must stay as
    // well.
    const struct
    {
        const char* label;
        std::vector<int> indices;
    } cases[] = {
        { "empty list", {} },
        { "repeated index", { 1, 1 } },
        { "negative index", { -1 } },
        { "index past the end", { 0, 3 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DocumentSnapshot before (document);
        EXPECT_FALSE (document.deleteNotes (part, c.indices, "Delete notes"));
        EXPECT_TRUE (before.untouched());
    }

    // The extra child now sits at index 0 and the notes at 1 to 3, so the index is in range but
    // names no note.
    notes().addChild (juce::ValueTree ("MARK"), 0, nullptr);
    DocumentSnapshot withForeignChild (document);
    EXPECT_FALSE (document.deleteNotes (part, { 0 }, "Delete notes"));
    EXPECT_TRUE (withForeignChild.untouched());

    // Without a list there is nothing to index, and neither edit may create one as addNotes does.
    part.removeAllChildren (nullptr);
    DocumentSnapshot withoutNotes (document);
    EXPECT_FALSE (document.deleteNotes (part, { 0 }, "Delete notes"));
    EXPECT_FALSE (document.updateNotes (part, { { 0, 0, 240, 60, 100 } }, "Edit notes"));
    EXPECT_TRUE (withoutNotes.untouched());
}
} // namespace
} // namespace mirelo
