/*
 * Tests ProjectDocument::makeAudioAsset: the properties and source it writes, the digest it
 * computes from the file, its place in the caller's undo transaction and the arguments it refuses.
 * A small file with a well-known digest checks the value, and a large one checks that the whole
 * file is read. Refusals are compared with a snapshot of the document taken just before, so a
 * partial change would show.
 */
#include "app/project/edits/tests/EditTestSupport.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cmath>

namespace mirelo
{
namespace
{
using testing::child;
using testing::DocumentSnapshot;

// The temporary files are deleted with the fixture, so a path stored in an asset is valid only
// during its test.
struct AudioAssetFiles : ::testing::Test
{
    juce::TemporaryFile small { ".wav" };
    juce::TemporaryFile large { ".wav" };
    juce::MemoryBlock largeBytes;
    ProjectDocument doc { "Untitled" };

    AudioAssetFiles()
    {
        small.getFile().replaceWithText ("abc");
        // Larger than one read buffer, with an odd tail, so chunked hashing must see every byte.
        juce::Random random (7);
        // 204813 bytes are three blocks of 64 KiB and 8205 bytes more. The fixed seed gives the
        // same content on each run.
        largeBytes.setSize (200 * 1024 + 13);
        for (size_t i = 0; i < largeBytes.getSize(); ++i)
            static_cast<char*> (largeBytes.getData())[i] = static_cast<char> (random.nextInt (256));
        large.getFile().replaceWithData (largeBytes.getData(), largeBytes.getSize());
    }
};

TEST_F (AudioAssetFiles, AssetCarriesTheDigestAndAnEmbeddedSource)
{
    doc.getUndoManager().beginNewTransaction ("Import");
    // The fractional rate tells the rounded stored value apart from the exact one used for the
    // duration.
    auto asset = doc.makeAudioAsset ("asset-1", small.getFile(), "audio/a.wav", 44100.4, 2, 88200, "pcm16");
    ASSERT_TRUE (asset.isValid());
    EXPECT_EQ (asset.getParent(), child (doc, ids::ASSETS));

    // Pins the order in which properties are set as well as their names; the count of 9 before the
    // loop rules out extra ones.
    const juce::Identifier order[] = { ids::id,        ids::kind,        ids::hashAlgo,
                                       ids::hashValue, ids::sampleRate,  ids::channels,
                                       ids::frames,    ids::durationSec, ids::codec };
    ASSERT_EQ (asset.getNumProperties(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (asset.getPropertyName (i), order[i]) << i;

    EXPECT_EQ (asset[ids::kind].toString(), "audio");
    EXPECT_EQ (asset[ids::hashAlgo].toString(), "sha256");
    // The SHA-256 of the three bytes "abc" that the fixture wrote.
    EXPECT_EQ (asset[ids::hashValue].toString(),
               "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE (asset[ids::sampleRate].isInt());
    EXPECT_EQ (static_cast<int> (asset[ids::sampleRate]), 44100);
    EXPECT_TRUE (asset[ids::frames].isInt64());
    // The exact rate divides here, giving about 1.99998 seconds; the rounded 44100 would give
    // exactly 2.
    EXPECT_DOUBLE_EQ (static_cast<double> (asset[ids::durationSec]), 88200 / 44100.4);
    EXPECT_EQ (asset[ids::codec].toString(), "pcm16");

    auto source = asset.getChildWithName (ids::SOURCE);
    EXPECT_EQ (source[ids::rel].toString(), "audio/a.wav");
    EXPECT_TRUE (static_cast<bool> (source[ids::embedded]));
    EXPECT_EQ (source[ids::localPath].toString(), small.getFile().getFullPathName());

    // A building block: the caller's transaction holds it.
    doc.getUndoManager().undo();
    EXPECT_EQ (child (doc, ids::ASSETS).getNumChildren(), 0);
}

TEST_F (AudioAssetFiles, DigestCoversTheWholeOfALargeFile)
{
    // Zero frames are accepted and give a duration of 0.
    auto asset = doc.makeAudioAsset ("asset-2", large.getFile(), "audio/b.wav", 48000, 1, 0, "pcm24");
    ASSERT_TRUE (asset.isValid());
    // The expected digest comes from JUCE's own SHA-256 over the bytes in memory, not from reading
    // the file back.
    EXPECT_EQ (asset[ids::hashValue].toString(), juce::SHA256 (largeBytes).toHexString());
    EXPECT_EQ (static_cast<double> (asset[ids::durationSec]), 0.0);
}

TEST_F (AudioAssetFiles, BadArgumentsAndTakenIdsAreRefused)
{
    ASSERT_TRUE (
        doc.makeAudioAsset ("taken", small.getFile(), "audio/a.wav", 48000, 2, 10, "pcm16").isValid());
    // Removes the setup's insertion from the undo history before the first snapshot is taken.
    doc.getUndoManager().clearUndoHistory();

    const auto file = small.getFile();
    const auto folder = file.getParentDirectory();
    const auto missing = folder.getChildFile ("missing.wav");
    struct Case
    {
        const char* label;
        juce::String id;
        juce::File file;
        juce::String rel;
        double rate;
        int channels;
        juce::int64 frames;
    };
    // Each row spoils one argument and leaves the rest usable, so a refusal points at that
    // argument. NaN needs its own row because it also fails a "rate <= 0" test. 1.0e12 does not
    // fit an int, whose largest value is 2147483647, and 0.4 is positive but rounds to 0.
    const Case cases[] = {
        { "empty id", "", file, "a.wav", 48000, 2, 10 },
        { "missing file", "x", missing, "a.wav", 48000, 2, 10 },
        { "folder", "x", folder, "a.wav", 48000, 2, 10 },
        { "empty path", "x", file, "", 48000, 2, 10 },
        { "zero rate", "x", file, "a.wav", 0, 2, 10 },
        { "negative rate", "x", file, "a.wav", -48000, 2, 10 },
        { "NaN rate", "x", file, "a.wav", std::nan (""), 2, 10 },
        { "infinite rate", "x", file, "a.wav", INFINITY, 2, 10 },
        { "rate beyond an int", "x", file, "a.wav", 1.0e12, 2, 10 },
        { "rate that rounds to 0", "x", file, "a.wav", 0.4, 2, 10 },
        { "no channels", "x", file, "a.wav", 48000, 0, 10 },
        { "negative frames", "x", file, "a.wav", 48000, 2, -1 },
        { "taken id", "taken", file, "a.wav", 48000, 2, 10 },
    };
    for (const auto& c : cases)
    {
        // Taken anew for each row, so a change is blamed on the row that made it.
        const DocumentSnapshot before (doc);
        EXPECT_FALSE (
            doc.makeAudioAsset (c.id, c.file, c.rel, c.rate, c.channels, c.frames, "pcm16").isValid())
            << c.label;
        EXPECT_TRUE (before.untouched()) << c.label;
    }

    // A refusal does not even make the container.
    doc.getTree().removeChild (child (doc, ids::ASSETS), nullptr);
    const DocumentSnapshot withoutAssets (doc);
    EXPECT_FALSE (doc.makeAudioAsset ("x", file, "", 48000, 2, 10, "pcm16").isValid());
    EXPECT_TRUE (withoutAssets.untouched());
}
} // namespace
} // namespace mirelo
