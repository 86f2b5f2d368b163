/*
 * Checks that patterns, arrange tracks and instrument rows can be moved among siblings of their
 * own type. The fixture puts a MARK child between the first two rows of each parent, so a row
 * index and a child index differ from there on. Successful moves are compared with the full
 * expected order, checked for their step title and then undone. Refused moves must return false
 * and leave the document untouched.
 */
#include "app/project/edits/tests/EditTestSupport.h"

namespace mirelo
{
namespace
{
using testing::child;
using testing::DocumentSnapshot;

// Children without the property are listed by type name, so a MARK appears in the result and its
// position is checked along with the rows.
juce::StringArray propertyOfChildren (const juce::ValueTree& parent, const juce::Identifier& property)
{
    juce::StringArray values;
    for (auto c : parent)
        values.add (c.hasProperty (property) ? c[property].toString() : c.getType().toString());
    return values;
}

/** Three rows of each kind, with a child of another type between the first and second row. */
class ReorderEdits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testing::populate (document, 3, 3);
        // The insertion comes after populate, giving pat-1, MARK, pat-2, pat-3. Child 3 is
        // therefore the third row, whose row index is 2.
        child (document, ids::PATTERNS).addChild (juce::ValueTree ("MARK"), 1, nullptr);
        pattern = child (document, ids::PATTERNS).getChild (0);
        pattern.addChild (juce::ValueTree ("MARK"), 1, nullptr);
        auto arrangement = child (document, ids::ARRANGEMENT);
        for (auto name : { "A", "B", "C" })
        {
            juce::ValueTree track (ids::ARRTRACK);
            track.setProperty (ids::name, name, nullptr);
            arrangement.appendChild (track, nullptr);
        }
        arrangement.addChild (juce::ValueTree ("MARK"), 1, nullptr);
    }

    ProjectDocument document { "Untitled" };
    juce::ValueTree pattern;
};

// The target index counts rows and skips MARK. Moving "A" to 1 in A, MARK, B, C first leaves MARK,
// B, C; row 1 is then the place before C, which gives MARK, B, A, C.
TEST_F (ReorderEdits, MoveRowsAroundChildrenOfOtherTypes)
{
    auto patterns = child (document, ids::PATTERNS);
    auto arrangement = child (document, ids::ARRANGEMENT);
    const struct
    {
        const char* label;
        // The lambdas run inside the loop, so getChild looks up its row after the previous case
        // was undone and the indices refer to the fixture's order.
        std::function<bool()> move;
        juce::ValueTree parent;
        juce::Identifier property;
        juce::String step;
        juce::StringArray expected;
    } cases[] = {
        { "last pattern first",
          [&] { return document.movePattern (patterns.getChild (3), 0); },
          patterns,
          ids::id,
          "Reorder patterns",
          { "pat-3", "pat-1", "MARK", "pat-2" } },
        { "first pattern last",
          [&] { return document.movePattern (patterns.getChild (0), 2); },
          patterns,
          ids::id,
          "Reorder patterns",
          { "MARK", "pat-2", "pat-3", "pat-1" } },
        { "first track to the middle",
          [&] { return document.moveArrangeTrack (arrangement.getChild (0), 1); },
          arrangement,
          ids::name,
          "Reorder tracks",
          { "MARK", "B", "A", "C" } },
        { "last instrument row to the middle",
          [&] { return document.moveInstrument (pattern.getChild (3), 1); },
          pattern,
          ids::channel,
          "Reorder instruments",
          { "ch-1", "MARK", "ch-3", "ch-2" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DocumentSnapshot before (document);
        ASSERT_TRUE (c.move());
        EXPECT_EQ (propertyOfChildren (c.parent, c.property), c.expected);
        EXPECT_EQ (testing::undoSteps (document)[0], c.step);

        // Puts the order back for the next case; the first two both move rows of the same parent.
        ASSERT_TRUE (document.getUndoManager().undo());
        EXPECT_TRUE (before.sameTree());
    }
}

// Covers bad indices, nodes from elsewhere and nodes of the wrong type or under the wrong parent.
TEST_F (ReorderEdits, Refusals)
{
    auto patterns = child (document, ids::PATTERNS);
    auto firstTrack = child (document, ids::ARRANGEMENT).getChild (0);
    ProjectDocument other ("Other");
    // Has the same id as a pattern of the tested document, so a check by id alone would accept it.
    auto foreign = other.addPattern ("pat-1", "Pattern 1", 3840, {});
    juce::ValueTree looseTrack (ids::ARRTRACK);
    // A node of the right type under the wrong parent. It goes in at the end, so child 0 is still
    // pat-1.
    patterns.appendChild (looseTrack, nullptr);

    // Three tracks allow row indices 0 to 2. Index 3 would be a valid child index because of MARK,
    // so the case shows that the limit is the number of rows.
    const struct
    {
        const char* label;
        std::function<bool()> move;
    } cases[] = {
        { "own position", [&] { return document.movePattern (patterns.getChild (0), 0); } },
        { "negative index", [&] { return document.movePattern (patterns.getChild (0), -1); } },
        { "index past the rows", [&] { return document.moveArrangeTrack (firstTrack, 3); } },
        { "other document", [&] { return document.movePattern (foreign, 0); } },
        { "track outside ARRANGEMENT", [&] { return document.moveArrangeTrack (looseTrack, 0); } },
        { "pattern as a track", [&] { return document.moveArrangeTrack (patterns.getChild (0), 1); } },
        { "part outside a pattern", [&] { return document.moveInstrument (patterns.getChild (0), 1); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DocumentSnapshot before (document);
        EXPECT_FALSE (c.move());
        EXPECT_TRUE (before.untouched());
    }
}
} // namespace
} // namespace mirelo
