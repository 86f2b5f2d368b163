/*
 * Finds the folder with the factory library by trying a fixed list of places, in order, and taking
 * the first that really contains a WAV file.
 */
#include "plugin/settings/SettingsPage.h"

#include "platform/UserDataFolder.h"

namespace corvane::plugin
{
namespace
{
// Searches subfolders too and stops at the first match, so a large library is not walked to its
// end.
bool holdsWav (const juce::File& folder)
{
    if (!folder.isDirectory())
        return false;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.wav", juce::File::findFiles))
        if (entry.getFile().existsAsFile())
            return true;
    return false;
}
} // namespace

juce::File factoryLibraryFolder()
{
    const auto pluginFile = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto pluginFolder = pluginFile.isDirectory() ? pluginFile : pluginFile.getParentDirectory();
    // The order is the priority, so a copy in the user data folder wins. For a binary in
    // /opt/x/bin the others are /opt/x/bin/factory-library, /opt/x/Resources/factory-library and
    // /opt/x/share/corvane/factory-library.
    const juce::File candidates[] = {
        platform::userDataFolder().getChildFile ("factory-library"),
        pluginFolder.getChildFile ("factory-library"),
        pluginFolder.getParentDirectory().getChildFile ("Resources").getChildFile ("factory-library"),
        pluginFolder.getParentDirectory().getChildFile ("share").getChildFile ("corvane").getChildFile (
            "factory-library"),
    };
    for (const auto& folder : candidates)
        if (holdsWav (folder))
            return folder;
    // An empty `File` tells the caller that no candidate held a WAV.
    return {};
}
} // namespace corvane::plugin
