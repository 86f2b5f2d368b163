/*
 * Checks where settings files are placed and that written values reach the disk, using real files
 * in the user's data folder. The same options object gives the path through settingsFilePath and
 * opens the file through openSettingsFile, so both must agree.
 */
#include "platform/UserDataFolder.h"

#include <gtest/gtest.h>

namespace corvane::platform
{
namespace
{
TEST (UserDataFolder, SettingsFilesLiveInTheCorvaneFolderOfTheUserData)
{
    const auto options = settingsFileOptions ("Corvane-Audio", 1000);
    const auto path = settingsFilePath (options);
    EXPECT_EQ (path.getFileName(), "Corvane-Audio.settings");
    EXPECT_EQ (path.getParentDirectory(), userDataFolder());
    EXPECT_EQ (userDataFolder().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));

    auto file = openSettingsFile (options);
    file->setValue ("k", 5);
    // Saves at once instead of waiting for the delayed save, so the file must exist on the next
    // line.
    ASSERT_TRUE (file->saveIfNeeded());
    EXPECT_TRUE (path.existsAsFile());
    EXPECT_EQ (file->getFile(), path);
}
TEST (UserDataFolder, OneKeyWritesKeepTheOtherKeys)
{
    const auto options = appearanceFileOptions();
    EXPECT_EQ (settingsFilePath (options), userDataFolder().getChildFile ("Corvane-Appearance.settings"));
    EXPECT_EQ (options.millisecondsBeforeSaving, 1000);

    ASSERT_TRUE (writeSettingsValue (options, "theme", "dorvik"));
    ASSERT_TRUE (writeSettingsValue (options, "tooltips", "off"));

    // Opening the file anew reads what is on disk, so a "theme" that is still there shows that the
    // second write kept the first key.
    auto fresh = openSettingsFile (options);
    EXPECT_EQ (fresh->getValue ("theme"), "dorvik");
    EXPECT_EQ (fresh->getValue ("tooltips"), "off");
    settingsFilePath (options).deleteFile();
}
} // namespace
} // namespace corvane::platform
