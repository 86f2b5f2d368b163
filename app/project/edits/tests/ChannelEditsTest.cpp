/*
 * Covers two whole-user-action edits on ProjectDocument: adding a plugin instrument to a pattern
 * and deleting an instrument with everything that refers to it. Unlike the smaller edits they are
 * built from, these open their own named undo transaction, so the tests call them directly and
 * expect one step in the history. Success is checked across channels, patterns, automation and
 * assets, then undone and compared with a snapshot; refusals must leave the snapshot untouched.
 */
#include "app/project/edits/tests/EditTestSupport.h"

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
    // The second of two patterns is used so that the test can tell "a row in the given pattern"
    // from "a row in every pattern" or "in the first one".
    auto pattern = child (document, ids::PATTERNS).getChild (1);
    DocumentSnapshot before (document);

    // The name arrives with surrounding spaces and is expected to be stored trimmed, as "Keys".
    auto channel = document.addPluginInstrument (pattern, "vst3-keys", "  Keys ");
    ASSERT_TRUE (channel.isValid());

    EXPECT_EQ (testing::undoSteps (document), juce::StringArray ("add plugin instrument"));
    EXPECT_EQ (channel.getParent(), child (document, ids::CHANNELS));
    EXPECT_EQ (channel[ids::name].toString(), "Keys");
    EXPECT_EQ (channel[ids::mixer].toString(), "mix-master");
    EXPECT_TRUE (channel[ids::id].toString().startsWith ("ch-"));
    EXPECT_EQ (channel.getChildWithName (ids::INSTRUMENT)[ids::uid].toString(), "vst3-keys");
    // Row 0 belongs to the channel populate made; row 1 is the new one and has to carry the
    // generated id of the new channel, since that id is the only link between them.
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
    // Without a master track the channel is still added, but it must not name a mix track that
    // does not exist, so the property is left out.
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
    auto foreign = other.addPattern ("pat-1", "Pattern 1", 3840, {});

    // The name " \t" is blank once trimmed and is refused like an empty one. The last row is a
    // valid node of this document with the wrong type.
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
        DocumentSnapshot before (document);
        EXPECT_FALSE (document.addPluginInstrument (c.pattern, c.uid, c.name).isValid());
        EXPECT_TRUE (before.untouched());
    }
}

TEST (DeleteInstrument, RemovesTheChannelItsPartsAndItsLanesButKeepsItsAsset)
{
    ProjectDocument document ("Untitled");
    testing::populate (document, 2, 2);
    juce::ValueTree asset (ids::ASSET);
    asset.setProperty (ids::id, "asset-1", nullptr);
    child (document, ids::ASSETS).appendChild (asset, nullptr);
    // Makes the channel about to be deleted refer to the asset, so that the asset surviving below
    // means something.
    child (document, ids::CHANNELS).getChild (0).getChild (0).setProperty (ids::asset, "asset-1", nullptr);
    // Two lanes target ch-1 and must go. The third has another channel, and the last contains
    // "ch-1" under "mixer/", so matching on the id alone, without the "channel/" prefix, would
    // delete one lane too many.
    for (auto target :
         { "channel/ch-1/param/0", "channel/ch-1/param/3", "channel/ch-2/param/0", "mixer/ch-1/gain" })
    {
        juce::ValueTree lane (ids::LANE);
        lane.setProperty (ids::target, target, nullptr);
        child (document, ids::AUTOMATION).appendChild (lane, nullptr);
    }
    DocumentSnapshot before (document);

    ASSERT_TRUE (document.deleteInstrument (child (document, ids::CHANNELS).getChild (0)));

    EXPECT_EQ (testing::undoSteps (document), juce::StringArray ("Delete instrument"));
    ASSERT_EQ (child (document, ids::CHANNELS).getNumChildren(), 1);
    EXPECT_EQ (child (document, ids::CHANNELS).getChild (0)[ids::id].toString(), "ch-2");
    // Both patterns started with a row for each of the two channels; only the row for ch-2 may
    // remain in either.
    for (auto pattern : child (document, ids::PATTERNS))
    {
        ASSERT_EQ (pattern.getNumChildren(), 1);
        EXPECT_EQ (pattern.getChild (0)[ids::channel].toString(), "ch-2");
    }
    juce::StringArray laneTargets;
    for (auto lane : child (document, ids::AUTOMATION))
        laneTargets.add (lane[ids::target].toString());
    EXPECT_EQ (laneTargets, juce::StringArray ("channel/ch-2/param/0", "mixer/ch-1/gain"));
    EXPECT_EQ (child (document, ids::ASSETS).getNumChildren(), 1);
    EXPECT_TRUE (findMixTrack (document.getTree(), "mix-master").isValid());

    // One undo has to bring back the channel, its parts and its lanes at their old positions,
    // because all removals share a single transaction.
    ASSERT_TRUE (document.getUndoManager().undo());
    EXPECT_TRUE (before.sameTree());
}

TEST (DeleteInstrument, Refusals)
{
    ProjectDocument document ("Untitled");
    testing::populate (document, 1, 1);
    ProjectDocument other ("Other");
    auto foreign = other.addPluginChannel ("ch-1", "Keys", "vst3-keys", {});
    // Right type, right document and even an id in use, but its parent is a PATTERN. Looking only
    // at the type or the id would accept it and delete the wrong data.
    juce::ValueTree misplaced (ids::CHANNEL);
    misplaced.setProperty (ids::id, "ch-1", nullptr);
    child (document, ids::PATTERNS).getChild (0).appendChild (misplaced, nullptr);

    const struct
    {
        const char* label;
        juce::ValueTree node;
    } cases[] = {
        { "other document", foreign },
        { "not a channel", child (document, ids::PATTERNS).getChild (0) },
        { "channel outside CHANNELS", misplaced },
        { "invalid", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DocumentSnapshot before (document);
        EXPECT_FALSE (document.deleteInstrument (c.node));
        EXPECT_TRUE (before.untouched());
    }
    // The foreign channel shares the id "ch-1" with a local one, so this also guards the other
    // document against a removal.
    EXPECT_EQ (other.getTree().getChildWithName (ids::CHANNELS).getNumChildren(), 1);
}
} // namespace
} // namespace mirelo
