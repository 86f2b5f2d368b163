/*
 * Checks that adding a plugin instrument creates a channel and a row for it in the given pattern
 * as one undoable edit. Each test fills a document, works on one of its patterns and compares
 * results through the tree. Snapshots show that undo restores the earlier tree and that refused
 * calls change nothing.
 */
#include "app/project/tests/EditTestSupport.h"

namespace mirelo
{
namespace
{
using testing::child;
using testing::DocumentSnapshot;

TEST (AddPluginInstrument, AddsAChannelIntoTheMasterWithARowInThePattern)
{
    ProjectDocument document ("Untitled");
    testing::populate (document, 2, 1);
    auto pattern = child (document, ids::PATTERNS).getChild (1);
    // Taken after the document is filled, since undo should lead back to this state and not to an
    // empty project.
    DocumentSnapshot before (document);

    auto channel = document.addPluginInstrument (pattern, "vst3-keys", "  Keys ");
    ASSERT_TRUE (channel.isValid());

    EXPECT_EQ (testing::undoSteps (document), juce::StringArray ("add plugin instrument"));
    EXPECT_EQ (channel.getParent(), child (document, ids::CHANNELS));
    EXPECT_EQ (channel[ids::name].toString(), "Keys");
    EXPECT_EQ (channel[ids::mixer].toString(), "mix-master");
    EXPECT_TRUE (channel[ids::id].toString().startsWith ("ch-"));
    EXPECT_EQ (channel.getChildWithName (ids::INSTRUMENT)[ids::uid].toString(), "vst3-keys");
    // The chosen pattern goes from one row to two, while the first pattern keeps its single row.
    // The new row comes last and refers to the channel by id.
    ASSERT_EQ (pattern.getNumChildren(), 2);
    EXPECT_EQ (pattern.getChild (1)[ids::channel], channel[ids::id]);
    EXPECT_EQ (child (document, ids::PATTERNS).getChild (0).getNumChildren(), 1);

    ASSERT_TRUE (document.getUndoManager().undo());
    EXPECT_TRUE (before.sameTree());
}

TEST (AddPluginInstrument, LeavesOutTheMixerWhenThereIsNoMaster)
{
    ProjectDocument document ("Untitled");
    testing::populate (document, 1, 0);
    // Passing nullptr bypasses the undo manager. With the mixer empty there is no master to route
    // to, and the channel must still be made, without a mixer property.
    child (document, ids::MIXER).removeAllChildren (nullptr);

    auto channel =
        document.addPluginInstrument (child (document, ids::PATTERNS).getChild (0), "vst3-a", "Pad");
    ASSERT_TRUE (channel.isValid());
    EXPECT_FALSE (channel.hasProperty (ids::mixer));
}

TEST (AddPluginInstrument, Refusals)
{
    ProjectDocument document ("Untitled");
    testing::populate (document, 1, 1);
    auto pattern = child (document, ids::PATTERNS).getChild (0);
    ProjectDocument other ("Other");
    // A proper pattern, but in another document. other stays alive through the loop, so it is
    // refused for where it belongs and not for being detached.
    auto foreign = other.addPattern ("pat-1", "Pattern 1", 3840, {});

    // Each row breaks one condition and keeps the rest valid. The blank name has only white space,
    // which trimming would empty; the last row passes a channel of the same document, so belonging
    // to it does not suffice.
    const struct
    {
        const char* label;
        juce::ValueTree pattern;
        juce::String uid, name;
    } cases[] = {
        { "empty uid", pattern, {}, "Keys" },
        { "blank name", pattern, "vst3-keys", " \t" },
        { "other document", foreign, "vst3-keys", "Keys" },
        { "not a pattern", child (document, ids::CHANNELS).getChild (0), "vst3-keys", "Keys" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Taken anew for each case, so a change is blamed on the call that made it.
        DocumentSnapshot before (document);
        EXPECT_FALSE (document.addPluginInstrument (c.pattern, c.uid, c.name).isValid());
        EXPECT_TRUE (before.untouched());
    }
}
} // namespace
} // namespace mirelo
