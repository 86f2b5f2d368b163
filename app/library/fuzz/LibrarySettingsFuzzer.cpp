// The library settings file on arbitrary contents, from files it saved.

#include "app/library/settings/LibrarySettings.h"
#include "platform/UserDataFolder.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    const auto file = platform::settingsFilePath (mirelo::librarySettingsOptions());
    file.deleteFile();
    {
        // The inner scope ends the settings object before its file is copied as a seed, so nothing
        // is still pending in memory.
        mirelo::LibrarySettings settings (mirelo::librarySettingsOptions());
        settings.toggleFavourite ("pack:/library/Grand");
        // The quotes make the seed hold characters that XML must escape.
        settings.toggleFavourite ("sample:/library/Grand/C4 \"soft\".wav");
        settings.addRecent ("plugin:VST3-Gain-1234");
    }
    writeFuzzSeedFrom (folder, "library.settings", file);
    writeFuzzInputSeeds (folder, "settings-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = corvane::platform::settingsFilePath (mirelo::librarySettingsOptions());
    corvane::testing::replaceSettingsFile (file, data, size);
    {
        mirelo::LibrarySettings settings (mirelo::librarySettingsOptions());
        // Re-reads the file, as another instance's change makes it do.
        file.replaceWithData (data, size);
        // The id must not be empty, since addRecent returns before it reads the file in that case.
        // With this id it parses the bytes just put back, rebuilds both lists and saves over them.
        settings.addRecent ("pack:/library/Grand");
    }
    return 0;
}
