/*
 * Checks scanRecoverableProjects and the entries it returns against real archives on disk. The
 * tests write autosaves of chosen ages into one fresh folder, and originals where needed into a
 * second, then scan against a fixed clock and compare the surviving files, their order and the
 * result's counters. A scan is not read-only: it deletes expired, excess and superseded autosaves,
 * so files must be written and dated before it runs. Dating comes after the last write, because
 * writing moves a file's time.
 */
#include "app/project/autosave/AutosaveScan.h"
#include "app/project/autosave/tests/AutosaveTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace mirelo
{
namespace
{
using testing::dayMs;
using testing::writeAutosave;

class AutosaveScan : public ::testing::Test
{
protected:
    juce::File folder = testing::freshFolder ("autosave-scan");
    // Originals live apart from the scanned folder, so the scan reaches them through the path in a
    // sidecar and not by listing them.
    juce::File projects = testing::freshFolder ("autosave-scan-projects");
    // Whole seconds let a date set on a file read back unchanged, which the exact comparisons with
    // ago() rely on.
    juce::Time now = testing::wholeSecondsNow();

    juce::Time ago (juce::int64 ms) const { return now - juce::RelativeTime::milliseconds (ms); }

    ProjectAutosaveScanResult scan (juce::int64 maxBytes = 4294967296) const
    {
        AutosaveScanLimits limits;
        limits.maxBytes = maxBytes;
        // Ages are measured from the fixture's clock, not the real one. Otherwise an autosave
        // dated exactly at the age limit would slip past it while the test runs.
        limits.now = now;
        return scanRecoverableProjects (folder, limits);
    }

    // Reduces each entry to its short name, in result order: "new.autosave.krv" loses its
    // extension, then everything from the first dot, leaving "new".
    static juce::StringArray names (const ProjectAutosaveScanResult& result)
    {
        juce::StringArray list;
        for (const auto& entry : result.entries)
            list.add (juce::File (entry.autosaveFile)
                          .getFileNameWithoutExtension()
                          .upToFirstOccurrenceOf (".", false, false));
        return list;
    }
};

TEST_F (AutosaveScan, ListsNewestFirstWithTheSidecarsNamesAndSkipsOtherFiles)
{
    writeAutosave (folder, "old", "Old song", ago (2000));
    writeAutosave (folder, "new", "New song", ago (1000));
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    // This name ends in .krv but not in .autosave.krv, so it must be passed over without even
    // counting as unreadable, which the sum of counters below checks.
    folder.getChildFile ("new.autosave_temp1f.krv").replaceWithText ("partial");

    const auto result = scan();
    EXPECT_EQ (names (result), juce::StringArray ("new", "old"));
    ASSERT_EQ (result.entries.size(), 2u);
    EXPECT_EQ (result.entries[0].projectName, "New song");
    EXPECT_FALSE (result.entries[0].hasOriginalProject);
    EXPECT_TRUE (result.entries[0].archive.project.isValid());
    EXPECT_EQ (result.entries[0].modified, ago (1000));
    EXPECT_EQ (result.entries[0].size, juce::File (result.entries[0].autosaveFile).getSize());
    EXPECT_EQ (result.unreadable + result.overBudget, 0);
}

TEST_F (AutosaveScan, EqualTimesGoByNameIgnoringCase)
{
    const auto b = writeAutosave (folder, "b", "B", ago (2000));
    const auto a = writeAutosave (folder, "A", "A", ago (2000));
    // The newest has the last name in the alphabet, so its first place shows that time is compared
    // before name.
    const auto newest = writeAutosave (folder, "c", "C", ago (1000));

    EXPECT_EQ (names (scan()), juce::StringArray ("c", "A", "b"));
    EXPECT_TRUE (compareAutosavesNewestFirst (newest, a));
    EXPECT_TRUE (compareAutosavesNewestFirst (a, b));
    EXPECT_FALSE (compareAutosavesNewestFirst (b, a));
}

TEST_F (AutosaveScan, DeletesAutosavesOlderThanThirtyDaysButKeepsOneExactlyThatOld)
{
    // One second past the limit is 2,592,001,000 ms and goes; the next file, at exactly
    // 2,592,000,000 ms, stays.
    const auto expired = writeAutosave (folder, "expired", "E", ago (30 * dayMs + 1000));
    writeAutosave (folder, "edge", "Edge", ago (30 * dayMs));

    const auto result = scan();
    EXPECT_EQ (result.expiredDeleted, 1);
    EXPECT_FALSE (expired.exists());
    EXPECT_FALSE (recoverySidecarFor (expired).exists());
    EXPECT_EQ (names (result), juce::StringArray ("edge"));
}

TEST_F (AutosaveScan, KeepsThirtyTwoAutosavesAndDeletesTheOldestBeyond)
{
    // Ages run from 1 s for s00 to 40 s for s39. Keeping 32 makes s31 the last survivor and s32
    // the first deleted, 8 in all. The shared title does not fold them together, as none names an
    // original.
    for (int i = 0; i < 40; ++i)
        writeAutosave (folder, "s" + juce::String (i).paddedLeft ('0', 2), "S", ago (1000 * (i + 1)));

    const auto result = scan();
    EXPECT_EQ (result.excessDeleted, 8);
    EXPECT_EQ (result.entries.size(), 32u);
    EXPECT_EQ (names (result)[31], "s31");
    EXPECT_FALSE (folder.getChildFile ("s32.autosave.krv").exists());
    EXPECT_TRUE (folder.getChildFile ("s31.autosave.krv").exists());
}

TEST_F (AutosaveScan, CountsEmptyOversizedAndUnreadableFilesAndGoesOn)
{
    const auto first = writeAutosave (folder, "fits", "Fits", ago (1000));
    writeAutosave (folder, "beyond", "Beyond", ago (2000));
    folder.getChildFile ("empty.autosave.krv").create();
    folder.getChildFile ("empty.autosave.krv").setLastModificationTime (ago (3000));
    folder.getChildFile ("garbage.autosave.krv").replaceWithText ("not a zip at all");
    folder.getChildFile ("garbage.autosave.krv").setLastModificationTime (ago (4000));

    // Once "fits" is taken, 20 bytes of budget remain. "beyond" is larger and is passed over
    // without ending the scan, while the 16 bytes of garbage still fit, so that file is opened and
    // counted as unreadable rather than over budget.
    const auto result = scan (first.getSize() + 20);
    EXPECT_EQ (names (result), juce::StringArray ("fits"));
    EXPECT_EQ (result.overBudget, 2) << "the one past the budget and the empty file";
    EXPECT_EQ (result.unreadable, 1);
}

TEST_F (AutosaveScan, AnOriginalSavedLaterSupersedesItsAutosaveUnlessItCannotBeRead)
{
    const auto saved = testing::writeProjectFile (projects.getChildFile ("Saved.krv"), "Saved", ago (500));
    const auto broken = projects.getChildFile ("Broken.krv");
    broken.replaceWithText ("damaged");
    // Dated after its autosave, as a superseding original would be. Being unreadable is what saves
    // the autosave, which may be the last good copy.
    broken.setLastModificationTime (ago (500));
    const auto older = testing::writeProjectFile (projects.getChildFile ("Older.krv"), "Older", ago (9000));

    const auto superseded = writeAutosave (folder, "saved", "Saved", ago (1000), saved.getFullPathName());
    writeAutosave (folder, "broken", "Broken", ago (2000), broken.getFullPathName());
    writeAutosave (folder, "older", "Older", ago (3000), older.getFullPathName());

    const auto result = scan();
    EXPECT_EQ (result.supersededDeleted, 1);
    EXPECT_FALSE (superseded.exists());
    EXPECT_EQ (names (result), juce::StringArray ("broken", "older"));
    EXPECT_TRUE (result.entries[1].hasOriginalProject);
    EXPECT_EQ (result.entries[1].originalProjectPath, older.getFullPathName());
}

TEST_F (AutosaveScan, AnOriginalThatIsNoRegularFileIsNeverOpened)
{
    // Opening a pipe with no writer would block the scan thread for good.
    const auto pipe = projects.getChildFile ("Pipe.krv");
    // Mode 0600 lets the owner open the pipe, so a wrong attempt would hang instead of failing on
    // permissions.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto autosave = writeAutosave (folder, "pipe", "Pipe", ago (2000), pipe.getFullPathName());
    // The pipe is newer than its autosave, so the dates alone would not spare it from being looked
    // at.
    pipe.setLastModificationTime (ago (1000));

    const auto result = scan();
    EXPECT_EQ (result.supersededDeleted, 0);
    EXPECT_EQ (names (result), juce::StringArray ("pipe"));
    EXPECT_TRUE (autosave.exists());
}

TEST_F (AutosaveScan, AnAutosaveWrittenWithinTheSecondAfterASaveIsNotSuperseded)
{
    // Edits made in the same second as a save must survive: times are compared to the
    // millisecond, not to the second.
    const auto saved = testing::writeProjectFile (projects.getChildFile ("Quick.krv"), "Quick", ago (5000));
    const auto autosave = writeAutosave (folder, "quick", "Quick", ago (5000), saved.getFullPathName());
    // Sets access and modification time alike, with a part of a second that the other helpers do
    // not give. A failed assertion in here leaves the lambda, not the test.
    const auto setTime = [] (const juce::File& file, long nanos)
    {
        const timespec times[2] = { { 1700000000, nanos }, { 1700000000, nanos } };
        ASSERT_EQ (utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
    };
    setTime (saved, 200000000L);
    setTime (autosave, 700000000L);
    // The clock moves to 60 s after the fixed second, making the autosave 59.3 s old. Against the
    // real time it would be past the thirty days and be deleted as expired.
    now = juce::Time (1700000000000LL + 60000);

    const auto result = scan();
    EXPECT_EQ (result.supersededDeleted, 0);
    EXPECT_EQ (names (result), juce::StringArray ("quick"));
    EXPECT_TRUE (autosave.exists());
}

TEST_F (AutosaveScan, AutosavesOfOneProjectFoldIntoTheNewest)
{
    // Only the path is used; no such project is written, so nothing can supersede these autosaves.
    const auto song = projects.getChildFile ("Song.krv").getFullPathName();
    writeAutosave (folder, "song-b", "Song", ago (1000), song);
    // The upper-case path must still count as the same original, so paths are matched without
    // regard to case.
    const auto olderOne = writeAutosave (folder, "song-a", "Song", ago (2000), song.toUpperCase());

    const auto result = scan();
    ASSERT_EQ (result.entries.size(), 1u);
    ASSERT_EQ (result.entries[0].olderAutosaves.size(), 1u);
    EXPECT_EQ (result.entries[0].olderAutosaves[0].file, olderOne.getFullPathName());
    EXPECT_EQ (result.entries[0].olderAutosaves[0].modified, ago (2000));
}

TEST_F (AutosaveScan, ABrokenSidecarFallsBackToTheArchiveTitle)
{
    const auto file = writeAutosave (folder, "big", "Archive title", ago (1000), "/music/Big.krv");
    recoverySidecarFor (file).replaceWithText (juce::String::repeatedString (" ", 65537));
    file.setLastModificationTime (ago (1000));

    const auto result = scan();
    ASSERT_EQ (result.entries.size(), 1u);
    EXPECT_EQ (result.entries[0].projectName, "Archive title");
    // The sidecar held a path, so its absence here shows the sidecar was ignored. The title alone
    // could not, as writeAutosave gives the same one to sidecar and archive.
    EXPECT_FALSE (result.entries[0].hasOriginalProject);
    EXPECT_EQ (result.entries[0].autosaveFile, file.getFullPathName());
}

TEST_F (AutosaveScan, DiscardingDeletesOnlyWhatStillLooksAsScanned)
{
    const auto song = projects.getChildFile ("Song.krv").getFullPathName();
    const auto newest = writeAutosave (folder, "song-c", "Song", ago (1000), song);
    const auto middle = writeAutosave (folder, "song-b", "Song", ago (2000), song);
    const auto oldest = writeAutosave (folder, "song-a", "Song", ago (3000), song);
    const auto result = scan();
    ASSERT_EQ (result.entries.size(), 1u);
    const auto& entry = result.entries[0];

    // A changed time on the newest autosave refuses the whole discard, so the older ones stay too
    // although they are unchanged.
    newest.setLastModificationTime (ago (5000));
    EXPECT_FALSE (entry.deleteIfUnchanged());
    EXPECT_TRUE (newest.exists() && middle.exists() && oldest.exists());

    newest.setLastModificationTime (ago (1000));
    // With the newest back at its scanned time the discard goes ahead. Each older autosave is then
    // judged by itself, so this one is skipped and the call still returns true.
    oldest.appendText ("changed since");
    EXPECT_TRUE (entry.deleteIfUnchanged());
    EXPECT_FALSE (newest.exists());
    EXPECT_FALSE (middle.exists());
    EXPECT_FALSE (recoverySidecarFor (middle).exists());
    EXPECT_TRUE (oldest.exists()) << "an older autosave that changed is left alone";
}

TEST_F (AutosaveScan, NothingHappensWithoutAFolderOrWithZeroLimits)
{
    writeAutosave (folder, "a", "A", ago (1000));
    AutosaveScanLimits limits;
    limits.now = now;
    // Zero entries must mean that no scan is done, not that every autosave is excess; the last
    // check would catch the file being deleted.
    limits.maxEntries = 0;
    EXPECT_TRUE (scanRecoverableProjects (folder, limits).entries.empty());
    EXPECT_TRUE (
        scanRecoverableProjects (folder.getChildFile ("missing"), AutosaveScanLimits {}).entries.empty());
    EXPECT_TRUE (folder.getChildFile ("a.autosave.krv").exists());
}
} // namespace
} // namespace mirelo
