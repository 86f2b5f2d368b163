/*
 * Tests deleting a pattern together with the clips that play it, as one undo step. Clips refer to
 * a pattern by id, so the first test lays out two tracks that mix clips of both patterns with an
 * audio item carrying the same id. The second passes nodes that are not in the document's PATTERNS
 * list and checks that nothing changes.
 */
#include "app/project/edits/tests/EditTestSupport.h"

namespace mirelo
{
namespace
{
using testing::child;
using testing::DocumentSnapshot;

// Builds a loose ITEM node outside any undo history; an empty type leaves the itemType property
// unset.
juce::ValueTree makeItem (const juce::String& type, const juce::String& ref, juce::int64 start)
{
    juce::ValueTree item (ids::ITEM);
    if (type.isNotEmpty())
        item.setProperty (ids::itemType, type, nullptr);
    item.setProperty (ids::ref, ref, nullptr);
    item.setProperty (ids::start, start, nullptr);
    return item;
}

TEST (DeletePattern, RemovesThePatternAndEveryClipThatPlaysIt)
{
    ProjectDocument document ("Untitled");
    testing::populate (document, 2, 1);
    auto arrangement = child (document, ids::ARRANGEMENT);
    for (int t = 0; t < 2; ++t)
    {
        juce::ValueTree track (ids::ARRTRACK);
        track.appendChild (makeItem ("pattern", "pat-1", 0), nullptr);
        track.appendChild (makeItem ("pattern", "pat-2", 3840), nullptr);
        track.appendChild (makeItem ("pattern", "pat-1", 7680), nullptr);
        // The ref equals the deleted pattern's id, but the item is not of the pattern type, so it
        // must survive.
        track.appendChild (makeItem ("audio", "pat-1", 0), nullptr);
        arrangement.appendChild (track, nullptr);
    }
    DocumentSnapshot before (document);

    ASSERT_TRUE (document.deletePattern (child (document, ids::PATTERNS).getChild (0)));

    EXPECT_EQ (testing::undoSteps (document), juce::StringArray ("Delete pattern"));
    ASSERT_EQ (child (document, ids::PATTERNS).getNumChildren(), 1);
    EXPECT_EQ (child (document, ids::PATTERNS).getChild (0)[ids::id].toString(), "pat-2");
    for (auto track : arrangement)
    {
        // Two of the four items played pat-1; the pat-2 clip and the audio item remain in their
        // old order.
        ASSERT_EQ (track.getNumChildren(), 2);
        EXPECT_EQ (track.getChild (0)[ids::ref].toString(), "pat-2");
        EXPECT_EQ (track.getChild (1)[ids::itemType].toString(), "audio");
    }

    ASSERT_TRUE (document.getUndoManager().undo());
    EXPECT_TRUE (before.sameTree());
}

TEST (DeletePattern, Refusals)
{
    ProjectDocument document ("Untitled");
    testing::populate (document, 1, 1);
    ProjectDocument other ("Other");
    // This pattern has the same id as the one in the document under test, so a lookup by id alone
    // would delete the wrong pattern.
    auto foreign = other.addPattern ("pat-1", "Pattern 1", 3840, {});
    juce::ValueTree misplaced (ids::PATTERN);
    child (document, ids::ARRANGEMENT).appendChild (misplaced, nullptr);

    const struct
    {
        const char* label;
        juce::ValueTree node;
    } cases[] = {
        { "other document", foreign },
        { "not a pattern", child (document, ids::CHANNELS).getChild (0) },
        { "pattern outside PATTERNS", misplaced },
        { "invalid", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DocumentSnapshot before (document);
        EXPECT_FALSE (document.deletePattern (c.node));
        EXPECT_TRUE (before.untouched());
    }
    EXPECT_EQ (other.getTree().getChildWithName (ids::PATTERNS).getNumChildren(), 1);
}
} // namespace
} // namespace mirelo
