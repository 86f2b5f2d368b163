/*
 * Exercises the move of a vendor's data folder to its new name on real files, then the run of that
 * move over the user's data roots. Folders supplies a legacy and a current sibling, write fills
 * them, and migrate does the move and leaves its outcome in result. The tests then read the disk
 * back, using inspectFileEntry where a link must be seen as itself rather than as its target. The
 * last test works in the process's own special folders instead of a scratch folder, so it has to
 * clear up after itself.
 */
#include "app/shell/library/LegacyMigration.h"
#include "platform/FileEntry.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace mirelo
{
namespace
{
using corvane::platform::inspectFileEntry;

/** A legacy and a current folder side by side in a scratch folder. */
struct Folders
{
    // EXPECT, because the fatal ASSERT macros return from the function and cannot be used in a
    // constructor.
    Folders() { EXPECT_TRUE (root.createDirectory()); }
    // deleteRecursively does not follow links by default, which matters here: some tests leave
    // links that point back to root or to its siblings.
    ~Folders() { root.deleteRecursively(); }

    // True means that nothing failed, not that something moved: a legacy folder that is skipped,
    // such as a link, also gives true.
    bool migrate() { return moveVendorFolder (legacy, current, "Quillmar", "Corvane", result); }

    // The order of these members counts, since each initialiser uses the one before it.
    // TemporaryFile only picks a free name, so the constructor can make a directory there.
    juce::TemporaryFile scratch;
    juce::File root = scratch.getFile();
    juce::File legacy = root.getChildFile ("Quillmar");
    juce::File current = root.getChildFile ("Corvane");
    MigrationResult result;
};

/** Written in place: replaceWithText's temporary sibling would not fit beside a long name. */
void write (const juce::File& file, const juce::String& text)
{
    // A failed ASSERT leaves only this helper; the calling test runs on and fails at its own
    // checks.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // The stream opens an existing file at its end, so writing twice to one path would append.
    // Give it new paths.
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    // No UTF-16 and no byte order mark, so the file holds just the text that loadFileAsString is
    // compared with.
    stream.writeText (text, false, false, "\n");
}

TEST (LegacyMigration, MovesRenamesAndMergesWithoutOverwriting)
{
    Folders folders;
    // The old word is in lower case here, yet the file must arrive as
    // "Corvane-Appearance.settings": the prefix matches in any letter case and the new word is
    // written as it was passed in.
    write (folders.legacy.getChildFile ("quillmar-Appearance.settings"), "renamed");
    write (folders.legacy.getChildFile ("plugins.xml"), "legacy copy");
    // Both the plain name and the first fallback are taken, so the legacy copy has to go on to
    // "plugins-from-Quillmar2.xml".
    write (folders.current.getChildFile ("plugins.xml"), "current");
    write (folders.current.getChildFile ("plugins-from-Quillmar.xml"), "taken");
    // A folder present on both sides is merged file by file: a.krv collides and gets the suffix,
    // b.krv moves under its own name.
    write (folders.legacy.getChildFile ("autosave/a.krv"), "legacy a");
    write (folders.legacy.getChildFile ("autosave/b.krv"), "legacy b");
    write (folders.current.getChildFile ("autosave/a.krv"), "current a");
    // A folder that meets a file of its name cannot be merged, so it takes the suffixed name as a
    // whole with its contents inside.
    write (folders.legacy.getChildFile ("recorded-takes/t.wav"), "take");
    write (folders.current.getChildFile ("recorded-takes"), "a file in the way");
    write (folders.legacy.getChildFile (".hidden"), "hidden");

    ASSERT_TRUE (folders.migrate()) << folders.result.message;
    EXPECT_TRUE (folders.result.ok);
    EXPECT_TRUE (folders.result.message.isEmpty());
    EXPECT_FALSE (inspectFileEntry (folders.legacy).exists);

    // Ten rows for the six legacy files and the four that were already in current, so an overwrite
    // shows up as a lost text.
    const std::vector<std::pair<const char*, const char*>> expected {
        { "Corvane-Appearance.settings", "renamed" },
        { "plugins.xml", "current" },
        { "plugins-from-Quillmar.xml", "taken" },
        { "plugins-from-Quillmar2.xml", "legacy copy" },
        { "autosave/a.krv", "current a" },
        { "autosave/a-from-Quillmar.krv", "legacy a" },
        { "autosave/b.krv", "legacy b" },
        { "recorded-takes", "a file in the way" },
        { "recorded-takes-from-Quillmar/t.wav", "take" },
        { ".hidden", "hidden" },
    };
    for (const auto& [path, text] : expected)
        EXPECT_EQ (folders.current.getChildFile (path).loadFileAsString(), text) << path;
}

TEST (LegacyMigration, LinksAreMovedAsLinksAndNeverFollowed)
{
    Folders folders;
    const auto outside = folders.root.getChildFile ("outside");
    write (outside.getChildFile ("keep.txt"), "not ours to move");
    ASSERT_TRUE (folders.legacy.createDirectory());
    // createSymbolicLink is called on the target; the argument is the link to make.
    ASSERT_TRUE (outside.createSymbolicLink (folders.legacy.getChildFile ("shared"), false));
    // This link leads back to the legacy folder and the next one to its parent, so a walk that
    // followed them would go round in circles or reach the current folder.
    ASSERT_TRUE (folders.legacy.createSymbolicLink (folders.legacy.getChildFile ("loop"), false));
    ASSERT_TRUE (folders.root.createSymbolicLink (folders.legacy.getChildFile ("up"), false));

    ASSERT_TRUE (folders.migrate()) << folders.result.message;
    EXPECT_FALSE (inspectFileEntry (folders.legacy).exists);
    // "loop" now points at a path that is gone, so a plain exists() would call it absent;
    // inspectFileEntry still reports the link.
    for (const auto* name : { "shared", "loop", "up" })
        EXPECT_TRUE (inspectFileEntry (folders.current.getChildFile (name)).isLink) << name;
    EXPECT_EQ (folders.current.getChildFile ("shared").getLinkedTarget(), outside);
    EXPECT_EQ (outside.getChildFile ("keep.txt").loadFileAsString(), "not ours to move");
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (LegacyMigration, FoldersThatAreLinksOrStrangersAreLeftAlone)
{
    {
        // Someone else's link planted as the legacy folder of a shared root.
        Folders folders;
        const auto elsewhere = folders.root.getChildFile ("elsewhere");
        // The name starts with the old word, so going through the link would show as a rename as
        // well as a move.
        write (elsewhere.getChildFile ("quillmar.txt"), "x");
        ASSERT_TRUE (elsewhere.createSymbolicLink (folders.legacy, false));
        // A skipped folder counts as success, and no current folder is made for it.
        EXPECT_TRUE (folders.migrate());
        EXPECT_TRUE (folders.result.ok);
        EXPECT_TRUE (elsewhere.getChildFile ("quillmar.txt").existsAsFile());
        EXPECT_FALSE (inspectFileEntry (folders.current).exists);
    }
    {
        // A current folder that is a link would carry our files out of the root.
        Folders folders;
        const auto elsewhere = folders.root.getChildFile ("elsewhere");
        ASSERT_TRUE (elsewhere.createDirectory());
        write (folders.legacy.getChildFile ("a.txt"), "a");
        ASSERT_TRUE (elsewhere.createSymbolicLink (folders.current, false));
        EXPECT_TRUE (folders.migrate());
        EXPECT_TRUE (folders.legacy.getChildFile ("a.txt").existsAsFile());
        EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
    {
        Folders folders;
        write (folders.legacy.getChildFile ("a.txt"), "a");
        // A group of -1 leaves the group unchanged. Without root the call fails and GTEST_SKIP
        // returns from the whole test, so this block stays last, after the two that run for any
        // user.
        if (chown (folders.legacy.getFullPathName().toRawUTF8(), getuid() + 1, (gid_t) -1) != 0)
            GTEST_SKIP() << "giving a folder to another user needs root";
        EXPECT_TRUE (folders.migrate());
        // Root could move the file whatever its permissions, so its staying put shows that the
        // owner is what counts.
        EXPECT_TRUE (folders.legacy.getChildFile ("a.txt").existsAsFile());
    }
}

TEST (LegacyMigration, FailuresNameThePathAndKeepWhatMoved)
{
    {
        Folders folders;
        write (folders.legacy, "a file");
        EXPECT_FALSE (folders.migrate());
        EXPECT_EQ (folders.result.message,
                   "The legacy vendor path is not a directory: " + folders.legacy.getFullPathName());
    }
    {
        Folders folders;
        write (folders.legacy.getChildFile ("a.txt"), "a");
        write (folders.current, "a file");
        EXPECT_FALSE (folders.migrate());
        EXPECT_FALSE (folders.result.ok);
        EXPECT_EQ (folders.result.message,
                   "The new vendor path is occupied by a file: " + folders.current.getFullPathName());
    }
    {
        // A name that would grow past the file system's limit cannot take a free name.
        Folders folders;
        // 240 + 9 = 249 characters fit the usual limit of 255, but the 14 of "-from-Quillmar"
        // would make 263.
        const auto longName = juce::String::repeatedString ("n", 240) + ".settings";
        write (folders.legacy.getChildFile (longName), "legacy");
        write (folders.current.getChildFile (longName), "current");
        const auto unmovable = folders.legacy.getChildFile (longName);
        EXPECT_FALSE (folders.migrate());
        EXPECT_EQ (folders.result.message,
                   "A legacy vendor file could not be moved: " + unmovable.getFullPathName());
        EXPECT_TRUE (unmovable.existsAsFile());
        EXPECT_TRUE (folders.legacy.isDirectory());
        EXPECT_EQ (folders.current.getChildFile (longName).loadFileAsString(), "current");
    }
}

TEST (LegacyMigration, ATargetAppearingFirstIsNeverReplaced)
{
    // A dangling link reads as absent to a plain existence check, yet a rename would replace it.
    Folders folders;
    write (folders.legacy.getChildFile ("state.json"), "legacy");
    ASSERT_TRUE (folders.current.createDirectory());
    const auto occupied = folders.current.getChildFile ("state.json");
    // The link's target "gone" is never created, which is what makes the link dangle.
    ASSERT_TRUE (folders.root.getChildFile ("gone").createSymbolicLink (occupied, false));
    ASSERT_FALSE (occupied.exists());

    ASSERT_TRUE (folders.migrate()) << folders.result.message;
    EXPECT_TRUE (inspectFileEntry (occupied).isLink);
    EXPECT_EQ (folders.current.getChildFile ("state-from-Quillmar.json").loadFileAsString(), "legacy");
}

TEST (LegacyMigration, RunsOverTheRootsInOrderAndStopsAtTheFirstFailure)
{
    const auto roots = migrationRoots();
    ASSERT_EQ (roots.size(), 3);
    EXPECT_EQ (roots[0], juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
    // The second root lies inside the first, yet it is searched for a vendor folder of its own.
    EXPECT_EQ (roots[1], roots[0].getChildFile ("Application Support"));
    EXPECT_EQ (roots[2], juce::File::getSpecialLocation (juce::File::tempDirectory));

    write (roots[1].getChildFile ("Quillmar/support.txt"), "support");
    write (roots[2].getChildFile ("Quillmar/temp.txt"), "temp");

    // Blank or equal words migrate nothing.
    for (const auto& [legacy, current] : std::vector<std::pair<const char*, const char*>> {
             { " ", "Corvane" }, { "Quillmar", "" }, { "Quillmar", "qUILLMAR" } })
    {
        // A lone space counts as blank and "qUILLMAR" as equal to "Quillmar"; each gives ok with
        // the files left where they were.
        EXPECT_TRUE (migrateLegacyUserData (legacy, current).ok);
        EXPECT_TRUE (roots[1].getChildFile ("Quillmar/support.txt").existsAsFile());
    }

    // A file in the way at the first root must end the run there, so the folders waiting under the
    // other two roots stay untouched.
    write (roots[0].getChildFile ("Quillmar"), "a file");
    const auto failed = migrateLegacyUserData ("Quillmar", "Corvane");
    EXPECT_FALSE (failed.ok);
    EXPECT_TRUE (failed.message.startsWith ("The legacy vendor path is not a directory: "));
    EXPECT_TRUE (roots[1].getChildFile ("Quillmar/support.txt").existsAsFile());
    EXPECT_TRUE (roots[2].getChildFile ("Quillmar/temp.txt").existsAsFile());

    // With the obstacle gone the same call completes, so a failed run can simply be repeated.
    ASSERT_TRUE (roots[0].getChildFile ("Quillmar").deleteFile());
    const auto done = migrateLegacyUserData ("Quillmar", "Corvane");
    EXPECT_TRUE (done.ok) << done.message;
    EXPECT_EQ (roots[1].getChildFile ("Corvane/support.txt").loadFileAsString(), "support");
    EXPECT_EQ (roots[2].getChildFile ("Corvane/temp.txt").loadFileAsString(), "temp");
    for (const auto& root : roots)
        EXPECT_FALSE (root.getChildFile ("Quillmar").exists());

    EXPECT_TRUE (migrateLegacyUserData ("Quillmar", "Corvane").ok); // nothing left to do
    // The temp directory is shared with other programs, so only the one file is removed from it,
    // not the root.
    roots[1].deleteRecursively();
    roots[2].getChildFile ("Corvane/temp.txt").deleteFile();
}
} // namespace
} // namespace mirelo
