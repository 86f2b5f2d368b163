/*
 * Exercises the two directions embedded audio travels: checking media inside an archive against
 * the project's asset records, and gathering media from disk for a new archive. The first test
 * crafts zip archives in memory, one flaw at a time, and expects a yes or no from the check. The
 * staging tests feed a generated stream of zeros to probe the size limit and the declared length.
 * The fixture tests build a project with one asset and collect its medium, from the local file or
 * from the previous archive, into temporary copies that live as long as their container.
 */
#include "app/project/media/EmbeddedMedia.h"
#include "app/project/archive/tests/ArchiveTestSupport.h"
#include "app/project/document/ProjectTree.h"

namespace mirelo
{
namespace
{
using testing::audioAsset;
using testing::craftZip;
using testing::RawZipEntry;
using testing::ScratchFolder;
using testing::textBytes;
using testing::withChildren;

// Builds the archive in memory and runs the check on it. The true makes the stream keep its own
// copy of the bytes, as the crafted block does not outlast that statement. The stream is declared
// before the zip that reads it, so it is also destroyed after it.
bool verify (const std::vector<RawZipEntry>& entries, const juce::ValueTree& assets)
{
    juce::MemoryInputStream stream (craftZip (entries), true);
    CheckedZipFile zip (stream);
    return verifyArchivedAssets (zip, assets);
}

TEST (VerifyArchivedAssets, EachEmbeddedMediumMustBeThereOnceAndMatch)
{
    const auto wav = testing::makeWav (100);
    const auto other = testing::makeWav (100, 2, 44100.0, 2);
    const RawZipEntry stored { "audio/a.wav", wav };
    const RawZipEntry deflated { "audio/a.wav", wav, true };
    // The header claims 10 bytes fewer than the data inflates to. The case pairs it with a record
    // that has no digest, so the refusal has to come from the sizes and not from a hash mismatch.
    RawZipEntry understated { "audio/a.wav", wav, true };
    understated.declaredSize = static_cast<juce::uint32> (wav.getSize() - 10);
    // 268435457 is 256 * 1024 * 1024 + 1. Only the declared size is that large; the data stays the
    // small WAV, so the test needs no huge buffer.
    RawZipEntry overLimit { "audio/a.wav", wav, false, 268435457u };
    RawZipEntry link { "audio/a.wav", wav };
    link.symbolicLink = true;

    // A ValueTree node can have only one parent. The copy lets the same asset, such as noDigest,
    // go into several cases.
    const auto one = [] (const juce::ValueTree& asset)
    { return withChildren (juce::ValueTree (ids::ASSETS), { asset.createCopy() }); };
    auto image = audioAsset ("a", "audio/a.wav", wav);
    image.setProperty (ids::kind, "image", nullptr);
    auto twoEmbedded = audioAsset ("a", "audio/a.wav", wav);
    // Both sources name the same archive entry, which exists, so the refusal is about their number
    // and not about a missing medium.
    twoEmbedded.appendChild (twoEmbedded.getChild (0).createCopy(), nullptr);
    auto sha1 = audioAsset ("a", "audio/a.wav", wav);
    // 40 digits is the length of a SHA-1 in hex, so the value has the right shape for the
    // algorithm it names.
    sha1.setProperty (ids::hashAlgo, "sha1", nullptr)
        .setProperty (ids::hashValue, juce::String::repeatedString ("0", 40), nullptr);
    auto noDigest = audioAsset ("a", "audio/a.wav", wav);
    // Without the two hash properties the size is what is left to compare, which singles out the
    // size rules in the cases that use this record.
    noDigest.removeProperty (ids::hashAlgo, nullptr);
    noDigest.removeProperty (ids::hashValue, nullptr);
    // Differs from the first asset's entry by the case of one letter. The archive in that case
    // holds both spellings, so neither medium is missing.
    auto sameEntryOtherCase = audioAsset ("b", "audio/A.wav", wav);
    auto noSource = juce::ValueTree (ids::ASSET).setProperty (ids::id, "x", nullptr);

    struct Case
    {
        const char* what;
        std::vector<RawZipEntry> entries;
        juce::ValueTree assets;
        bool ok;
    };
    const Case cases[] = {
        { "stored medium", { stored }, one (audioAsset ("a", "audio/a.wav", wav)), true },
        { "deflated medium", { deflated }, one (audioAsset ("a", "audio/a.wav", wav)), true },
        { "no digest, right size", { stored }, one (noDigest), true },
        { "medium missing", {}, one (audioAsset ("a", "audio/a.wav", wav)), false },
        { "other bytes", { { "audio/a.wav", other } }, one (audioAsset ("a", "audio/a.wav", wav)), false },
        { "header understates the size", { understated }, one (noDigest), false },
        { "medium over 256 MiB", { overLimit }, one (noDigest), false },
        { "symbolic link", { link }, one (audioAsset ("a", "audio/a.wav", wav)), false },
        { "image asset embedded", { stored }, one (image), false },
        { "two embedded sources", { stored }, one (twoEmbedded), false },
        { "sha1 digest", { stored }, one (sha1), false },
        { "no source", {}, one (noSource), false },
        { "one entry for two assets (case differs)",
          { stored, { "audio/A.wav", wav } },
          withChildren (juce::ValueTree (ids::ASSETS),
                        { audioAsset ("a", "audio/a.wav", wav), sameEntryOtherCase }),
          false },
        { "repeated id",
          { stored },
          withChildren (juce::ValueTree (ids::ASSETS),
                        { audioAsset ("a", "audio/a.wav", wav),
                          juce::ValueTree (ids::ASSET).setProperty (ids::id, "a", nullptr) }),
          false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (verify (c.entries, c.assets), c.ok) << c.what;
}

/** Zeros, as many as asked for, without holding them in memory. */
class ZeroStream : public juce::InputStream
{
public:
    explicit ZeroStream (juce::int64 size)
        : total (size)
    {
    }
    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }
    // Clamps out-of-range positions to 0..total and reports success for them too.
    bool setPosition (juce::int64 p) override
    {
        position = juce::jlimit<juce::int64> (0, total, p);
        return true;
    }
    // Hands out what is left, at most howMany bytes. With a total of 101 and the position at 100,
    // a request for 4096 gives n = 1; the next one gives 0, and isExhausted() is true. The jmax
    // calls keep a negative count from reaching memset or moving the position back.
    int read (void* dest, int howMany) override
    {
        const auto n = static_cast<int> (juce::jmin<juce::int64> (howMany, total - position));
        std::memset (dest, 0, static_cast<size_t> (juce::jmax (0, n)));
        position += juce::jmax (0, n);
        return juce::jmax (0, n);
    }

private:
    juce::int64 total, position = 0;
};

TEST (StageMedia, CopiesUpTo256MiBAndRefusesOneByteMore)
{
    const juce::ValueTree noDigest (ids::ASSET);
    // 256 * 1024 * 1024 bytes, the largest medium accepted. The copy below really has this size,
    // so the test needs that much temporary disk space.
    constexpr juce::int64 limit = 268435456;
    ZeroStream atLimit (limit);
    auto copy = stageMediaToTemporaryFile (noDigest, atLimit, limit);
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getFile().getSize(), limit);
    EXPECT_TRUE (copy->getFile().getFileName().endsWith (".wav"));

    // Stream and declared length agree here, so the refusal comes from the limit and not from a
    // length mismatch.
    ZeroStream overLimit (limit + 1);
    EXPECT_EQ (stageMediaToTemporaryFile (noDigest, overLimit, limit + 1), nullptr);
}

TEST (StageMedia, RefusesAStreamLongerOrShorterThanItsLength)
{
    const juce::ValueTree noDigest (ids::ASSET);
    // One byte off in each direction: 101 bytes where 100 are declared, then 99. Both totals are
    // far below the limit, and the record has no digest that could fail instead.
    ZeroStream longer (101);
    EXPECT_EQ (stageMediaToTemporaryFile (noDigest, longer, 100), nullptr);
    ZeroStream shorter (99);
    EXPECT_EQ (stageMediaToTemporaryFile (noDigest, shorter, 100), nullptr);
}

// A project with one embedded asset whose medium also exists as a local file. The member order
// matters: local is written into scratch from wav, and asset is made from both, so each must be
// declared after what it uses.
struct MediaProject : ::testing::Test
{
    ScratchFolder scratch;
    juce::MemoryBlock wav = testing::makeWav (500);
    juce::File local = scratch.write ("local.wav", wav);
    juce::ValueTree project = makeDefaultProjectTree ("Untitled");
    juce::ValueTree asset = audioAsset ("asset-1", "audio/asset-1.wav", wav, local);

    // A ValueTree is a handle on a shared node. After this, changes a test makes through asset are
    // changes to project as well, which the refusal test relies on.
    MediaProject() { project.getChildWithName (ids::ASSETS).appendChild (asset, nullptr); }

    bool collect (const juce::File& previous, std::vector<EmbeddedMediaFile>& media,
                  TemporaryMediaFiles& copies)
    {
        return collectEmbeddedMedia (project, previous, media, copies);
    }

    // The load result is ignored, so an unreadable path gives an empty block, which then fails the
    // comparison with wav.
    juce::MemoryBlock bytesOf (const juce::String& path)
    {
        juce::MemoryBlock bytes;
        juce::File (path).loadFileAsData (bytes);
        return bytes;
    }
};

TEST_F (MediaProject, GathersFromTheLocalFileFirst)
{
    std::vector<EmbeddedMediaFile> media;
    TemporaryMediaFiles copies;
    ASSERT_TRUE (collect ({}, media, copies));
    ASSERT_EQ (media.size(), 1u);
    EXPECT_EQ (media[0].entryName, "audio/asset-1.wav");
    // The collected path is a private copy and not the user's file, so later edits to that file
    // cannot alter what gets archived.
    EXPECT_NE (media[0].path, local.getFullPathName());
    EXPECT_EQ (bytesOf (media[0].path), wav);

    const auto copyPath = media[0].path;
    // The copies belong to this container. Clearing it deletes them, so it has to outlive any use
    // of the media paths.
    copies.clear();
    EXPECT_FALSE (juce::File (copyPath).exists());
}

TEST_F (MediaProject, FallsBackToThePreviousArchiveWhenTheLocalFileNoLongerMatches)
{
    const auto previous = scratch.write ("previous.krv", craftZip ({ { "project.json", textBytes ("{}") },
                                                                     { "audio/asset-1.wav", wav, true } }));
    // The file is still there but its bytes no longer match the record, so its mere presence must
    // not be enough. The archive's deflated entry still holds the original bytes.
    local.replaceWithText ("edited elsewhere");

    std::vector<EmbeddedMediaFile> media;
    TemporaryMediaFiles copies;
    ASSERT_TRUE (collect (previous, media, copies));
    EXPECT_EQ (bytesOf (media[0].path), wav);

    // With the same edited file and no previous archive, no matching source remains and collecting
    // fails.
    std::vector<EmbeddedMediaFile> none;
    TemporaryMediaFiles noCopies;
    EXPECT_FALSE (collect ({}, none, noCopies));
}

TEST_F (MediaProject, RefusesRecordsTheArchiveCouldNotHold)
{
    // Starts with empty outputs each time and offers no previous archive. The local file still
    // matches, so the refusal must come from the changed record.
    const auto expectRefused = [this] (const char* what)
    {
        std::vector<EmbeddedMediaFile> media;
        TemporaryMediaFiles copies;
        EXPECT_FALSE (collect ({}, media, copies)) << what;
    };

    asset.setProperty (ids::kind, "image", nullptr);
    expectRefused ("embedded image");
    // Each flaw is taken back before the next one, so that a refusal can be put down to a single
    // cause. The extra source at the end stays because nothing follows it.
    asset.setProperty (ids::kind, "audio", nullptr);

    asset.getChild (0).setProperty (ids::rel, "audio/../asset-1.wav", nullptr);
    expectRefused ("unsafe entry name");
    asset.getChild (0).setProperty (ids::rel, "audio/asset-1.wav", nullptr);

    asset.appendChild (juce::ValueTree (ids::SOURCE), nullptr);
    expectRefused ("source without rel or uri");
}
} // namespace
} // namespace mirelo
