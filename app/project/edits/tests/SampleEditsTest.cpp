/*
 * Checks the two edits that bring a staged WAV into a document: addSampledInstrument, which makes
 * a channel and a pattern row, and setSample, which gives an existing channel a sample. Both turn
 * the record's digest into an asset, or reuse the one that has it, and report in the result
 * whether anything changed. The tests follow the asset id from the result to the ASSETS list and
 * the channel's INSTRUMENT node. Refusals share one helper that compares the exact sentence and
 * requires an untouched document.
 */
#include "app/project/edits/tests/EditTestSupport.h"
#include "app/project/media/StagedWavFile.h"

#include <juce_cryptography/juce_cryptography.h>

namespace mirelo
{
namespace
{
using testing::child;
using testing::DocumentSnapshot;

/** A staged WAV record over a small file in the sandboxed temporary folder. The sample edits read
    only the record, so the bytes need not decode. */
StagedWavFile stagedWav (const juce::String& displayName, const juce::String& digestSeed)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sample-edits");
    folder.createDirectory();
    StagedWavFile staged;
    // The digest comes from the seed and not from the file's bytes. Equal seeds thus stand for the
    // same sample, and different seeds for different ones, though every file has the same content.
    staged.sha256 = juce::SHA256 (digestSeed.toUTF8()).toHexString();
    // Naming the file after its digest keeps records with different seeds from sharing a path.
    staged.file = folder.getChildFile (staged.sha256 + ".wav");
    staged.file.replaceWithText ("RIFF----WAVE");
    staged.displayName = displayName;
    staged.sampleRate = 48000.0;
    staged.channels = 2;
    staged.frames = 96000;
    return staged;
}

// The id expected when no other asset holds it: "asset-" and the first 16 digits of the digest in
// lower case. A clash adds a counter to it.
juce::String baseAssetId (const StagedWavFile& staged)
{
    return "asset-" + staged.sha256.toLowerCase().substring (0, 16);
}

// One refused call: the node to act on, the record to import and the full sentence the result must
// carry.
struct SampleRefusal
{
    const char* label;
    juce::ValueTree node;
    StagedWavFile import;
    juce::String error;
};

/** Each case must fail with its sentence and leave the document as it was. */
template <typename Edit>
void expectRefusals (ProjectDocument& document, const std::vector<SampleRefusal>& cases, Edit edit)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DocumentSnapshot before (document);
        const SampleAssignResult result = edit (c.node, c.import);
        EXPECT_FALSE (result.ok);
        EXPECT_FALSE (result.changed);
        EXPECT_EQ (result.error, c.error);
        EXPECT_TRUE (before.untouched());
    }
}

class SampleEdits : public ::testing::Test
{
protected:
    // One pattern and three channels, with a row in the pattern for each channel. The tests'
    // expected numbers rest on these counts.
    void SetUp() override { testing::populate (document, 1, 3); }

    juce::ValueTree pattern() { return child (document, ids::PATTERNS).getChild (0); }
    juce::ValueTree channel (int index) { return child (document, ids::CHANNELS).getChild (index); }
    juce::ValueTree assets() { return child (document, ids::ASSETS); }

    ProjectDocument document { "Untitled" };
};

// The record's name has spaces around it and must arrive trimmed as the channel's name.
TEST_F (SampleEdits, AddSampledInstrumentMakesAssetChannelAndRow)
{
    const auto kick = stagedWav ("  Kick ", "kick");
    DocumentSnapshot before (document);

    const auto result = document.addSampledInstrument (pattern(), kick);
    ASSERT_TRUE (result.ok) << result.error;
    EXPECT_TRUE (result.changed);
    EXPECT_TRUE (result.assetAdded);
    EXPECT_TRUE (result.error.isEmpty());
    EXPECT_EQ (result.assetId, baseAssetId (kick));
    // The whole list is compared, so asset, channel and row must share one step; the undo at the
    // end then has to remove all three.
    EXPECT_EQ (testing::undoSteps (document), juce::StringArray ("Add sampled instrument"));

    ASSERT_EQ (assets().getNumChildren(), 1);
    EXPECT_EQ (assets().getChild (0)[ids::id].toString(), result.assetId);
    auto made = result.channel;
    EXPECT_EQ (made.getParent(), child (document, ids::CHANNELS));
    EXPECT_EQ (made[ids::name].toString(), "Kick");
    EXPECT_EQ (made[ids::mixer].toString(), "mix-master");
    auto instrument = made.getChildWithName (ids::INSTRUMENT);
    EXPECT_EQ (instrument[ids::kind].toString(), "sampler");
    EXPECT_EQ (instrument[ids::asset].toString(), result.assetId);
    // The new channel is the fourth, and 39 is the root note expected for it. The next test has
    // 100 channels in place and expects the top MIDI note, 127.
    EXPECT_EQ (static_cast<int> (instrument[ids::rootNote]), 39);
    // Rows 0 to 2 were there before, so the new row is child 3.
    EXPECT_EQ (pattern().getChild (3)[ids::channel], made[ids::id]);

    ASSERT_TRUE (document.getUndoManager().undo());
    EXPECT_TRUE (before.sameTree());
}

// A blank name falls back to "Sampler" and the channel's number, here 4 after the three from the
// fixture.
TEST_F (SampleEdits, AddSampledInstrumentNamesUnnamedSamplesAndCapsTheRootNote)
{
    auto first = document.addSampledInstrument (pattern(), stagedWav (" ", "one"));
    EXPECT_EQ (first.channel[ids::name].toString(), "Sampler 4");

    // The count is read again on each turn and also forms the id, so the ids run from ch-x4 to
    // ch-x99 without repeats and the loop stops at 100 channels.
    while (child (document, ids::CHANNELS).getNumChildren() < 100)
        document.addChannel ("ch-x" + juce::String (child (document, ids::CHANNELS).getNumChildren()), "X",
                             {}, 60, {});
    auto late = document.addSampledInstrument (pattern(), stagedWav ("Late", "late"));
    EXPECT_EQ (static_cast<int> (late.channel.getChildWithName (ids::INSTRUMENT)[ids::rootNote]), 127);
}

TEST_F (SampleEdits, AddSampledInstrumentReusesAnAssetWithTheSameDigest)
{
    auto kick = stagedWav ("Kick", "kick");
    const auto first = document.addSampledInstrument (pattern(), kick);
    // The same digest in upper case must still find the first asset, so the match can't depend on
    // letter case.
    kick.sha256 = kick.sha256.toUpperCase();

    const auto second = document.addSampledInstrument (pattern(), kick);
    ASSERT_TRUE (second.ok);
    EXPECT_FALSE (second.assetAdded);
    EXPECT_EQ (second.assetId, first.assetId);
    EXPECT_EQ (assets().getNumChildren(), 1);
    // Sharing an asset doesn't mean sharing a channel: the second call makes one with its own id.
    EXPECT_NE (second.channel[ids::id], first.channel[ids::id]);
}

TEST_F (SampleEdits, AnotherDigestWithTheSameIdPrefixGetsACounter)
{
    const auto kick = stagedWav ("Kick", "kick");
    // Takes the id the new asset would get but holds no digest. It must not be reused as a match,
    // and the new asset has to move on to the suffix "-2".
    juce::ValueTree squatter (ids::ASSET);
    squatter.setProperty (ids::id, baseAssetId (kick), nullptr);
    squatter.setProperty (ids::kind, "audio", nullptr);
    assets().appendChild (squatter, nullptr);

    const auto result = document.addSampledInstrument (pattern(), kick);
    EXPECT_TRUE (result.assetAdded);
    EXPECT_EQ (result.assetId, baseAssetId (kick) + "-2");
}

TEST_F (SampleEdits, AddSampledInstrumentRefusals)
{
    ProjectDocument other ("Other");
    // Shares its id with the document's own pattern, so the refusal has to come from the tree it
    // belongs to.
    auto foreign = other.addPattern ("pat-1", "Pattern 1", 3840, {});
    auto shortDigest = stagedWav ("Kick", "kick");
    // Leaves 63 of the 64 hex digits of a SHA-256.
    shortDigest.sha256 = shortDigest.sha256.substring (1);
    auto missingFile = stagedWav ("Kick", "kick");
    // Points the record at a file this test never creates, while its digest stays well formed.
    missingFile.file = missingFile.file.getSiblingFile ("gone.wav");

    const juce::String patternGone = "The target pattern is no longer part of this project.";
    const juce::String badImport = "The prepared WAV import is invalid.";
    // The third case is wrong in both ways and expects the sentence about the pattern, which sets
    // the order of the checks: target first, import second.
    const std::vector<SampleRefusal> cases = {
        { "other document", foreign, stagedWav ("Kick", "kick"), patternGone },
        { "not a pattern", channel (0), stagedWav ("Kick", "kick"), patternGone },
        { "invalid node and import", {}, shortDigest, patternGone },
        { "short digest", pattern(), shortDigest, badImport },
        { "missing file", pattern(), missingFile, badImport },
        { "empty record", pattern(), StagedWavFile {}, badImport },
    };
    expectRefusals (document, cases,
                    [&] (const juce::ValueTree& node, const StagedWavFile& import)
                    { return document.addSampledInstrument (node, import); });
}

// An automatic name is "Inst ", in that letter case, followed by nothing but digits that make a
// number above zero. "Inst 010" counts as one and becomes "Kick"; "Inst 00", "Inst 2a" and "inst
// 2" stay. A blank import name replaces nothing.
TEST_F (SampleEdits, SetSampleRenamesOnlyAutomaticNames)
{
    const struct
    {
        juce::String current, importName, expected;
    } cases[] = {
        { "Inst 2", "  Kick ", "Kick" },  { "Inst 0", "Kick", "Inst 0" }, { "Inst 00", "Kick", "Inst 00" },
        { "Inst 010", "Kick", "Kick" },   { "Inst x", "Kick", "Inst x" }, { "Inst ", "Kick", "Inst " },
        { "Inst 2a", "Kick", "Inst 2a" }, { "Piano", "Kick", "Piano" },   { "Inst 2", "  ", "Inst 2" },
        { "inst 2", "Kick", "inst 2" },
    };
    int seed = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current + " <- " + c.importName);
        auto target = channel (0);
        // Set without undo and before the snapshot, so that undoing the edit returns to this name
        // and not to the fixture's.
        target.setProperty (ids::name, c.current, nullptr);
        DocumentSnapshot before (document);

        // A new seed per case gives a new digest, as the check for assetAdded expects an asset
        // that wasn't there.
        const auto result =
            document.setSample (target, stagedWav (c.importName, "sample " + juce::String (seed++)));
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_TRUE (result.changed);
        EXPECT_TRUE (result.assetAdded);
        EXPECT_EQ (result.channel, target);
        EXPECT_EQ (target[ids::name].toString(), c.expected);
        EXPECT_EQ (target.getChildWithName (ids::INSTRUMENT)[ids::asset].toString(), result.assetId);
        EXPECT_EQ (testing::undoSteps (document)[0], "Set sample");

        ASSERT_TRUE (document.getUndoManager().undo());
        EXPECT_TRUE (before.sameTree());
    }
}

TEST_F (SampleEdits, SetSampleWithTheSameSampleChangesNothingUnlessARenameIsDue)
{
    const auto kick = stagedWav ("Kick", "kick");
    auto target = channel (0);
    document.setSample (target, kick);
    // "Drums" isn't an automatic name, so with the sample already assigned there is nothing left
    // to change. The call must then report success without a change.
    target.setProperty (ids::name, "Drums", nullptr);
    DocumentSnapshot before (document);

    const auto same = document.setSample (target, kick);
    EXPECT_TRUE (same.ok);
    EXPECT_FALSE (same.changed);
    EXPECT_FALSE (same.assetAdded);
    EXPECT_EQ (same.assetId, baseAssetId (kick));
    EXPECT_TRUE (before.untouched());

    // Back to an automatic name: the same sample now changes the channel's name alone, and the
    // asset count stays at 1.
    target.setProperty (ids::name, "Inst 1", nullptr);
    const auto renamed = document.setSample (target, kick);
    EXPECT_TRUE (renamed.changed);
    EXPECT_FALSE (renamed.assetAdded);
    EXPECT_EQ (target[ids::name].toString(), "Kick");
    EXPECT_EQ (assets().getNumChildren(), 1);
}

// Once one channel has brought the asset in, a second channel with the same sample changes by
// pointing at it, and the list keeps one entry.
TEST_F (SampleEdits, SetSamplePointsAtAnExistingAssetWithoutAddingOne)
{
    const auto kick = stagedWav ("Kick", "kick");
    document.setSample (channel (0), kick);

    const auto result = document.setSample (channel (1), kick);
    EXPECT_TRUE (result.changed);
    EXPECT_FALSE (result.assetAdded);
    EXPECT_EQ (channel (1).getChildWithName (ids::INSTRUMENT)[ids::asset].toString(), result.assetId);
    EXPECT_EQ (assets().getNumChildren(), 1);
}

TEST_F (SampleEdits, SetSampleRefusals)
{
    ProjectDocument other ("Other");
    auto foreign = other.addChannel ("ch-1", "Inst 1", {}, 60, {});
    auto plugin = document.addPluginChannel ("ch-p", "Keys", "vst3-keys", {});
    auto bare = document.addPluginChannel ("ch-b", "Bare", "vst3-keys", {});
    // Leaves a channel without an INSTRUMENT child, which must be refused with the same sentence
    // as a plug-in.
    bare.removeAllChildren (nullptr);
    // Drops whatever the setup calls recorded, so the refusals are compared against an empty
    // history.
    document.getUndoManager().clearUndoHistory();
    StagedWavFile invalid;

    const juce::String instrumentGone = "The target instrument is no longer part of this project.";
    const juce::String notSampler = "Samples can only be assigned to Sampler instruments.";
    // The plug-in case with an invalid import expects the sentence about Sampler instruments, so
    // the kind of channel is checked before the record.
    const std::vector<SampleRefusal> cases = {
        { "other document", foreign, stagedWav ("Kick", "kick"), instrumentGone },
        { "not a channel", pattern(), stagedWav ("Kick", "kick"), instrumentGone },
        { "plug-in channel", plugin, stagedWav ("Kick", "kick"), notSampler },
        { "plug-in channel and invalid import", plugin, invalid, notSampler },
        { "no instrument", bare, stagedWav ("Kick", "kick"), notSampler },
        { "invalid import", channel (0), invalid, "The prepared WAV import is invalid." },
    };
    expectRefusals (document, cases,
                    [&] (const juce::ValueTree& node, const StagedWavFile& import)
                    { return document.setSample (node, import); });
}
} // namespace
} // namespace mirelo
