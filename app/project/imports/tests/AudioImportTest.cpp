/*
 * Exercises ProjectDocument::importAudio with staged WAV records: track placement and naming,
 * asset sharing by digest, the strip, media and timeline limits, and refusals. The records stand
 * over sparse files made on the spot, so size limits are reached without real audio. The fixture's
 * document lasts for a whole test, and several tests import into it repeatedly because the later
 * result depends on what is already there. Where a refusal must change nothing, the document is
 * compared with a snapshot taken just before the call.
 */
#include "app/project/edits/tests/EditTestSupport.h"

#include <juce_cryptography/juce_cryptography.h>

#include <filesystem>

namespace mirelo
{
namespace
{
using testing::child;
using testing::DocumentSnapshot;

/** A staged WAV record over a file of the given size (sparse, so gigabytes cost nothing). The
    import reads only the record and the file's size. */
StagedWavFile stagedWav (const juce::String& displayName, const juce::String& digestSeed, int channels = 1,
                         juce::int64 frames = 48000, juce::int64 fileBytes = 64)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("audio-import");
    folder.createDirectory();
    StagedWavFile staged;
    // The seed alone decides identity: two records with one seed share digest and path, and the
    // later call sets the size of the shared file.
    staged.sha256 = juce::SHA256 (digestSeed.toUTF8()).toHexString();
    staged.file = folder.getChildFile (staged.sha256 + ".wav");
    // Creates the file first, as resize_file works only on one that exists.
    staged.file.replaceWithText ("RIFF----WAVE");
    std::filesystem::resize_file (staged.file.getFullPathName().toStdString(),
                                  static_cast<std::uintmax_t> (fileBytes));
    staged.displayName = displayName;
    staged.sampleRate = 48000.0;
    staged.channels = channels;
    staged.frames = frames;
    return staged;
}

class AudioImport : public ::testing::Test
{
protected:
    juce::ValueTree arrangement() { return child (document, ids::ARRANGEMENT); }
    juce::ValueTree mixer() { return child (document, ids::MIXER); }
    juce::ValueTree assets() { return child (document, ids::ASSETS); }

    juce::ValueTree addTrack (const juce::String& name)
    {
        auto track = document.appendArrangeTrack (name, "mix-master");
        // Drops the step made by adding the track, so that undoSteps later shows the import alone.
        document.getUndoManager().clearUndoHistory();
        return track;
    }

    AudioImportResult import (std::vector<StagedWavFile> files, juce::ValueTree target = {},
                              juce::int64 start = 0)
    {
        AudioImportResult result;
        document.importAudio (result, files, target, start, {});
        // The staged list is consumed whether the import is applied or refused; it came in by
        // value, so a caller's own list stays usable.
        EXPECT_TRUE (files.empty());
        return result;
    }

    ProjectDocument document { "Untitled" };
};

// Files are taken in name order without regard to case: hat, Kick, snare. So hat lands on Vox,
// which keeps its name, and the other two get new tracks between Vox and Bass.
TEST_F (AudioImport, FirstFileByNameGoesOntoTheTargetAndTheRestDirectlyBelowIt)
{
    auto first = addTrack ("Drums");
    auto target = addTrack ("Vox");
    addTrack ("Bass");

    const auto result =
        import ({ stagedWav ("snare", "s"), stagedWav ("Kick", "k"), stagedWav ("hat", "h") }, target, 960);

    ASSERT_TRUE (result.applied) << result.error;
    EXPECT_EQ (result.assetsAdded, 3);
    EXPECT_EQ (result.tracksAdded, 2);
    ASSERT_EQ (result.createdClips.size(), 3u);
    juce::StringArray order;
    for (auto track : arrangement())
        order.add (track[ids::name].toString());
    EXPECT_EQ (order.joinIntoString (","), "Drums,Vox,Kick,snare,Bass");
    EXPECT_EQ (result.createdClips[0].getParent(), target);
    for (const auto& clip : result.createdClips)
    {
        EXPECT_EQ (clip[ids::start].toString(), "960");
        EXPECT_EQ (clip[ids::clipLength].toString(), "48000");
    }
    // Each file decodes to 48000 mono frames of 4 bytes, which is 192000 bytes.
    EXPECT_EQ (result.timelineBytes, 3 * 192000);
    EXPECT_FALSE (result.memoryWarning);
    EXPECT_EQ (testing::undoSteps (document), juce::StringArray ("Import audio"));

    document.getUndoManager().undo();
    EXPECT_EQ (arrangement().getNumChildren(), 3);
    EXPECT_EQ (assets().getNumChildren(), 0);
    EXPECT_EQ (first.getNumChildren(), 0);
}

TEST_F (AudioImport, WithoutTargetTracksAreAppendedAndBlankNamesNumbered)
{
    addTrack ("Drums");
    AudioImportResult result;
    std::vector<StagedWavFile> files { stagedWav ("  ", "blank"), stagedWav ("Pad", "pad") };
    // Called directly because the fixture's helper passes no label; here the label becomes the
    // name of the undo step.
    document.importAudio (result, files, {}, 0, "Drop samples");

    ASSERT_TRUE (result.applied) << result.error;
    EXPECT_EQ (result.tracksAdded, 2);
    // With Drums already there, the blank name of the second track becomes Audio 2.
    EXPECT_EQ (arrangement().getChild (1)[ids::name].toString(), "Audio 2");
    EXPECT_EQ (arrangement().getChild (2)[ids::name].toString(), "Pad");
    EXPECT_EQ (testing::undoSteps (document), juce::StringArray ("Drop samples"));
}

TEST_F (AudioImport, AssetsKeepTheStagedFormat)
{
    auto staged = stagedWav ("Take", "rate", 2, 44100);
    // A fractional rate shows that the asset stores a rounded rate while its duration is still
    // computed from the exact one.
    staged.sampleRate = 44100.4;
    staged.codec = "pcm24";
    const auto result = import ({ staged });
    ASSERT_TRUE (result.applied) << result.error;
    const auto asset = assets().getChild (0);
    EXPECT_EQ (asset[ids::sampleRate].toString(), "44100");
    EXPECT_DOUBLE_EQ (static_cast<double> (asset[ids::durationSec]), 44100.0 / 44100.4);
    EXPECT_EQ (asset[ids::hashValue].toString(), staged.sha256.toLowerCase());
    EXPECT_EQ (result.createdClips[0][ids::ref].toString(), asset[ids::id].toString());
    EXPECT_EQ (result.timelineBytes, 2 * 44100 * 4);
}

// An import makes one strip per new track, and a target saves one. From 63 strips, 3 files on a
// target need 2 more and reach 65, which is refused; from 62 they reach 64 exactly. A project of
// 70 still accepts a file on its target, because nothing is added.
TEST_F (AudioImport, StripLimitCountsOnlyTheStripsTheImportMakes)
{
    struct Case
    {
        int strips, files;
        bool onTarget, accepted;
    };
    for (const auto& c :
         { Case { 63, 3, true, false }, Case { 62, 3, true, true }, Case { 64, 1, true, true },
           Case { 64, 1, false, false }, Case { 70, 1, true, true } })
    {
        SCOPED_TRACE (juce::String (c.strips) + " strips, " + juce::String (c.files) + " files");
        ProjectDocument fresh ("Untitled");
        auto target = fresh.appendArrangeTrack ("Target", "mix-master");
        // The strips that the document and its target already have are part of the count, so the
        // total comes out exact.
        while (fresh.getTree().getChildWithName (ids::MIXER).getNumChildren() < c.strips)
            fresh.makeMixerStrip (newMixerStripId (fresh.getTree()), "Fill", "bus", "mix-master");

        std::vector<StagedWavFile> files;
        for (int i = 0; i < c.files; ++i)
            files.push_back (stagedWav ("f" + juce::String (i), "strip" + juce::String (i)));
        AudioImportResult result;
        fresh.importAudio (result, files, c.onTarget ? target : juce::ValueTree(), 0, {});
        EXPECT_EQ (result.applied, c.accepted);
        EXPECT_EQ (result.error, c.accepted ? "" : "Audio import would exceed the 64-strip mixer limit.");
    }
}

// A digest seen twice in one import, or already in the project, yields one asset with several
// clips. The timeline total stays at 192000 through all three clips, so it counts the asset's
// audio once and not per clip.
TEST_F (AudioImport, OneDigestMakesOneAssetAndAnAssetAlreadyThereIsReused)
{
    const auto twice = import ({ stagedWav ("a", "same"), stagedWav ("b", "same") });
    ASSERT_TRUE (twice.applied) << twice.error;
    EXPECT_EQ (twice.assetsAdded, 1);
    EXPECT_EQ (twice.tracksAdded, 2);
    ASSERT_EQ (twice.createdClips.size(), 2u);
    EXPECT_EQ (twice.createdClips[0][ids::ref], twice.createdClips[1][ids::ref]);
    EXPECT_EQ (twice.timelineBytes, 192000);

    const auto again = import ({ stagedWav ("c", "same") });
    ASSERT_TRUE (again.applied) << again.error;
    EXPECT_EQ (again.assetsAdded, 0);
    EXPECT_EQ (assets().getNumChildren(), 1);
    EXPECT_EQ (again.timelineBytes, 192000);
}

// Twelve new files of 256 MiB make exactly 3 GiB and pass; a thirteenth new one is refused, but a
// thirteenth that matches the stored asset is not counted.
TEST_F (AudioImport, NewMediaAreCappedAtTheArchiveLimitButReusedAssetsAreNot)
{
    constexpr juce::int64 quarterGiB = 268435456;
    import ({ stagedWav ("old", "old", 1, 1, quarterGiB) });

    std::vector<StagedWavFile> twelve;
    // One frame each keeps the decoded size far below the timeline limit, which leaves file size
    // as the thing under test.
    for (int i = 0; i < 12; ++i)
        twelve.push_back (stagedWav ("n" + juce::String (i), "big" + juce::String (i), 1, 1, quarterGiB));

    auto withReused = twelve;
    withReused.push_back (stagedWav ("again", "old", 1, 1, quarterGiB));
    auto refusedSet = twelve;
    refusedSet.push_back (stagedWav ("n12", "big12", 1, 1, quarterGiB));

    DocumentSnapshot before (document);
    const auto refused = import (refusedSet);
    EXPECT_EQ (refused.error, "The WAV set exceeds the 3 GiB KRV container limit.");
    EXPECT_TRUE (before.untouched());

    const auto accepted = import (withReused);
    EXPECT_TRUE (accepted.applied) << accepted.error;
    EXPECT_EQ (accepted.assetsAdded, 12);
}

// The tiny asset already takes 4 bytes. A further 268435456 frames of 4 bytes are 1 GiB by
// themselves and overshoot by those 4; one frame less meets the limit exactly.
TEST_F (AudioImport, DecodedTimelineMayReachOneGibibyteExactly)
{
    constexpr juce::int64 gibFrames = 268435456; // mono: 4 bytes a frame
    import ({ stagedWav ("tiny", "tiny", 1, 1) });

    DocumentSnapshot before (document);
    const auto over = import ({ stagedWav ("huge", "huge", 1, gibFrames) });
    EXPECT_EQ (over.error, "Import would exceed the 1 GiB decoded audio timeline limit.");
    EXPECT_TRUE (before.untouched());

    // The refused try left no asset behind, so the same digest can come back with another frame
    // count.
    const auto exact = import ({ stagedWav ("huge", "huge", 1, gibFrames - 1) });
    ASSERT_TRUE (exact.applied) << exact.error;
    EXPECT_EQ (exact.timelineBytes, 1073741824);
    EXPECT_TRUE (exact.memoryWarning);
}

TEST_F (AudioImport, RefusalsLeaveTheDocumentAlone)
{
    ProjectDocument other ("Other");
    auto foreign = other.appendArrangeTrack ("Elsewhere", "mix-master");

    auto brokenRoute = addTrack ("Broken");
    // Points the track at a strip that does not exist; only the last case targets it.
    brokenRoute.setProperty (ids::mixer, "mix-missing", nullptr);

    // Three channels and zero frames are each enough to make a record invalid; the names differ to
    // bring out both forms of the sentence.
    auto invalid = stagedWav ("Loop", "bad");
    invalid.channels = 3;
    auto blankInvalid = stagedWav ("   ", "bad2");
    blankInvalid.frames = 0;

    struct Case
    {
        const char* label;
        std::vector<StagedWavFile> files;
        juce::ValueTree target;
        juce::int64 start;
        juce::String error;
    };
    // The "invalid named" case puts a good file before the bad one to show that a single bad
    // record refuses the whole set.
    const std::vector<Case> cases {
        { "empty", {}, {}, 0, "The audio import contains no WAV files." },
        { "before the song", { stagedWav ("a", "a") }, {}, -1, "Audio clips cannot start before the song." },
        { "foreign target",
          { stagedWav ("a", "a") },
          foreign,
          0,
          "The target Arrange track is no longer part of this project." },
        { "not a track",
          { stagedWav ("a", "a") },
          mixer(),
          0,
          "The target Arrange track is no longer part of this project." },
        { "invalid named",
          { stagedWav ("a", "a"), invalid },
          {},
          0,
          "Loop: the prepared WAV import is invalid." },
        { "invalid blank", { blankInvalid }, {}, 0, "A prepared WAV import is invalid." },
        { "no route",
          { stagedWav ("a", "a") },
          brokenRoute,
          0,
          "The target Arrange track has no valid mixer route." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DocumentSnapshot before (document);
        // A fresh copy, since the call empties the list and the cases are const.
        auto files = c.files;
        AudioImportResult result;
        document.importAudio (result, files, c.target, c.start, {});
        EXPECT_FALSE (result.applied);
        EXPECT_EQ (result.error, c.error);
        EXPECT_TRUE (files.empty());
        EXPECT_TRUE (before.untouched());
    }
}

TEST_F (AudioImport, UnmeasurableTimelineOrMissingMasterRefuses)
{
    auto track = addTrack ("Clips");
    import ({ stagedWav ("old", "old") }, track);
    // Without its frame count the old asset has no measurable size, so even a valid new file is
    // refused.
    assets().getChild (0).removeProperty (ids::frames, nullptr);
    EXPECT_EQ (import ({ stagedWav ("new", "new") }).error,
               "The existing audio timeline memory use cannot be estimated safely.");

    ProjectDocument masterless ("Untitled");
    // With every strip gone, master included, a new track has nowhere to route.
    masterless.getTree().getChildWithName (ids::MIXER).removeAllChildren (nullptr);
    std::vector<StagedWavFile> files { stagedWav ("a", "a") };
    AudioImportResult result;
    masterless.importAudio (result, files, {}, 0, {});
    EXPECT_EQ (result.error, "Audio tracks have no valid mixer output.");
}
} // namespace
} // namespace mirelo
