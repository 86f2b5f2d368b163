#include "app/project/media/AudioImportStagingLease.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace mirelo
{
namespace
{
juce::File corvaneTemp()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Corvane");
}

// The leading :: reaches the POSIX function, since the plain name would find this wrapper. POSIX
// returns 0 on success and fails if something already stands at the link's path.
bool symlink (const juce::File& target, const juce::File& link)
{
    return ::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}

/** A folder outside the staging area with a file in it, standing for the user's own data. */
class UserData
{
public:
    UserData()
    {
        folder.createDirectory();
        file.replaceWithText ("precious");
    }
    ~UserData() { folder.deleteRecursively(); }
    bool intact() const { return file.loadFileAsString() == "precious"; }

    const juce::File folder =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("music");
    // Must stay declared after folder, because members are initialised in declaration order and
    // this one reads folder.
    const juce::File file = folder.getChildFile ("song.wav");
};

TEST (AudioImportStagingLease, MakesASessionFolderAndDeletesItWithTheLastOwner)
{
    auto lease = makeAudioImportStagingLease();
    ASSERT_NE (lease, nullptr);
    const auto folder = lease->folder;
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getParentDirectory(), corvaneTemp().getChildFile ("import-staging"));
    EXPECT_TRUE (folder.getFileName().startsWith ("session-"));
    const auto hex = folder.getFileName().fromFirstOccurrenceOf ("session-", false, false);
    EXPECT_EQ (hex.length(), 32);
    EXPECT_TRUE (hex.containsOnly ("0123456789abcdef"));

    auto other = makeAudioImportStagingLease();
    ASSERT_NE (other, nullptr);
    EXPECT_NE (other->folder, folder);

    // Nested content makes the final check prove a recursive delete: an empty folder would also
    // vanish with a plain one.
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("sub").getChildFile ("x.wav").replaceWithText ("x"));
    auto job = lease; // a running job keeps the folder alive
    lease.reset();
    EXPECT_TRUE (folder.isDirectory());
    job.reset();
    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (other->folder.isDirectory());
}

TEST (AudioImportStagingLease, FailsWithoutAWritableTemporaryFolder)
{
    // A plain file at the root's path keeps any directory from being created below it. It is
    // removed at the end, or later leases would fail too.
    const auto root = corvaneTemp();
    root.deleteRecursively();
    ASSERT_TRUE (root.replaceWithText ("a file where the folder should be"));
    EXPECT_EQ (makeAudioImportStagingLease(), nullptr);
    root.deleteFile();
}

TEST (AudioImportStagingLease, NeverDeletesOutsideTheStagingArea)
{
    UserData user;
    const auto staging = corvaneTemp().getChildFile ("import-staging");
    ASSERT_TRUE (staging.createDirectory());

    const auto linkToUser = staging.getChildFile ("session-link");
    ASSERT_TRUE (symlink (user.folder, linkToUser));
    const auto sessionWithLink = staging.getChildFile ("session-with-link");
    ASSERT_TRUE (sessionWithLink.createDirectory());
    ASSERT_TRUE (symlink (user.folder, sessionWithLink.getChildFile ("escape")));
    ASSERT_TRUE (symlink (user.file, sessionWithLink.getChildFile ("escape.wav")));

    // A link higher up the path: the folder itself is a real one, outside.
    const auto linkToHome = staging.getChildFile ("session-home");
    // The link leads to the parent of the user's folder, so session-home/music below resolves to
    // that folder while the last path component is no link itself.
    ASSERT_TRUE (symlink (user.folder.getParentDirectory(), linkToHome));
    const auto throughLink = linkToHome.getChildFile (user.folder.getFileName());

    // By their paths both lie inside the area; only resolving the links shows where they lead.
    ASSERT_TRUE (linkToUser.isAChildOf (corvaneTemp()));
    ASSERT_TRUE (throughLink.isAChildOf (corvaneTemp()));
    ASSERT_TRUE (throughLink.isDirectory());

    struct Case
    {
        const char* what;
        juce::File folder;
        bool folderDeleted;
    };
    for (const auto& c : { Case { "folder outside", user.folder, false },
                           Case { "link inside leading outside", linkToUser, false },
                           Case { "path through a link leading outside", throughLink, false },
                           Case { "the area's root itself", corvaneTemp(), false },
                           Case { "missing folder", staging.getChildFile ("session-gone"), false },
                           Case { "session holding links", sessionWithLink, true } })
    {
        // Noted beforehand because the missing folder is absent before and after: comparing its
        // false with !folderDeleted, which is true, would fail for no reason.
        const bool existed = c.folder.isDirectory();
        // The lease is built directly on the given folder, and this temporary is its one owner, so
        // reset() runs the destructor at once.
        std::make_shared<AudioImportStagingLease> (c.folder).reset();
        EXPECT_TRUE (user.intact()) << c.what;
        if (existed)
        {
            EXPECT_EQ (c.folder.isDirectory(), !c.folderDeleted) << c.what;
        }
    }
    EXPECT_TRUE (corvaneTemp().isDirectory());
    EXPECT_TRUE (user.folder.isDirectory());
    // deleteFile removes the link itself and leaves its target alone.
    linkToUser.deleteFile();
    linkToHome.deleteFile();
}
} // namespace
} // namespace mirelo
