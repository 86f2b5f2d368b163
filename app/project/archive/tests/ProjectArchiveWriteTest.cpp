/*
 * Saves sample projects with writeProjectArchive, reads them back with readProjectArchive and
 * compares entries, tree and media bytes. The fixture sets up a scratch folder with local WAV
 * files, a previous archive that holds the imported MIDI entry, and a document that refers to
 * both. A save therefore draws on two sources: audio from local files or the previous archive, and
 * MIDI from the previous archive. Other tests make the save fail and check what is left on disk,
 * or fill an archive up to its entry limit.
 */
#include "app/project/archive/ProjectArchive.h"
#include "app/project/archive/tests/ArchiveTestSupport.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/media/AssetSource.h"

namespace mirelo
{
namespace
{
using testing::craftZip;
using testing::ScratchFolder;
using testing::textBytes;

/** A song with embedded audio on a clip and a sampler, a rack row playing audio, an unused
    asset, automation lanes and a pattern whose part is an imported MIDI file. */
struct SavedSong : ::testing::Test
{
    // Comes first because members are initialised in order of declaration and the files below are
    // made through it.
    ScratchFolder scratch;
    juce::MemoryBlock clipWav = testing::makeWav (4000, 2, 44100.0, 1);
    juce::MemoryBlock samplerWav = testing::makeWav (2000, 1, 48000.0, 2);
    juce::MemoryBlock rowWav = testing::makeWav (1000, 1, 48000.0, 3);
    juce::MemoryBlock unusedWav = testing::makeWav (500, 1, 48000.0, 4);
    // Binary bytes, zeros included: the entry must survive byte for byte, not as text.
    static constexpr char midiHeader[] = "MThd\0\0\0\6\0\0\0\1\1\xe0 pretend MIDI";
    // The size leaves out the literal's closing zero and gives 27 bytes. A length found by
    // searching for a zero would stop after the four letters MThd.
    juce::MemoryBlock midi { midiHeader, sizeof (midiHeader) - 1 };
    juce::File previous = scratch.write ("imported.krv", craftZip ({ { "project.json", textBytes ("{}") },
                                                                     { "midi/part-1.mid", midi, true } }));
    // Lies in a subfolder away from the WAV files, so that a test can count what a save leaves
    // beside it.
    juce::File target = scratch.file ("out/song.krv");
    ProjectDocument doc { "Song" };

    SavedSong()
    {
        auto& undo = doc.getUndoManager();
        undo.beginNewTransaction ("Build");
        // Writes the bytes to a local file named after the id and registers an asset with that
        // file as its source. The entry name audio/<id>.wav is the one the tests later look for in
        // the archive.
        const auto add = [this] (const char* id, const juce::MemoryBlock& bytes, double rate, int channels)
        {
            const auto file = scratch.write (juce::String (id) + ".wav", bytes);
            EXPECT_TRUE (doc.makeAudioAsset (id, file, "audio/" + juce::String (id) + ".wav", rate, channels,
                                             1000, "pcm16")
                             .isValid());
        };
        // Rate and channel count repeat the figures each WAV was made with above.
        add ("asset-clip", clipWav, 44100.0, 2);
        add ("asset-sampler", samplerWav, 48000.0, 1);
        add ("asset-row", rowWav, 48000.0, 1);
        // No clip, sampler or rack row below refers to this asset, so a save has to drop it.
        add ("asset-unused", unusedWav, 48000.0, 1);

        auto track = doc.appendArrangeTrack ("Audio", {});
        doc.addAudioClip (track, "asset-clip", 960, 44100, 2000, -3.0);
        doc.addChannel ("ch-1", "Piano", "asset-sampler", 60, "mix-master");
        auto row = doc.addChannel ("ch-2", "Loop", {}, 60, "mix-master");
        // This channel has no sampler asset. Its audio hangs on the rack property alone, which is
        // a separate way for an asset to be in use.
        row.setProperty (ids::corvaneRackView, "audio", nullptr)
            .setProperty (ids::corvaneRackAudioAsset, "asset-row", nullptr);

        auto pattern = doc.addPattern ("pat-1", "Pattern 1", 3840, {});
        // An imported part keeps its notes in the MIDI file, not in the tree.
        auto part = doc.findOrAddPart (pattern, "ch-1");
        // The path must match the name of the entry in the previous archive, since that is where
        // the save finds the bytes.
        part.setProperty (ids::sourceKind, "smf", nullptr).setProperty (ids::rel, "midi/part-1.mid", nullptr);
        part.removeAllChildren (nullptr);
        doc.addPatternClip (track, "pat-1", 0, 3840, true);
        // With at least one lane the save writes automation/lanes.json, which the entry list below
        // expects.
        doc.addAutomationLane ("mixer/mix-master/gain", "Master level", -6.0, {});
        doc.addAutomationLane ("mixer/mix-master/pan", {}, 0.25, {});
    }

    // Looks at the first source of the asset in the fixture's document and returns an empty File
    // when no asset has the id.
    juce::File localFileOf (const juce::String& assetId)
    {
        for (const auto& asset : doc.getTree().getChildWithName (ids::ASSETS))
            if (asset[ids::id] == assetId)
                return juce::File (asset.getChild (0)[ids::localPath].toString());
        return {};
    }

    /** The tree as the document would hold it after opening, without what only lives in memory. */
    static juce::ValueTree comparable (const juce::ValueTree& tree)
    {
        // Both sides of a comparison pass through this constructor, so whatever it adds or changes
        // is the same on both. It gets a deep copy because a ValueTree is a handle to shared data,
        // and edits would otherwise reach the caller's tree.
        ProjectDocument adopted (tree.createCopy());
        auto copy = adopted.getTree().createCopy();
        copy.removeProperty (ids::extensions, nullptr);
        // The loop variables are handles too, so removing the property here changes the copy
        // itself. The path has to go because it depends on where the media lie, not on what was
        // saved.
        for (auto asset : copy.getChildWithName (ids::ASSETS))
            for (auto source : asset)
                source.removeProperty (ids::localPath, nullptr);

        // The order of the project's own children carries no meaning.
        juce::ValueTree sorted (ids::PROJECT);
        sorted.copyPropertiesFrom (copy, nullptr);
        std::vector<juce::ValueTree> children (copy.begin(), copy.end());
        // Sorts by type name alone; being stable, it keeps siblings of one type in their order, so
        // a swap among them would still show as a difference.
        std::stable_sort (children.begin(), children.end(),
                          [] (const auto& a, const auto& b)
                          { return a.getType().toString() < b.getType().toString(); });
        // A node can have one parent, so each child is copied before it joins the sorted tree.
        for (const auto& c : children)
            sorted.appendChild (c.createCopy(), nullptr);
        return sorted;
    }

    // Fetches the media of an asset and reports a failure with its reason. It uses EXPECT because
    // the ASSERT macros return without a value and cannot stand in a function that returns one.
    juce::MemoryBlock resolved (const juce::ValueTree& project, const juce::File& archive,
                                const juce::String& id)
    {
        juce::MemoryBlock bytes;
        juce::String error;
        EXPECT_TRUE (resolveAssetSource (project, archive, id, bytes, error)) << error;
        return bytes;
    }

    juce::MemoryBlock fileBytes (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }
};

TEST_F (SavedSong, WritesTheEntriesInOrderWithTheirCompression)
{
    SaveCompactionStats stats;
    ASSERT_TRUE (writeProjectArchive (doc.getTree(), target, previous, &stats));
    EXPECT_EQ (stats.removedAssets, 1);
    // The count is the full size of the unused WAV, which lies in the scratch folder and not in
    // the previous archive.
    EXPECT_EQ (stats.removedBytes, static_cast<juce::int64> (unusedWav.getSize()));

    // In the zip format method 8 is deflate and 0 is stored: the JSON and MIDI entries are
    // compressed, the audio is not. Since the whole list is compared, an extra entry such as
    // audio/asset-unused.wav would fail too.
    const std::vector<std::pair<juce::String, int>> expected {
        { "project.json", 8 },        { "assets.json", 8 },          { "automation/lanes.json", 8 },
        { "midi/part-1.mid", 8 },     { "audio/asset-clip.wav", 0 }, { "audio/asset-sampler.wav", 0 },
        { "audio/asset-row.wav", 0 },
    };
    EXPECT_EQ (testing::zipEntryMethods (target), expected);

    juce::ZipFile zip (target);
    ASSERT_EQ (zip.getNumEntries(), static_cast<int> (expected.size()));
    // Asks JUCE's reader for the same order, because validation finds the first entry through that
    // reader.
    for (int i = 0; i < zip.getNumEntries(); ++i)
        EXPECT_EQ (zip.getEntry (i)->filename, expected[static_cast<size_t> (i)].first);
    EXPECT_EQ (zip.getEntry ("audio/asset-clip.wav")->uncompressedSize,
               static_cast<juce::int64> (clipWav.getSize()));
    EXPECT_EQ (zip.getEntry ("midi/part-1.mid")->uncompressedSize, static_cast<juce::int64> (midi.getSize()));
}

TEST_F (SavedSong, ReopensToAnEqualTreeWithEqualMedia)
{
    ASSERT_TRUE (writeProjectArchive (doc.getTree(), target, previous, nullptr));
    const auto result = readProjectArchive (target);
    ASSERT_TRUE (result.project.isValid()) << result.error;
    EXPECT_TRUE (result.notices.isEmpty());

    // Works on a copy, from which the unused asset is removed because the save drops it as well.
    auto expected = doc.getTree().createCopy();
    auto assets = expected.getChildWithName (ids::ASSETS);
    assets.removeChild (assets.getChildWithProperty (ids::id, "asset-unused"), nullptr);
    const auto reopened = comparable (result.project);
    EXPECT_TRUE (reopened.isEquivalentTo (comparable (expected)))
        << reopened.toXmlString() << comparable (expected).toXmlString();

    // The tree comparison says nothing about the audio itself, so the bytes are compared
    // separately.
    EXPECT_EQ (resolved (result.project, target, "asset-clip"), clipWav);
    EXPECT_EQ (resolved (result.project, target, "asset-sampler"), samplerWav);
    EXPECT_EQ (resolved (result.project, target, "asset-row"), rowWav);
}

TEST_F (SavedSong, SavingOverTheFileTheMediaComeFromKeepsThem)
{
    ASSERT_TRUE (writeProjectArchive (doc.getTree(), target, previous, nullptr));
    auto opened = readProjectArchive (target);
    ASSERT_TRUE (opened.project.isValid()) << opened.error;
    // With the local files gone, the archive is the one place left that holds the audio. The ids
    // are looked up in the fixture's document, which still knows the local paths.
    for (const auto* id : { "asset-clip", "asset-sampler", "asset-row", "asset-unused" })
        localFileOf (id).deleteFile();

    // The target is both the source and the destination, so the media must be read out of the old
    // file before it is replaced.
    ASSERT_TRUE (writeProjectArchive (opened.project, target, target, nullptr));
    const auto again = readProjectArchive (target);
    ASSERT_TRUE (again.project.isValid()) << again.error;
    EXPECT_EQ (resolved (again.project, target, "asset-clip"), clipWav);
    EXPECT_EQ (resolved (again.project, target, "asset-row"), rowWav);

    // The MIDI entry belongs to no asset, so it is read from the zip directly.
    juce::ZipFile zip (target);
    juce::MemoryBlock midiAgain;
    std::unique_ptr<juce::InputStream> stream (
        zip.createStreamForEntry (zip.getIndexOfFileName ("midi/part-1.mid")));
    // A missing entry gives index -1 and a null stream, which would crash the read below.
    ASSERT_NE (stream, nullptr);
    stream->readIntoMemoryBlock (midiAgain);
    EXPECT_EQ (midiAgain, midi);
}

TEST_F (SavedSong, AFailedWriteLeavesThePreviousFileAsItWas)
{
    ASSERT_TRUE (writeProjectArchive (doc.getTree(), target, previous, nullptr));
    const auto before = fileBytes (target);

    /** Takes the first bytes, then fails like a full disk. */
    struct FullDisk : juce::OutputStream
    {
        juce::FileOutputStream file;
        juce::int64 room = 1000;
        explicit FullDisk (const juce::File& f)
            : file (f)
        {
        }
        void flush() override { file.flush(); }
        bool setPosition (juce::int64 p) override { return file.setPosition (p); }
        juce::int64 getPosition() override { return file.getPosition(); }
        bool write (const void* data, size_t n) override
        {
            // A write that does not fit is refused whole and leaves the room unchanged. With 1000
            // bytes, a write of 600 leaves 400, one of 500 then fails, and one of 300 still
            // succeeds. The save must therefore notice a failure in the middle, not just at the
            // end.
            if (static_cast<juce::int64> (n) > room)
                return false;
            room -= static_cast<juce::int64> (n);
            return file.write (data, n);
        }
    };
    const auto fullDisk = [] (const juce::File& f) -> std::unique_ptr<juce::OutputStream>
    { return std::make_unique<FullDisk> (f); };

    // Starts with other values so that the zeros below prove that a failed save resets the
    // figures.
    SaveCompactionStats stats { 5, 50 };
    EXPECT_FALSE (writeProjectArchive (doc.getTree(), target, target, &stats, fullDisk));
    EXPECT_EQ (fileBytes (target), before);
    EXPECT_EQ (stats.removedAssets, 0);
    EXPECT_EQ (stats.removedBytes, 0);
    // The one file is the target; a temporary file left behind by the failed save would make it
    // two.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

    // A folder that cannot be made: its parent is a file.
    const auto blocker = scratch.write ("blocker", textBytes ("x"));
    EXPECT_FALSE (writeProjectArchive (doc.getTree(), blocker.getChildFile ("song.krv"), previous, nullptr));
}

TEST_F (SavedSong, RefusesWhatTheArchiveCannotHold)
{
    // The handle shares its data with the document. Each case restores the tree before the next,
    // so that a refusal has a single cause.
    auto tree = doc.getTree();
    // The same track also holds a pattern clip, so the audio clip is picked by its type.
    auto clip =
        tree.getChildWithName (ids::ARRANGEMENT).getChild (0).getChildWithProperty (ids::itemType, "audio");

    clip.setProperty (ids::ref, "", nullptr);
    EXPECT_FALSE (writeProjectArchive (tree, target, previous, nullptr)) << "audio clip without asset";
    clip.setProperty (ids::ref, "asset-clip", nullptr);

    // 17 << 20 is 17825792 characters of one byte each, so the title alone exceeds the 16777216
    // bytes of 16 MiB.
    tree.getChildWithName (ids::META).setProperty (ids::title, juce::String::repeatedString ("x", 17 << 20),
                                                   nullptr);
    EXPECT_FALSE (writeProjectArchive (tree, target, previous, nullptr)) << "project.json over 16 MiB";
    tree.getChildWithName (ids::META).setProperty (ids::title, "Song", nullptr);

    // The previous archive has no entry for this asset, so there is no second source to fall back
    // on.
    localFileOf ("asset-clip").replaceWithText ("not the recorded audio");
    EXPECT_FALSE (writeProjectArchive (tree, target, previous, nullptr)) << "medium that does not match";
    // Holds for all three refusals: the target has not existed at any point in this test.
    EXPECT_FALSE (target.exists());
}

TEST_F (SavedSong, TakesImportedMidiOnlyWhenThePreviousFileHoldsItWhole)
{
    // Without a previous file the save still succeeds and simply leaves the MIDI entry out; -1
    // below means that the name was not found.
    ASSERT_TRUE (writeProjectArchive (doc.getTree(), target, scratch.file ("missing.krv"), nullptr));
    EXPECT_EQ (juce::ZipFile (target).getIndexOfFileName ("midi/part-1.mid"), -1);

    // Declares 5 bytes for content that has 27. Unlike an absent entry, one whose size does not
    // match makes the whole save fail.
    testing::RawZipEntry understated { "midi/part-1.mid", midi, true, 5u };
    const auto lying =
        scratch.write ("lying.krv", craftZip ({ { "project.json", textBytes ("{}") }, understated }));
    EXPECT_FALSE (writeProjectArchive (doc.getTree(), target, lying, nullptr));
}

TEST_F (SavedSong, NeverWritesTwoEntriesWhoseNamesDifferOnlyInCase)
{
    // An imported part naming an entry that the save writes itself, in another case.
    const auto odd = scratch.write ("odd.krv", craftZip ({ { "project.json", textBytes ("{}") },
                                                           { "Project.json", midi, true },
                                                           { "AUDIO/asset-clip.wav", midi, true } }));
    // The first child of the first pattern is the imported part built by the fixture.
    auto part = doc.getTree().getChildWithName (ids::PATTERNS).getChild (0).getChild (0);
    for (const auto* rel : { "Project.json", "AUDIO/asset-clip.wav" })
    {
        part.setProperty (ids::rel, rel, nullptr);
        // The save has to succeed in spite of the clash. Reading back is the real check, because
        // validation refuses two names that differ only in case and the file would not open again.
        ASSERT_TRUE (writeProjectArchive (doc.getTree(), target, odd, nullptr));
        const auto result = readProjectArchive (target);
        EXPECT_TRUE (result.project.isValid()) << rel << ": " << result.error;
    }
}

TEST (ProjectArchiveWriting, LeavesTheLanesEntryOutWithoutLanes)
{
    ScratchFolder scratch;
    ProjectDocument doc ("Untitled");
    const auto target = scratch.file ("empty.krv");
    // The empty File means that there is no previous archive to take anything from.
    ASSERT_TRUE (writeProjectArchive (doc.getTree(), target, {}, nullptr));
    const std::vector<std::pair<juce::String, int>> expected { { "project.json", 8 }, { "assets.json", 8 } };
    EXPECT_EQ (testing::zipEntryMethods (target), expected);
    EXPECT_TRUE (readProjectArchive (target).project.isValid());
}

TEST (ProjectArchiveWriting, WritesAtMost4096Entries)
{
    ScratchFolder scratch;
    ProjectDocument doc ("Many");
    auto tree = doc.getTree();
    auto track = doc.appendArrangeTrack ("Audio", {});
    const auto bytes = textBytes ("x");
    const auto local = scratch.write ("x.wav", bytes);
    // Together with project.json and assets.json, 4094 assets make exactly 4096 entries. They all
    // share one small local file, but each has an entry name of its own.
    for (int i = 0; i < 4094; ++i)
    {
        const auto id = "asset-" + juce::String (i);
        auto asset = testing::audioAsset (id, "audio/" + id + ".wav", bytes, local);
        tree.getChildWithName (ids::ASSETS).appendChild (asset, nullptr);
        // Each asset needs a clip that refers to it, or the save would drop it as unused and the
        // count would fall short.
        track.appendChild (juce::ValueTree (ids::ITEM)
                               .setProperty (ids::itemType, "audio", nullptr)
                               .setProperty (ids::ref, id, nullptr),
                           nullptr);
    }
    const auto target = scratch.file ("many.krv");
    ASSERT_TRUE (writeProjectArchive (tree, target, {}, nullptr));
    EXPECT_EQ (juce::ZipFile (target).getNumEntries(), 4096);

    // The first lane adds automation/lanes.json, which would be entry 4097. The change shows in
    // tree because it shares the document's data.
    doc.addAutomationLane ("mixer/mix-master/pan", {}, 0.0, {});
    EXPECT_FALSE (writeProjectArchive (tree, scratch.file ("more.krv"), {}, nullptr));
}
} // namespace
} // namespace mirelo
