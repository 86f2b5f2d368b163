/*
 * Runs real helper processes that stop in the middle of a save, and checks what a later start and
 * a recovery scan do with their leavings. KilledSave starts such a process and learns its owner
 * from the one line it prints; the tests then kill some helpers and keep others alive. leftBy
 * lists what a given owner left on disk, so each expectation concerns one process. The first test
 * covers the sweep of temporaries and staging folders, the second the owner marks that
 * scanRecoverableProjects obeys.
 */
#include "app/project/autosave/AbandonedFiles.h"
#include "app/project/autosave/AutosaveFiles.h"
#include "app/project/autosave/AutosaveScan.h"
#include "app/project/autosave/tests/AutosaveTestSupport.h"
#include "platform/OwnedTemporaries.h"
#include "testing/LogCapture.h"
#include "testing/NoiseWav.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using corvane::testing::LogCapture;

/** A helper process saving through the real writer, stopped part-way through the archive. */
class KilledSave
{
public:
    KilledSave (const juce::File& target, const juce::File& wav)
    {
        const juce::StringArray arguments { CORVANE_KILLED_SAVE_HELPER, target.getFullPathName(),
                                            wav.getFullPathName() };
        if (!process.start (arguments, juce::ChildProcess::wantStdOut))
            return;
        // Blocks until the helper says it is mid-write, or ends.
        juce::String line;
        char c = 0;
        // One byte at a time, so that no read waits for output beyond the newline. The helper is
        // left running.
        while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
            line += c;
        // A failed start or a different line leaves owner empty, which the tests rule out before
        // they use it.
        if (line.startsWith ("writing "))
            owner = corvane::platform::ownerFromTag (line.fromFirstOccurrenceOf ("writing ", false, false));
    }

    // Also ends helpers still running when an assertion leaves the test early.
    ~KilledSave() { kill(); }

    void kill()
    {
        process.kill();
        // The process must be gone, not just signalled, or the next sweep could still take it for
        // running. The wait is at most 120000 ms, two minutes.
        process.waitForProcessToFinish (120000);
    }

    std::optional<corvane::platform::ProcessOwner> owner;

private:
    juce::ChildProcess process;
};

bool sameOwner (const std::optional<corvane::platform::ProcessOwner>& a,
                const corvane::platform::ProcessOwner& b)
{
    // A system reuses process ids, so the start time is needed to tell a later process with the
    // same id apart.
    return a.has_value() && a->pid == b.pid && a->startTime == b.startTime;
}

juce::File stagingRoot()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Corvane/import-staging");
}

/** What the process left: its temporaries in each folder, and its import staging folders. */
juce::StringArray leftBy (const corvane::platform::ProcessOwner& owner,
                          const juce::Array<juce::File>& folders)
{
    // Names are cut at ".corvane-", which leaves the target's name, as in "killed-saves/song.krv".
    // Staging folders are matched by a mark file inside them instead of by their name.
    juce::StringArray left;
    for (const auto& folder : folders)
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            if (sameOwner (corvane::platform::ownerOfTemporary (file), owner))
                left.add (folder.getFileName() + "/" +
                          file.getFileName().upToFirstOccurrenceOf (".corvane-", false, false));
    for (const auto& session : stagingRoot().findChildFiles (juce::File::findDirectories, false, "session-*"))
        if (sameOwner (corvane::platform::readOwnerMark (session.getChildFile (".corvane-owner")), owner))
            left.add ("import staging");
    // Sorted, as the tests compare whole lists.
    left.sort (false);
    return left;
}

TEST (AbandonedFiles, AStartClearsWhatKilledSavesLeftAndNothingOfARunningOne)
{
    const auto projects = testing::freshFolder ("killed-saves");
    const auto autosaves = autosaveFolder();
    ASSERT_TRUE (autosaves.createDirectory());
    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto wav =
        corvane::testing::writeNoiseWav (projects.getChildFile ("take.wav"), 4000000, 2, 48000, 16, 1);
    const juce::Array<juce::File> folders { projects, autosaves, temporary };

    KilledSave save (projects.getChildFile ("song.krv"), wav);
    KilledSave autosave (autosaves.getChildFile ("song-0123456789abcdef.autosave.krv"), wav);
    KilledSave running (projects.getChildFile ("other.krv"), wav);
    // All three have reported by here, so each had reached mid-write before the kills begin.
    ASSERT_TRUE (save.owner && autosave.owner && running.owner);

    const juce::StringArray saving { "import staging", "killed-saves/song.krv",
                                     temporary.getFileName() + "/media" };
    const juce::StringArray autosaving { "autosave/song-0123456789abcdef.autosave.krv", "import staging",
                                         temporary.getFileName() + "/media" };
    const juce::StringArray runningSave { "import staging", "killed-saves/other.krv",
                                          temporary.getFileName() + "/media" };
    save.kill();
    autosave.kill();
    EXPECT_EQ (leftBy (*save.owner, folders), saving) << "a killed save leaves its temporaries";
    EXPECT_EQ (leftBy (*autosave.owner, folders), autosaving);

    // The next start: opening a project beside them, and the start's own sweep.
    LogCapture::instance().clear();
    // removeAbandonedFiles does not name the project folder, so the temporary beside song.krv is
    // left to this opening. The archive it returns is not used.
    readProjectArchive (projects.getChildFile ("song.krv"));
    removeAbandonedFiles();
    EXPECT_TRUE (leftBy (*save.owner, folders).isEmpty())
        << leftBy (*save.owner, folders).joinIntoString (", ");
    EXPECT_TRUE (leftBy (*autosave.owner, folders).isEmpty());
    EXPECT_EQ (leftBy (*running.owner, folders), runningSave) << "a running instance's temporaries stay";
    int logged = 0;
    for (const auto& line : LogCapture::instance().lines())
        logged += line.startsWith ("removed ") && line.contains ("no longer running") ? 1 : 0;
    // Three leavings for each of the two killed helpers: the archive's temporary, the media copy
    // and the staging folder.
    EXPECT_EQ (logged, 6);

    running.kill();
    // The order is reversed from the first round: the sweep comes before the opening.
    removeAbandonedFiles();
    readProjectArchive (projects.getChildFile ("other.krv"));
    EXPECT_TRUE (leftBy (*running.owner, folders).isEmpty()) << "once it is gone, its files go too";
    EXPECT_TRUE (wav.existsAsFile()) << "nothing else goes";
    projects.deleteRecursively();
}

TEST (AbandonedFiles, RecoveryLeavesTheAutosavesOfARunningInstanceAlone)
{
    const auto folder = testing::freshFolder ("autosave-owners");
    const auto projects = testing::freshFolder ("autosave-owners-projects");
    const auto wav =
        corvane::testing::writeNoiseWav (projects.getChildFile ("take.wav"), 200000, 2, 48000, 16, 1);
    // These two only supply owners, one dead and one alive; the marks below are written by hand.
    KilledSave gone (projects.getChildFile ("gone.krv"), wav);
    KilledSave running (projects.getChildFile ("running.krv"), wav);
    ASSERT_TRUE (gone.owner && running.owner);
    gone.kill();

    const auto now = testing::wholeSecondsNow();
    const auto markAs = [] (const juce::File& autosave, const corvane::platform::ProcessOwner& owner)
    { ASSERT_TRUE (autosaveOwnerMarkFor (autosave).replaceWithText (corvane::platform::ownerTag (owner))); };
    markAs (testing::writeAutosave (folder, "killed", "Killed", now), *gone.owner);
    const auto held = testing::writeAutosave (folder, "held", "Held", now);
    markAs (held, *running.owner);
    // Too old and beyond the count would be pruned, but not while their instance runs.
    const auto heldOld =
        testing::writeAutosave (folder, "held-old", "Held old", now - juce::RelativeTime::days (60));
    markAs (heldOld, *running.owner);

    AutosaveScanLimits limits;
    limits.now = now;
    // Had the held autosave counted, this limit would cost the killed one its place: both are
    // written with the same time, and "held" sorts before "killed".
    limits.maxKept = 1;
    auto result = scanRecoverableProjects (folder, limits);
    juce::StringArray offered;
    for (const auto& entry : result.entries)
        offered.add (juce::File (entry.autosaveFile).getFileName());
    EXPECT_EQ (offered, juce::StringArray ("killed.autosave.krv")) << offered.joinIntoString (", ");
    EXPECT_TRUE (held.existsAsFile());
    EXPECT_TRUE (heldOld.existsAsFile());

    // With the limit back at 32 both current autosaves fit; the one 60 days old now exceeds the
    // default of 30 and is not offered.
    limits.maxKept = 32;
    running.kill();
    result = scanRecoverableProjects (folder, limits);
    offered.clear();
    for (const auto& entry : result.entries)
        offered.add (juce::File (entry.autosaveFile).getFileName());
    offered.sort (false);
    EXPECT_EQ (offered, juce::StringArray ("held.autosave.krv", "killed.autosave.krv")) << "once it has gone";
    folder.deleteRecursively();
    projects.deleteRecursively();
}
} // namespace
} // namespace mirelo
