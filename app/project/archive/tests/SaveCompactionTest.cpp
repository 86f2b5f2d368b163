/*
 * Checks how a save finds the assets in use, drops the others from a copy of the project and
 * counts the media bytes this saves. The fixture builds the tree by hand with one asset for a
 * sampler, one for a clip, one for a rack row and one without any use. The tests then give the
 * unused asset a local file or an entry in a previous archive and compare the resulting figures.
 */
#include "app/project/archive/SaveCompaction.h"
#include "app/project/archive/tests/ArchiveTestSupport.h"
#include "app/project/document/ProjectTree.h"

namespace mirelo
{
namespace
{
using testing::audioAsset;
using testing::craftZip;
using testing::ScratchFolder;
using testing::textBytes;

/** A project with four assets: one per kind of use and one nothing uses. */
struct CompactionProject : ::testing::Test
{
    ScratchFolder scratch;
    juce::ValueTree project = makeDefaultProjectTree ("Untitled");
    // A handle into the project, not a copy, so assets added through it appear in project. It must
    // be declared after project.
    juce::ValueTree assets = project.getChildWithName (ids::ASSETS);

    CompactionProject()
    {
        // The order matters: the tests reach asset-unused by its index, 3.
        for (const auto* id : { "asset-sampler", "asset-clip", "asset-row", "asset-unused" })
            assets.appendChild (audioAsset (id, "audio/" + juce::String (id) + ".wav", textBytes (id)),
                                nullptr);

        auto channels = project.getChildWithName (ids::CHANNELS);
        juce::ValueTree sampler (ids::CHANNEL);
        sampler.appendChild (juce::ValueTree (ids::INSTRUMENT)
                                 .setProperty (ids::kind, "sampler", nullptr)
                                 .setProperty (ids::asset, "asset-sampler", nullptr),
                             nullptr);
        channels.appendChild (sampler, nullptr);
        // Has no instrument, so its asset is found only if the rack property is looked at.
        channels.appendChild (juce::ValueTree (ids::CHANNEL)
                                  .setProperty (ids::corvaneRackView, "audio", nullptr)
                                  .setProperty (ids::corvaneRackAudioAsset, "asset-row", nullptr),
                              nullptr);

        juce::ValueTree track (ids::ARRTRACK);
        track.appendChild (juce::ValueTree (ids::ITEM)
                               .setProperty (ids::itemType, "audio", nullptr)
                               .setProperty (ids::ref, "asset-clip", nullptr),
                           nullptr);
        project.getChildWithName (ids::ARRANGEMENT).appendChild (track, nullptr);
    }

    juce::StringArray idsIn (const juce::ValueTree& tree)
    {
        juce::StringArray result;
        for (const auto& asset : tree.getChildWithName (ids::ASSETS))
            result.add (asset[ids::id].toString());
        return result;
    }
};

TEST_F (CompactionProject, UsedAssetsIncludeTheRackRowsAudio)
{
    // The list is compared in order: the channels' assets come before those of the clips, although
    // asset-clip stands before asset-row among the assets.
    EXPECT_EQ (collectUsedAssetIds (project),
               juce::StringArray ({ "asset-sampler", "asset-row", "asset-clip" }));
}

TEST_F (CompactionProject, CopyDropsOnlyTheUnusedAssetAndCountsItsLocalMedia)
{
    auto unusedSource = assets.getChild (3).getChild (0);
    // The fixture built this asset from the 12 bytes of its id, so a count of 1234 must come from
    // the file on disk.
    const auto local = scratch.write ("unused.wav", juce::MemoryBlock (1234, true));
    unusedSource.setProperty (ids::localPath, local.getFullPathName(), nullptr);
    // A deep copy, used at the end to show that compaction leaves the given project unchanged.
    const auto before = project.createCopy();

    SaveCompactionStats stats;
    const auto copy = copyWithoutUnusedAssets (project, {}, stats);

    EXPECT_EQ (idsIn (copy), juce::StringArray ({ "asset-sampler", "asset-clip", "asset-row" }));
    EXPECT_EQ (stats.removedAssets, 1);
    EXPECT_EQ (stats.removedBytes, 1234);
    EXPECT_TRUE (project.isEquivalentTo (before));
}

TEST_F (CompactionProject, MediaBytesComeFromThePreviousArchiveWhenTheLocalFileIsGone)
{
    // The path is set but no file exists there, which leaves the previous archive as the source of
    // the size.
    assets.getChild (3).getChild (0).setProperty (ids::localPath, scratch.file ("gone.wav").getFullPathName(),
                                                  nullptr);
    // The entry is compressed, and 777 zero bytes shrink to far fewer, so the expected figure is
    // the uncompressed size.
    const auto previous = scratch.write (
        "previous.krv", craftZip ({ { "project.json", textBytes ("{}") },
                                    { "audio/asset-unused.wav", juce::MemoryBlock (777, true), true } }));
    // Compaction adds to what the stats already hold: 1 + 1 assets and 10 + 777 = 787 bytes.
    SaveCompactionStats stats { 1, 10 };
    copyWithoutUnusedAssets (project, previous, stats);
    EXPECT_EQ (stats.removedAssets, 2);
    EXPECT_EQ (stats.removedBytes, 787);
}

TEST (EmbeddedMediaBytes, SumsOnlyTheEmbeddedSources)
{
    ScratchFolder scratch;
    const auto local = scratch.write ("a.wav", juce::MemoryBlock (100, true));
    juce::ValueTree asset (ids::ASSET);
    // Two of the three sources are embedded. Both name the same file of 100 bytes, and it counts
    // once for each, which gives 200.
    for (const bool embedded : { true, false, true })
        asset.appendChild (juce::ValueTree (ids::SOURCE)
                               .setProperty (ids::embedded, embedded, nullptr)
                               .setProperty (ids::localPath, local.getFullPathName(), nullptr),
                           nullptr);
    EXPECT_EQ (embeddedMediaBytes (asset, nullptr), 200);
}
} // namespace
} // namespace mirelo
