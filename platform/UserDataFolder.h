#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace corvane::platform
{
/** The suite's per-user data folder: the user application-data folder / "Corvane"
    (~/.config/Corvane here). Settings, autosaves, recorded takes and the plug-in lists live there;
    the application and every plug-in agree on it. Any thread. */
juce::File userDataFolder();

/** Options for a settings file named applicationName + ".settings" in userDataFolder(), saved
    after saveDelayMs. JUCE 7 on Linux would otherwise put such files in ~/<folderName>, so callers
    open them through settingsFile(), which always names the path explicitly. */
juce::PropertiesFile::Options settingsFileOptions (const juce::String& applicationName, int saveDelayMs);

/** The appearance settings file that the application and every plug-in share (theme,
    layout values, tooltips): "Corvane-Appearance.settings", saved after a second. */
juce::PropertiesFile::Options appearanceFileOptions();

/** The explicit path of the settings file those options describe. */
juce::File settingsFilePath (const juce::PropertiesFile::Options& options);

/** A properties file opened at settingsFilePath (options), once checkedSettingsFile has passed it. */
std::unique_ptr<juce::PropertiesFile> openSettingsFile (const juce::PropertiesFile::Options& options);

/** Opens the file afresh, sets one key and saves at once; true when the file was written or
    already held the value. Re-reading first keeps what other processes stored under other keys
    since this one last looked. */
bool writeSettingsValue (const juce::PropertiesFile::Options& options, const juce::String& key,
                         const juce::var& value);
} // namespace corvane::platform
