/*
 * Exports small projects to .dawproject files and checks the archive, the XML and what stays on
 * disk after success or failure. AudioProject supplies a document with one track, and its assets
 * and clips feed exportProject or, for the failing cases, dawproject::exportToFile. The member
 * listing comes from the zipinfo program and the WAVs from sox, so both must be installed.
 * Failures are matched by their exact sentence, so a reworded message breaks these tests.
 */
#include "app/interchange/dawproject/tests/ExportTestSupport.h"

#include <set>
#include <unistd.h>

namespace mirelo
{
namespace
{
using testing::exportProject;

/** A project with one track playing WAVs made by sox, as local-file assets. */
struct AudioProject
{
    ProjectDocument document { "Audio" };
    juce::File folder = testing::scratchFolder ("media");
    // Built from document, so it must stay declared after it.
    juce::ValueTree track = document.appendArrangeTrack ("Vox", {});

    // Registers a WAV under the given id, with 0.5 s declared as 24000 frames at 48 kHz.
    juce::ValueTree asset (const juce::String& id, const juce::File& wav, double seconds = 0.5)
    {
        // An existing file is kept, so two assets given the same path share identical bytes. For a
        // new file the last argument depends on the id and lies between 131 and 529, which lets
        // different assets get different audio.
        if (!wav.existsAsFile())
            testing::writeSoxWav (wav, seconds, 48000, 1, 330.0 + id.hashCode() % 200);
        return document.makeAudioAsset (id, wav, "audio/" + id + ".wav", 48000.0, 1,
                                        static_cast<juce::int64> (seconds * 48000.0), "pcm16");
    }

    // Start is in ticks at 960 per beat, while offset and frames count samples at the asset's 48
    // kHz.
    juce::ValueTree clip (const juce::String& assetId, juce::int64 start, juce::int64 offset,
                          juce::int64 frames)
    {
        return document.addAudioClip (track, assetId, start, offset, frames, 0.0);
    }
};

/** (method, name) per member, as zipinfo lists them. */
std::vector<std::pair<juce::String, juce::String>> zipListing (const juce::File& archive)
{
    juce::ChildProcess process;
    EXPECT_TRUE (process.start (juce::StringArray { "zipinfo", archive.getFullPathName() }));
    // Reading drains the pipe until the program closes it. Waiting for the exit first could block
    // on a full pipe.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    std::vector<std::pair<juce::String, juce::String>> members;
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        auto tokens = juce::StringArray::fromTokens (line, " ", {});
        tokens.removeEmptyStrings();
        // A file line starts with its permissions, as in "-rw-r--r--", and has nine columns: the
        // sixth is the method and the last the name. The heading and the totals fail this test.
        // Taking the last token works because the member names here hold no spaces.
        if (tokens.size() >= 9 && tokens[0].startsWithChar ('-'))
            members.emplace_back (tokens[5], tokens[tokens.size() - 1]);
    }
    return members;
}

// Collects full paths at every depth. Being a set, two snapshots compare equal whatever order the
// file system lists them in.
std::set<juce::String> filesUnder (const juce::File& folder)
{
    std::set<juce::String> names;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*"))
        names.insert (file.getFullPathName());
    return names;
}

// Three assets over two files give three media members. asset-a and asset-b have equal hashes but
// remain separate assets, so the second one gets the "-2" suffix.
TEST (DawProjectArchiveExport, MembersComeInOrderWithTheXmlDeflatedAndTheMediaStored)
{
    AudioProject project;
    const auto shared = project.folder.getChildFile ("take.wav");
    const auto other = project.folder.getChildFile ("other.wav");
    project.asset ("asset-a", shared);
    project.asset ("asset-b", shared); // the same bytes, so the same hash
    project.asset ("asset-c", other);
    project.clip ("asset-a", 0, 0, 24000);
    project.clip ("asset-b", 3840, 0, 24000);
    // A second clip of asset-a with another range, which must point to the same member and not add
    // a sixth entry.
    project.clip ("asset-a", 7680, 100, 1000);
    project.clip ("asset-c", 9600, 0, 24000);

    const auto run = exportProject (project.document.getTree());
    ASSERT_TRUE (run.result.ok) << run.result.message;
    testing::expectSchemaValid (run);
    // The member names are built from the hash stored in the document, so the expected names are
    // read from there and not written out.
    const auto hash = project.document.getTree()
                          .getChildWithName (ids::ASSETS)
                          .getChildWithProperty (ids::id, "asset-a")[ids::hashValue]
                          .toString();
    const auto otherHash = project.document.getTree()
                               .getChildWithName (ids::ASSETS)
                               .getChildWithProperty (ids::id, "asset-c")[ids::hashValue]
                               .toString();
    ASSERT_EQ (hash.length(), 64);

    // The order matters as well as the content: both XML members first, then media in the order
    // the clips first use them.
    const std::vector<std::pair<juce::String, juce::String>> expected = {
        { "defN", "project.xml" },
        { "defN", "metadata.xml" },
        { "stor", "audio/" + hash + ".wav" },
        { "stor", "audio/" + hash + "-2.wav" },
        { "stor", "audio/" + otherHash + ".wav" },
    };
    EXPECT_EQ (zipListing (run.file), expected);

    juce::ZipFile zip (run.file);
    ASSERT_EQ (zip.getNumEntries(), 5);
    juce::MemoryBlock original;
    shared.loadFileAsData (original);
    // Entries 2 and 3 are the two members made from take.wav, and each must hold the file's bytes
    // unchanged.
    for (int i = 2; i < 4; ++i)
    {
        juce::MemoryBlock member;
        std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i));
        ASSERT_NE (stream, nullptr);
        stream->readIntoMemoryBlock (member);
        EXPECT_EQ (member, original) << zip.getEntry (i)->filename;
    }

    juce::StringArray paths;
    for (const auto* file : run.all ("File"))
        paths.add (file->getStringAttribute ("path"));
    const auto first = "audio/" + hash + ".wav";
    // One path per clip in timeline order: asset-a, asset-b, asset-a again, asset-c.
    EXPECT_EQ (paths.joinIntoString (" "),
               first + " audio/" + hash + "-2.wav " + first + " audio/" + otherHash + ".wav")
        << "two clips of one asset share its member";
    EXPECT_EQ (run.result.report.audioClipCount, 4);
    EXPECT_TRUE (run.projectText.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Project"));
}

TEST (DawProjectArchiveExport, TheAudioClipElement)
{
    AudioProject project;
    project.asset ("asset-a", project.folder.getChildFile ("a.wav"), 1.0);
    auto clip = project.clip ("asset-a", 1920, 12000, 24000);
    clip.setProperty (ids::mute, true, nullptr);
    auto faded = project.clip ("asset-a", 5760, 0, 48000);
    // Setting the property at all is what counts here, even with the value 0.
    faded.setProperty (ids::fadeIn, 0, nullptr);
    project.clip ("asset-a", 9600, 0, 48000).setProperty (ids::gain, -3.0, nullptr);

    const auto run = exportProject (project.document.getTree());
    ASSERT_TRUE (run.result.ok) << run.result.message;
    const auto clips = run.all ("Clip");
    ASSERT_EQ (clips.size(), 3);
    juce::StringArray attributes;
    for (int i = 0; i < clips[0]->getNumAttributes(); ++i)
        attributes.add (clips[0]->getAttributeName (i) + "=" + clips[0]->getAttributeValue (i));
    // Joined into one string, so the order of the attributes is checked along with their values.
    EXPECT_EQ (attributes.joinIntoString (" "),
               "enable=false time=2 duration=1 contentTimeUnit=seconds playStart=0.25 playStop=0.75");
    const auto* audio = clips[0]->getChildByName ("Audio");
    ASSERT_NE (audio, nullptr);
    EXPECT_EQ (audio->getStringAttribute ("timeUnit"), "seconds");
    // The length of the whole asset, 48000 frames or 1 s, not the half second that the clip plays.
    EXPECT_EQ (audio->getStringAttribute ("duration"), "1");
    EXPECT_EQ (audio->getStringAttribute ("channels"), "1");
    EXPECT_EQ (audio->getStringAttribute ("sampleRate"), "48000");
    EXPECT_EQ (audio->getChildByName ("File")->getStringAttribute ("external"), "0");
    EXPECT_EQ (run.result.report.adjustmentCount, 2) << "a fadeIn of 0 counts as well as a gain";
    EXPECT_EQ (run.result.report.describeNotRepresented(),
               "Not represented: 2 audio gain/fade/send adjustments.");
}

// Each case breaks one thing, exports, and expects the matching sentence, an untouched old file
// and no new file in the temporary directory.
TEST (DawProjectArchiveExport, AFailedExportLeavesTheOldFileAndNoTemporaryFiles)
{
    const juce::String oldBytes = "the previous export";
    struct Case
    {
        const char* label;
        // May change the project or the folder before the export, and returns the path to export
        // to.
        std::function<juce::File (AudioProject&, const juce::File& folder)> prepare; ///< the destination
        juce::String message;
        // Set to false where no old file can be written: an empty path, a parent that is itself a
        // file, or a folder at the destination.
        bool oldFile = true;
    };
    // In the long-name case, 240 characters plus the 11 of ".dawproject" make 251. That fits the
    // usual limit of 255 bytes per name, but a longer temporary name beside it does not.
    const std::vector<Case> cases {
        { "a MIDI destination", [] (auto&, const auto& folder) { return folder.getChildFile ("song.mid"); },
          "Choose a destination with the .dawproject extension." },
        { "no destination", [] (auto&, const auto&) { return juce::File(); },
          "Choose a destination with the .dawproject extension.", false },
        { "a missing asset",
          [] (auto& p, const auto& folder)
          {
              // The asset is registered by then, so the document still refers to a file that is
              // gone.
              p.folder.getChildFile ("a.wav").deleteFile();
              return folder.getChildFile ("song.dawproject");
          },
          "Audio asset asset-a: No available source matched asset asset-a" },
        { "an unknown asset",
          [] (auto& p, const auto& folder)
          {
              // The clip is made with a known asset and redirected afterwards, so only its
              // reference is wrong.
              p.clip ("asset-a", 0, 0, 10).setProperty (ids::ref, "asset-gone", nullptr);
              return folder.getChildFile ("song.dawproject");
          },
          "An audio clip references an unknown audio asset." },
        { "a clip past the end of its audio",
          [] (auto& p, const auto& folder)
          {
              // The asset has 24000 frames and 20000 + 4001 = 24001, one frame past the end.
              p.clip ("asset-a", 0, 20000, 4001);
              return folder.getChildFile ("song.dawproject");
          },
          "The project contains an invalid audio clip." },
        { "a parent that is a file",
          [] (auto&, const auto& folder)
          {
              folder.getChildFile ("blocker").replaceWithText ("x");
              return folder.getChildFile ("blocker").getChildFile ("song.dawproject");
          },
          "The DAWproject destination directory is unavailable.", false },
        { "no room for a temporary file beside it",
          [] (auto&, const auto& folder)
          { return folder.getChildFile (juce::String::repeatedString ("n", 240) + ".dawproject"); },
          "The DAWproject ZIP could not be written." },
        { "a folder in the way",
          [] (auto&, const auto& folder)
          {
              const auto target = folder.getChildFile ("song.dawproject");
              target.createDirectory();
              // With a file inside, the folder cannot be replaced by a rename. The last check of
              // the loop reads this file again to show the folder survived.
              target.getChildFile ("inside").replaceWithText ("kept");
              return target;
          },
          "The DAWproject could not atomically replace its destination.", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        AudioProject project;
        // A valid asset and clip come first, so each failure stems from what prepare changes.
        project.asset ("asset-a", project.folder.getChildFile ("a.wav"));
        project.clip ("asset-a", 0, 0, 24000);
        const auto folder = testing::scratchFolder ("target");
        const auto target = c.prepare (project, folder);
        if (c.oldFile)
        {
            // Written in place: the long name leaves no room for the usual temporary file.
            juce::FileOutputStream out (target);
            ASSERT_TRUE (out.openedOk() && out.writeText (oldBytes, false, false, nullptr));
        }
        const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
        // Taken after prepare and after the old file is written, so neither shows up as a
        // difference.
        const auto before = filesUnder (temporary);

        DawProjectExportResult result;
        dawproject::exportToFile (result, project.document.getTree(), {}, target, "0.3.0");
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.message, c.message);
        if (c.oldFile)
        {
            EXPECT_EQ (target.loadFileAsString(), oldBytes);
        }
        EXPECT_EQ (filesUnder (temporary), before) << "no spool or temporary archive is left";
        // Holds trivially unless the target is a folder, and then its inner file must still read
        // "kept".
        EXPECT_FALSE (target.isDirectory() && target.getChildFile ("inside").loadFileAsString() != "kept");
    }
}

TEST (DawProjectArchiveExport, AnUnwritableFolderKeepsTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser; the long-name case covers this path";
    AudioProject project;
    const auto folder = testing::scratchFolder ("locked");
    const auto target = folder.getChildFile ("song.dawproject");
    ASSERT_TRUE (target.replaceWithText ("old"));
    // On POSIX a folder without write permission refuses new files, while the old file itself
    // stays writable. The export must therefore fail without falling back to writing in place.
    ASSERT_TRUE (folder.setReadOnly (true));
    DawProjectExportResult result;
    dawproject::exportToFile (result, project.document.getTree(), {}, target, "0.3.0");
    // Restored before the checks, so the folder is writable again whatever they find.
    folder.setReadOnly (false);
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "The DAWproject ZIP could not be written.");
    EXPECT_EQ (target.loadFileAsString(), "old");
    // Only the old file may remain, with no temporary archive beside it.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (DawProjectArchiveExport, ASuccessfulExportReplacesTheOldFile)
{
    AudioProject project;
    const auto target = testing::scratchFolder ("replace").getChildFile ("song.dawproject");
    ASSERT_TRUE (target.replaceWithText ("old"));
    const auto run = exportProject (project.document.getTree(), {}, target);
    ASSERT_TRUE (run.result.ok) << run.result.message;
    EXPECT_TRUE (run.result.message.isEmpty());
    EXPECT_NE (run.projectText, "");
    // A single file in the folder means the new archive took the old one's place and left no
    // temporary file.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}
} // namespace
} // namespace mirelo
