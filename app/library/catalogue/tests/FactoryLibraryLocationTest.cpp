/*
 * Checks which folder is chosen as the factory library when several candidates exist. A scratch
 * tree starts with no WAV files, and they are then added from the lowest-ranked candidate to the
 * highest, so each new file must change the answer: shared folder, folder beside the program, user
 * folder. The fixed folder is tried last, alone. A second test checks the path of the user folder.
 */
#include "app/library/catalogue/FactoryLibraryLocation.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
TEST (FactoryLibraryLocation, FirstCandidateHoldingAWavWins)
{
    juce::TemporaryFile scratch;
    const auto root = scratch.getFile();
    const auto user = root.getChildFile ("user/factory-library");
    const auto program = root.getChildFile ("install/bin");
    const auto executable = program.getChildFile ("Corvane");
    const auto beside = program.getChildFile ("factory-library");
    const auto shared = root.getChildFile ("install/share/corvane/factory-library");
    const auto fixed = root.getChildFile ("fixed");
    ASSERT_TRUE (program.createDirectory());
    ASSERT_TRUE (executable.create());

    EXPECT_EQ (locateFactoryLibrary (user, executable, fixed), juce::File());

    // Folders without any WAV below them do not count.
    ASSERT_TRUE (user.getChildFile ("corvane.factory.kit.acoustic/readme.txt").create());
    // This WAV sits two levels down, so the search has to descend; the readme in the user folder
    // must not stop it from moving on to this candidate.
    ASSERT_TRUE (shared.getChildFile ("pack/samples/a.wav").create());
    EXPECT_EQ (locateFactoryLibrary (user, executable, fixed), shared);

    ASSERT_TRUE (beside.getChildFile ("deep/er/b.wav").create());
    EXPECT_EQ (locateFactoryLibrary (user, executable, fixed), beside);
    EXPECT_EQ (locateFactoryLibrary (user, program, fixed), beside); // a folder is its own program folder

    ASSERT_TRUE (user.getChildFile ("corvane.factory.kit.acoustic/samples/Kick v1.wav").create());
    EXPECT_EQ (locateFactoryLibrary (user, executable, fixed), user);

    // Removes the higher-ranked candidates together, the executable included, so that only the
    // fixed folder can answer. Creating x.wav below also recreates its missing parent folders.
    root.deleteRecursively();
    ASSERT_TRUE (fixed.getChildFile ("x.wav").create());
    EXPECT_EQ (locateFactoryLibrary (user, executable, fixed), fixed);
    root.deleteRecursively();
}

TEST (FactoryLibraryLocation, UserFolderLivesInTheApplicationData)
{
    const auto folder = factoryLibraryFolder();
    EXPECT_EQ (folder.getFileName(), "factory-library");
    EXPECT_EQ (folder.getParentDirectory().getFileName(), "Corvane");
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}
} // namespace
} // namespace mirelo
