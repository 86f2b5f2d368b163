/*
 * Derives the path of a per-user settings file from its options and opens, checks or updates that
 * file. The options carry name and suffix, settingsFilePath turns them into a path, and
 * openSettingsFile sends that path through checkedSettingsFile before JUCE opens it.
 * writeSettingsValue repeats the whole chain on each call, so it relies on no PropertiesFile kept
 * from earlier.
 */
#include "platform/UserDataFolder.h"

#include "platform/SettingsFileCheck.h"

namespace corvane::platform
{
juce::File userDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Corvane");
}

juce::PropertiesFile::Options settingsFileOptions (const juce::String& applicationName, int saveDelayMs)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = "settings";
    // settingsFilePath does not read this field; it takes the folder from userDataFolder.
    options.folderName = "Corvane";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = saveDelayMs;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

juce::PropertiesFile::Options appearanceFileOptions()
{
    return settingsFileOptions ("Corvane-Appearance", 1000);
}

juce::File settingsFilePath (const juce::PropertiesFile::Options& options)
{
    // The suffix may come with or without its dot: "settings" and ".settings" both give
    // "Corvane-Appearance.settings". An empty suffix adds no dot either.
    auto suffix = options.filenameSuffix.trim();
    if (suffix.isNotEmpty() && !suffix.startsWithChar ('.'))
        suffix = "." + suffix;
    return userDataFolder().getChildFile (options.applicationName + suffix);
}

std::unique_ptr<juce::PropertiesFile> openSettingsFile (const juce::PropertiesFile::Options& options)
{
    return std::make_unique<juce::PropertiesFile> (checkedSettingsFile (settingsFilePath (options)), options);
}

bool writeSettingsValue (const juce::PropertiesFile::Options& options, const juce::String& key,
                         const juce::var& value)
{
    auto file = openSettingsFile (options);
    file->setValue (key, value);
    return file->saveIfNeeded();
}
} // namespace corvane::platform
