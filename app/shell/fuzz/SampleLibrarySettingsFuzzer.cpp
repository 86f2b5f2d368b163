// The sample library's settings on arbitrary contents, read as the sample library panel reads them
// and saved with one value changed. Saving re-reads every value, so a file that loads safely must
// save safely too.

#include "app/shell/library/SampleLibraryPanel.h"
#include "platform/UserDataFolder.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    const auto options = mirelo::sampleLibrarySettingsOptions();
    const auto file = platform::settingsFilePath (options);
    file.deleteFile();
    {
        auto settings = platform::openSettingsFile (options);
        settings->setValue ("sampleLibraryRootsConfigured", true);
        settings->setValue ("sampleLibraryRoots", "/home/me/Samples\n/media/Drums \"Live\"");
        settings->setValue ("sampleLibraryCollapsed", false);
        settings->setValue ("sampleLibraryWidth", 320);
        settings->setValue ("factoryLibraryOffered", true);
    }
    writeFuzzSeedFrom (folder, "sample-library.settings", file);
    writeFuzzInputSeeds (folder, "settings-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto options = mirelo::sampleLibrarySettingsOptions();
    const auto file = corvane::platform::settingsFilePath (options);
    corvane::testing::replaceSettingsFile (file, data, size);
    {
        const auto settings = corvane::platform::openSettingsFile (options);
        settings->containsKey ("sampleLibraryRoots");
        settings->getBoolValue ("sampleLibraryRootsConfigured", false);
        juce::StringArray::fromLines (settings->getValue ("sampleLibraryRoots"));
        settings->getBoolValue ("sampleLibraryCollapsed", false);
        settings->getIntValue ("sampleLibraryWidth", 0);
        settings->setValue ("sampleLibraryWidth", 321);
        settings->saveIfNeeded();
    }
    return 0;
}
