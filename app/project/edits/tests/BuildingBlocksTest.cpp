/*
 * Exercises the low-level edits on ProjectDocument that add patterns, channels, parts and notes,
 * swap an instrument for a plugin, and draw new channel ids. These edits record into whatever undo
 * transaction is current, so tests that check undo call beginNewTransaction first and then undo
 * the whole batch. A DocumentSnapshot taken before the edits is the reference: sameTree is asked
 * after an undo, untouched after a refusal. A refusal shows up as an invalid tree or false.
 */
#include "app/project/edits/tests/EditTestSupport.h"

namespace mirelo
{
namespace
{
using testing::child;
using testing::DocumentSnapshot;

TEST (BuildingBlocks, RecordIntoTheCallersOneTransaction)
{
    // The transaction is opened once, by the caller. If one of the five edits below opened its
    // own, undoSteps would list more than "Import MIDI" and the single undo would leave earlier
    // edits in place.
    ProjectDocument document ("Untitled");
    testing::populate (document, 1, 1);
    DocumentSnapshot before (document);

    document.getUndoManager().beginNewTransaction ("Import MIDI");
    auto pattern = document.addPattern ("pat-2", "Pattern 2", 3840, "ff1fa88c");
    auto channel = document.addChannel ("ch-2", "Bass", "asset-1", 48, "mix-master");
    auto plugin = document.addPluginChannel ("ch-3", "Keys", "vst3-keys", {});
    auto part = document.findOrAddPart (pattern, "ch-2");
    document.addNote (part, 960, 240, 36, 90);
    EXPECT_TRUE (document.setInstrumentPlugin (channel, "vst3-synth"));

    EXPECT_EQ (testing::undoSteps (document), juce::StringArray ("Import MIDI"));
    // Counts include what populate made: 1 pattern plus 1 added gives 2, and 1 channel plus a
    // sampler and a plugin channel gives 3.
    EXPECT_EQ (child (document, ids::PATTERNS).getNumChildren(), 2);
    EXPECT_EQ (child (document, ids::CHANNELS).getNumChildren(), 3);
    EXPECT_TRUE (plugin.isValid());

    ASSERT_TRUE (document.getUndoManager().undo());
    EXPECT_TRUE (before.sameTree());
}

TEST (BuildingBlocks, NewNodesCarryTheirPropertiesAndOptionalOnesOnlyWhenGiven)
{
    ProjectDocument document ("Untitled");

    auto plain = document.addPattern ("pat-1", "Pattern 1", 3840, {});
    auto coloured = document.addPattern ("pat-2", "Pattern 2", 7680, "ff1fa88c");
    // An empty colour must leave the property out altogether, not store an empty string; the mixer
    // of a channel follows the same rule further down.
    EXPECT_FALSE (plain.hasProperty (ids::color));
    EXPECT_EQ (coloured[ids::color].toString(), "ff1fa88c");
    // A juce::var keeps int and int64 apart, so this pins the stored type as well as the value; a
    // position or length written as a plain int would fail here.
    EXPECT_TRUE (plain[ids::length].isInt64());
    EXPECT_EQ (static_cast<juce::int64> (coloured[ids::length]), 7680);

    auto sampler = document.addChannel ("ch-1", "Kick", "asset-abc", 36, {});
    EXPECT_FALSE (sampler.hasProperty (ids::mixer));
    auto instrument = sampler.getChildWithName (ids::INSTRUMENT);
    EXPECT_EQ (instrument[ids::kind].toString(), "sampler");
    EXPECT_EQ (instrument[ids::asset].toString(), "asset-abc");
    EXPECT_EQ (static_cast<int> (instrument[ids::rootNote]), 36);

    auto plugin = document.addPluginChannel ("ch-2", "Keys", "vst3-keys", "mix-master");
    EXPECT_EQ (plugin[ids::mixer].toString(), "mix-master");
    EXPECT_EQ (plugin.getChildWithName (ids::INSTRUMENT)[ids::kind].toString(), "plugin");
    EXPECT_EQ (plugin.getChildWithName (ids::INSTRUMENT)[ids::uid].toString(), "vst3-keys");

    // The pattern has no part for this channel yet, so this takes the adding path, which must also
    // create the NOTES list that addNote fills.
    auto part = document.findOrAddPart (plain, "ch-1");
    EXPECT_EQ (part[ids::sourceKind].toString(), "inline");
    EXPECT_TRUE (part.getChildWithName (ids::NOTES).isValid());
    auto note = document.addNote (part, 1920, 480, 64, 100);
    EXPECT_TRUE (note[ids::t].isInt64());
    EXPECT_EQ (part.getChildWithName (ids::NOTES).getChild (0), note);
}

TEST (BuildingBlocks, FindOrAddPartReusesTheChannelsPartAndRefusesForeignPatterns)
{
    ProjectDocument document ("Untitled");
    testing::populate (document, 1, 2);
    auto pattern = child (document, ids::PATTERNS).getChild (0);

    // ValueTree equality compares the underlying node, not its contents, so this proves the
    // existing second part came back rather than an equal copy. The count below confirms nothing
    // was appended.
    EXPECT_EQ (document.findOrAddPart (pattern, "ch-2"), pattern.getChild (1));
    EXPECT_EQ (pattern.getNumChildren(), 2);

    ProjectDocument other ("Other");
    // A real PATTERN node, but rooted in another document. Refusing it shows that the type alone
    // is not enough: the pattern has to belong to the document that is asked to edit it.
    auto foreign = other.addPattern ("pat-1", "Pattern 1", 3840, {});
    DocumentSnapshot before (document);
    EXPECT_FALSE (document.findOrAddPart (foreign, "ch-1").isValid());
    EXPECT_FALSE (document.findOrAddPart (child (document, ids::CHANNELS).getChild (0), "ch-1").isValid());
    EXPECT_TRUE (before.untouched());
    // The snapshot watches only the first document, so the foreign pattern is checked separately
    // for a stray part.
    EXPECT_EQ (foreign.getNumChildren(), 0);
}

TEST (BuildingBlocks, AddNoteMakesAMissingNotesList)
{
    ProjectDocument document ("Untitled");
    testing::populate (document, 1, 1);
    auto part = child (document, ids::PATTERNS).getChild (0).getChild (0);
    // Passing a null undo manager changes the tree without recording it, so the setup does not end
    // up in the history.
    part.removeAllChildren (nullptr);

    document.getUndoManager().beginNewTransaction ("Draw notes");
    document.addNote (part, 0, 240, 60, 100);
    EXPECT_EQ (part.getChildWithName (ids::NOTES).getNumChildren(), 1);
}

TEST (BuildingBlocks, SetInstrumentPluginDropsTheSamplerSettings)
{
    ProjectDocument document ("Untitled");
    testing::populate (document, 0, 1);
    auto channel = child (document, ids::CHANNELS).getChild (0);

    document.getUndoManager().beginNewTransaction ("Load plugin");
    ASSERT_TRUE (document.setInstrumentPlugin (channel, "vst3-synth"));
    // Exactly one child means the sampler instrument was replaced or rewritten; a second
    // INSTRUMENT next to the first would make the lookup by type ambiguous.
    ASSERT_EQ (channel.getNumChildren(), 1);
    auto instrument = channel.getChild (0);
    EXPECT_EQ (instrument[ids::kind].toString(), "plugin");
    EXPECT_EQ (instrument[ids::uid].toString(), "vst3-synth");
    EXPECT_FALSE (instrument.hasProperty (ids::rootNote));
    EXPECT_FALSE (instrument.hasProperty (ids::asset));

    document.getUndoManager().undo();
    // Reads child 0 again instead of going through the earlier handle, so the check holds whether
    // undo restores properties or puts another node back.
    EXPECT_EQ (channel.getChild (0)[ids::kind].toString(), "sampler");
}

TEST (BuildingBlocks, SetInstrumentPluginRefusals)
{
    ProjectDocument document ("Untitled");
    testing::populate (document, 1, 1);
    ProjectDocument other ("Other");
    auto foreign = other.addPluginChannel ("ch-9", "Elsewhere", "vst3-a", {});

    // One bad argument per row. The last row passes a default-constructed, invalid tree, which
    // must be refused like the others.
    const struct
    {
        const char* label;
        juce::ValueTree channel;
        juce::String uid;
    } cases[] = {
        { "empty uid", child (document, ids::CHANNELS).getChild (0), {} },
        { "other document", foreign, "vst3-b" },
        { "not a channel", child (document, ids::PATTERNS).getChild (0), "vst3-b" },
        { "invalid", {}, "vst3-b" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Taken afresh for every case, so a change made by one case is not blamed on the next.
        DocumentSnapshot before (document);
        EXPECT_FALSE (document.setInstrumentPlugin (c.channel, c.uid));
        EXPECT_TRUE (before.untouched());
    }
    EXPECT_EQ (foreign.getChild (0)[ids::uid].toString(), "vst3-a");
}

// An id counts as taken if a channel has it, or if a part or an automation lane still refers to it
// without any such channel existing. Handing out such an id would attach those leftovers to the
// new channel.
TEST (NewChannelId, DrawsAgainWhileAChannelPartOrLaneUsesTheCandidate)
{
    ProjectDocument document ("Untitled");
    testing::populate (document, 1, 0);
    document.addChannel ("ch-aaaaaaaa", "Taken", {}, 60, {});
    // Only a part uses this id; no channel is added for it. The lane below likewise names its
    // channel only inside the target path.
    document.findOrAddPart (child (document, ids::PATTERNS).getChild (0), "ch-bbbbbbbb");
    juce::ValueTree lane (ids::LANE);
    lane.setProperty (ids::target, "channel/ch-cccccccc/param/0", nullptr);
    child (document, ids::AUTOMATION).appendChild (lane, nullptr);

    const juce::StringArray candidates { "ch-aaaaaaaa", "ch-bbbbbbbb", "ch-cccccccc", "ch-dddddddd" };
    int drawn = 0;
    // The generator walks the list, so the first three candidates are rejected in turn (channel,
    // part, lane) and the fourth is accepted. A count of 4 also shows that no draw is wasted after
    // the hit.
    EXPECT_EQ (newChannelId (document.getTree(), [&] { return candidates[drawn++]; }), "ch-dddddddd");
    EXPECT_EQ (drawn, 4);
}

TEST (NewChannelId, IsChPlusEightLowerCaseHexDigits)
{
    ProjectDocument document ("Untitled");
    const auto id = newChannelId (document.getTree());
    EXPECT_TRUE (id.startsWith ("ch-"));
    // Three characters of prefix plus eight hex digits make 11.
    EXPECT_EQ (id.length(), 11);
    EXPECT_TRUE (id.substring (3).containsOnly ("0123456789abcdef"));
}
} // namespace
} // namespace mirelo
