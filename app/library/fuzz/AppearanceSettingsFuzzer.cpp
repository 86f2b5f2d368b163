// The appearance settings that the application and the plug-in editors share, on arbitrary
// contents, from files they saved; read, then saved with one value changed, as a theme change
// saves them. Saving re-reads every value, so a file that loads safely must save safely too.

#include "app/library/settings/AppearanceSettings.h"
#include "platform/UserDataFolder.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    const auto file = platform::settingsFilePath (mirelo::appearanceSettingsOptions());
    file.deleteFile();
    mirelo::writeIntSetting ("mixerWidth", 640);
    mirelo::writeKeyValueMap ("arrangeLaneHeights", { { "track-1", 80 }, { "track \"2\"", 120 } },
                              { "track-1", "track \"2\"" });
    writeFuzzSeedFrom (folder, "appearance.settings", file);
    writeFuzzInputSeeds (folder, "settings-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = corvane::platform::settingsFilePath (mirelo::appearanceSettingsOptions());
    corvane::testing::replaceSettingsFile (file, data, size);
    mirelo::loadAppearance();
    mirelo::readIntSetting ("mixerWidth", 0);
    mirelo::readKeyValueMap ("arrangeLaneHeights");
    mirelo::writeIntSetting ("mixerWidth", 641);
    return 0;
}
