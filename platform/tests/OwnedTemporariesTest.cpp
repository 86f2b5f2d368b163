/*
 * Checks how a temporary file's name records the process that made it and how the clean-up relies
 * on that. ownedTemporaryIn writes the process id and start time into the name, ownerOfTemporary
 * reads them back, isRunning compares both with the live process, and removeAbandonedTemporaries
 * deletes what a gone owner left. Owner marks carry the same tag as the content of a file instead
 * of in its name.
 */
#include "platform/OwnedTemporaries.h"

#include <gtest/gtest.h>

namespace corvane::platform
{
namespace
{
TEST (OwnedTemporaries, NamesRecordTheirOwnerAndOtherNamesRecordNone)
{
    const auto self = thisProcess();
    const juce::File folder ("/tmp/owned");
    for (const auto& made :
         { ownedTemporaryIn (folder, "song.krv"), ownedTemporaryIn (folder, "media", ".wav") })
    {
        const auto owner = ownerOfTemporary (made);
        ASSERT_TRUE (owner.has_value()) << made.getFileName();
        EXPECT_EQ (owner->pid, self.pid);
        EXPECT_EQ (owner->startTime, self.startTime);
    }
    // Equal arguments must still give different names, so one process can hold several temporaries
    // for the same file.
    EXPECT_NE (ownedTemporaryIn (folder, "song.krv"), ownedTemporaryIn (folder, "song.krv"));

    // Each name strays from the accepted form in some way: no owner part, a missing last part, a
    // letter in a number, an empty id, capitals in the last part, or a wrong or doubled extension.
    for (const auto* name :
         { "song.krv", "song_temp1f2e.krv", "song.krv.corvane-12-34-ab.tmpx", "song.corvane-12-34.tmp",
           "song.corvane-12-x4-ab.tmp", "song.corvane--34-ab.tmp", "song.corvane-12-34-AB.tmp",
           "song.corvane-12-34-ab.tmp.w-a", "song.corvane-12-34-ab.tmp.wave.bak" })
        EXPECT_FALSE (ownerOfTemporary (folder.getChildFile (name)).has_value()) << name;
    // Both numbers are read as decimal: "34" is 34, not 0x34.
    const auto named = ownerOfTemporary (folder.getChildFile ("song.krv.corvane-12-34-ab.tmp"));
    ASSERT_TRUE (named.has_value());
    EXPECT_EQ (named->pid, 12);
    EXPECT_EQ (named->startTime, 34u);
}

TEST (OwnedTemporaries, AnOwnerRunsOnlyWithItsOwnStartTime)
{
    const auto self = thisProcess();
    ASSERT_GT (self.startTime, 0u) << "the start time comes from /proc";
    EXPECT_TRUE (isRunning (self));

    // The same id with another start time is a process that reused it.
    auto reused = self;
    reused.startTime += 1;
    EXPECT_FALSE (isRunning (reused));

    // An id above any the system hands out.
    EXPECT_FALSE (isRunning ({ 4194305 * 16, self.startTime }));
}

TEST (OwnedTemporaries, OnlyTheTemporariesOfGoneOwnersAreRemoved)
{
    juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto self = thisProcess();
    // This process's own id with a start time one later stands for a gone owner, without having to
    // start and end a real process.
    const auto gone = ownerTag ({ self.pid, self.startTime + 1 });
    const auto mine = ownedTemporaryIn (folder, "song.krv");
    const auto left = folder.getChildFile ("song.krv.corvane-" + gone + "-1f.tmp");
    const auto leftWav = folder.getChildFile ("media.corvane-" + gone + "-2e.tmp.wav");
    const auto theirs = folder.getChildFile ("song.krv");
    const auto linkToTheirs = folder.getChildFile ("link.corvane-" + gone + "-3d.tmp");
    for (const auto& file : { mine, left, leftWav, theirs })
        ASSERT_TRUE (file.replaceWithText ("x"));
    ASSERT_TRUE (theirs.createSymbolicLink (linkToTheirs, false));

    // The two are left and leftWav. mine has a running owner, theirs names no owner, and the link
    // is passed over although its name carries the gone tag.
    EXPECT_EQ (removeAbandonedTemporaries (folder), 2);
    EXPECT_TRUE (mine.existsAsFile());
    EXPECT_FALSE (left.exists());
    EXPECT_FALSE (leftWav.exists());
    EXPECT_TRUE (theirs.existsAsFile());
    EXPECT_TRUE (linkToTheirs.isSymbolicLink()) << "a link is never followed or taken";
    // The folder still holds files here, and TemporaryFile's own clean-up deletes a folder only
    // when it is empty.
    folder.deleteRecursively();
}

TEST (OwnedTemporaries, MarksNameTheirOwner)
{
    juce::TemporaryFile scratch;
    const auto mark = scratch.getFile();
    // TemporaryFile only picks a path and creates nothing, so this reads a mark that does not
    // exist.
    EXPECT_FALSE (readOwnerMark (mark).has_value());
    ASSERT_TRUE (writeOwnerMark (mark));
    const auto owner = readOwnerMark (mark);
    ASSERT_TRUE (owner.has_value());
    EXPECT_EQ (owner->pid, thisProcess().pid);
    EXPECT_FALSE (isMarkedByAnotherRunningProcess (mark)) << "this process is not another";

    ASSERT_TRUE (mark.replaceWithText (ownerTag ({ thisProcess().pid, thisProcess().startTime + 1 })));
    EXPECT_FALSE (isMarkedByAnotherRunningProcess (mark)) << "a gone owner";
    // A tag is two numbers, so a third one makes the whole mark unreadable instead of being
    // dropped.
    ASSERT_TRUE (mark.replaceWithText ("1-2-3"));
    EXPECT_FALSE (readOwnerMark (mark).has_value());
}
} // namespace
} // namespace corvane::platform
