/*
 * Runs renameWithoutReplacing on real files, folders and links in a scratch folder. A taken target
 * must give targetExists with both entries left as they were, and a link must move as an entry of
 * its own. The checks go through inspectFileEntry because it reports on the link itself, even one
 * that points nowhere.
 */
#include "platform/RenameWithoutReplacing.h"
#include "platform/FileEntry.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane::platform
{
namespace
{
struct Occupant
{
    const char* what;
    std::function<void (const juce::File&)> make;
};

TEST (RenameWithoutReplacing, NeverReplacesWhatIsAtTheTarget)
{
    juce::TemporaryFile scratch;
    const auto root = scratch.getFile();
    // Creating "inside" also creates the missing target folder above it. The link points at
    // "nowhere", which does not exist, so a check that follows links would take the target name
    // for free.
    const std::vector<Occupant> occupants {
        { "a file", [] (const juce::File& at) { ASSERT_TRUE (at.replaceWithText ("theirs")); } },
        { "a folder", [] (const juce::File& at) { ASSERT_TRUE (at.getChildFile ("inside").create()); } },
        { "a dangling link", [] (const juce::File& at)
          { ASSERT_TRUE (at.getSiblingFile ("nowhere").createSymbolicLink (at, false)); } },
    };
    for (const auto& occupant : occupants)
    {
        SCOPED_TRACE (occupant.what);
        // Each pass deletes the folder at its end, so the next occupant starts with an empty one.
        ASSERT_TRUE (root.createDirectory());
        const auto source = root.getChildFile ("ours.txt");
        const auto target = root.getChildFile ("target");
        ASSERT_TRUE (source.replaceWithText ("ours"));
        occupant.make (target);
        const auto before = inspectFileEntry (target);
        // A failed ASSERT inside a maker leaves only that lambda, so this line is what stops the
        // test when the occupant was not made.
        ASSERT_TRUE (before.exists);

        EXPECT_EQ (renameWithoutReplacing (source, target), RenameResult::targetExists);
        EXPECT_EQ (source.loadFileAsString(), "ours");
        const auto after = inspectFileEntry (target);
        EXPECT_EQ (after.isLink, before.isLink);
        EXPECT_EQ (after.isFolder, before.isFolder);
        ASSERT_TRUE (root.deleteRecursively());
    }
}

TEST (RenameWithoutReplacing, MovesALinkAsTheLink)
{
    juce::TemporaryFile scratch;
    const auto root = scratch.getFile();
    const auto outside = root.getChildFile ("outside");
    // This creates root too, as the missing parent.
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (outside.getChildFile ("keep.txt").replaceWithText ("kept"));
    const auto link = root.getChildFile ("link");
    ASSERT_TRUE (outside.createSymbolicLink (link, false));

    const auto moved = root.getChildFile ("moved");
    EXPECT_EQ (renameWithoutReplacing (link, moved), RenameResult::moved);
    EXPECT_FALSE (inspectFileEntry (link).exists);
    EXPECT_TRUE (inspectFileEntry (moved).isLink);
    EXPECT_EQ (moved.getLinkedTarget(), outside);
    // The linked folder keeps its content, so the move touched the link alone.
    EXPECT_EQ (outside.getChildFile ("keep.txt").loadFileAsString(), "kept");

    // A missing source is reported as failed, so a caller can tell it from a taken name.
    EXPECT_EQ (renameWithoutReplacing (root.getChildFile ("absent"), root.getChildFile ("x")),
               RenameResult::failed);
    root.deleteRecursively();
}
} // namespace
} // namespace corvane::platform
