/*
 * Tests where an asset's bytes are taken from, the local file or the archive entry, and how media
 * of unused assets are kept before a save. Each test starts with one WAV present in both places
 * and removes, alters or misdescribes one of them to force a path. Crafted archives supply entries
 * whose header understates their size. Error sentences are compared in full, so changing their
 * wording breaks these tests.
 */
#include "app/project/media/AssetSource.h"
#include "app/project/archive/tests/ArchiveTestSupport.h"
#include "app/project/document/ProjectTree.h"
#include "app/project/media/KeptMedia.h"

#include <filesystem>

namespace mirelo
{
namespace
{
using testing::audioAsset;
using testing::craftZip;
using testing::RawZipEntry;
using testing::ScratchFolder;
using testing::textBytes;

// Members are initialised in the order they are declared: the folder and the WAV bytes must come
// before the files and the asset made from them. The asset handle shares its data with the node in
// the project, so tests edit it directly.
struct AssetSourceProject : ::testing::Test
{
    ScratchFolder scratch;
    juce::MemoryBlock wav = testing::makeWav (300);
    juce::File local = scratch.write ("local.wav", wav);
    juce::File archive = scratch.write (
        "song.krv", craftZip ({ { "project.json", textBytes ("{}") }, { "audio/asset-1.wav", wav } }));
    juce::ValueTree project = makeDefaultProjectTree ("Untitled");
    juce::ValueTree asset = audioAsset ("asset-1", "audio/asset-1.wav", wav, local);

    AssetSourceProject() { project.getChildWithName (ids::ASSETS).appendChild (asset, nullptr); }

    // Returns the error, so an empty text means success, in which case the bytes were also
    // compared with the WAV. The error starts out non-empty to prove that a successful call clears
    // it.
    juce::String resolve (const juce::File& archiveFile, const juce::String& id = "asset-1")
    {
        juce::MemoryBlock data;
        juce::String error ("stale");
        const auto ok = resolveAssetSource (project, archiveFile, id, data, error);
        EXPECT_EQ (ok, error.isEmpty());
        if (ok)
        {
            EXPECT_EQ (data, wav);
        }
        return error;
    }
};

TEST_F (AssetSourceProject, TakesTheLocalFileOrElseTheArchiveEntry)
{
    // With no archive given, only the local file can have supplied the bytes.
    EXPECT_EQ (resolve ({}), "");
    local.replaceWithText ("changed behind our back");
    // The changed local file no longer matches the digest, so the archive entry has to step in;
    // the next call shows that without an archive nothing is left.
    EXPECT_EQ (resolve (archive), "");
    EXPECT_EQ (resolve ({}), "No available source matched asset asset-1");
    EXPECT_EQ (resolve (archive, "asset-2"), "Unknown asset: asset-2");
}

TEST_F (AssetSourceProject, RefusesALocalFileOver256MiB)
{
    // Without a digest the content cannot be what is refused, which leaves the size.
    asset.removeProperty (ids::hashAlgo, nullptr);
    asset.removeProperty (ids::hashValue, nullptr);
    // One byte over the limit: 256 * 1024 * 1024 is 268435456.
    std::filesystem::resize_file (local.getFullPathName().toStdString(), 268435457ULL); // sparse
    EXPECT_EQ (resolve ({}), "No available source matched asset asset-1");
}

TEST_F (AssetSourceProject, NeverAcceptsBytesForAnUnusableDigest)
{
    // The local file and the archive entry both still hold the original WAV, so the refusal comes
    // from the digest alone.
    asset.setProperty (ids::hashAlgo, "sha1", nullptr)
        .setProperty (ids::hashValue, juce::String::repeatedString ("0", 40), nullptr);
    EXPECT_EQ (resolve (archive), "No available source matched asset asset-1");
}

TEST_F (AssetSourceProject, RefusesAnEntryLargerThanItsHeaderSays)
{
    local.deleteFile();
    // With the digest gone, the false size is the only thing that can give the entry away.
    asset.removeProperty (ids::hashAlgo, nullptr);
    asset.removeProperty (ids::hashValue, nullptr);
    // 16 MiB of zeros deflate to a few KiB; the header claims 100 bytes.
    RawZipEntry bomb { "audio/asset-1.wav", juce::MemoryBlock (16 << 20, true), true, 100u };
    const auto lying = scratch.write ("bomb.krv", craftZip ({ { "project.json", textBytes ("{}") }, bomb }));
    EXPECT_EQ (resolve (lying), "No available source matched asset asset-1");
}

TEST_F (AssetSourceProject, KeepsMediaOfUnusedAssetsThatLiveOnlyInTheArchive)
{
    // The source keeps its path to the deleted file, which must count as having no local file.
    local.deleteFile();
    const auto keep = scratch.file ("keep");
    juce::String error ("stale");
    ASSERT_TRUE (keepRemovedMediaForUndo (project, archive, keep, error));
    EXPECT_EQ (error, "");

    const juce::File kept (asset.getChild (0)[ids::localPath].toString());
    EXPECT_EQ (kept.getParentDirectory(), keep);
    EXPECT_EQ (kept.getFileName(), "kept-asset-1.wav");
    juce::MemoryBlock keptBytes;
    kept.loadFileAsData (keptBytes);
    EXPECT_EQ (keptBytes, wav);

    // The source now has a local file, so a second pass copies nothing.
    ASSERT_TRUE (keepRemovedMediaForUndo (project, archive, keep, error));
    // A second copy would have taken another free name, so the count would be 2.
    EXPECT_EQ (keep.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (AssetSourceProject, KeepsNothingForAssetsInUse)
{
    local.deleteFile();
    // A reference from a channel property is enough to make the asset used.
    project.getChildWithName (ids::CHANNELS)
        .appendChild (
            juce::ValueTree (ids::CHANNEL).setProperty (ids::corvaneRackAudioAsset, "asset-1", nullptr),
            nullptr);
    juce::String error;
    ASSERT_TRUE (keepRemovedMediaForUndo (project, archive, scratch.file ("keep"), error));
    // Not even the folder is made, since it is created only when there is something to copy.
    EXPECT_FALSE (scratch.file ("keep").exists());
    EXPECT_EQ (asset.getChild (0)[ids::localPath].toString(), local.getFullPathName());
}

TEST_F (AssetSourceProject, ReportsMediaThatCannotBeKeptWholeAndLeavesNoPartialCopy)
{
    local.deleteFile();
    // Declares 100 bytes for a longer WAV. The entry is found and opened, and the failure comes
    // while copying it, as the expected sentence shows.
    RawZipEntry understated { "audio/asset-1.wav", wav, true, 100u };
    const auto lying =
        scratch.write ("lying.krv", craftZip ({ { "project.json", textBytes ("{}") }, understated }));
    const auto keep = scratch.file ("keep");
    juce::String error;
    EXPECT_FALSE (keepRemovedMediaForUndo (project, lying, keep, error));
    EXPECT_EQ (error, "Could not keep the media audio/asset-1.wav for Undo.");
    EXPECT_EQ (keep.getNumberOfChildFiles (juce::File::findFiles), 0);
    // The source must not point at the deleted partial copy.
    EXPECT_EQ (asset.getChild (0)[ids::localPath].toString(), local.getFullPathName());
}

TEST_F (AssetSourceProject, ReportsAKeepFolderThatCannotBeMade)
{
    local.deleteFile();
    // A regular file stands where the parent folder would be, so creating "keep" beneath it has to
    // fail.
    const auto blocker = scratch.write ("blocker", textBytes ("a file where the folder should go"));
    juce::String error;
    EXPECT_FALSE (keepRemovedMediaForUndo (project, archive, blocker.getChildFile ("keep"), error));
    EXPECT_EQ (error, "Could not create the folder that keeps removed media for Undo.");
}
} // namespace
} // namespace mirelo
