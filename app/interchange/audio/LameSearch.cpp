/*
 * Finds the LAME program and stores the user's choice of it. locateLame() gathers the executable's
 * place, the saved override, PATH and the platform's usual folders into a LameSearch, and
 * resolveLameExecutable() tries them in that order. Keeping the gathering apart lets the order be
 * run on any made-up search. The override is reopened from the settings file on each call, so a
 * stored change counts at the next lookup.
 */
#include "app/interchange/audio/LameEncoder.h"

#include "platform/UserDataFolder.h"

namespace mirelo
{
namespace
{
constexpr const char* overrideKey = "lameExecutable";

/** Splits at the separator outside double quotes, trims and unquotes each entry. */
juce::StringArray pathEntries (const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray entries;
    juce::String entry;
    bool quoted = false;
    for (auto c : text)
    {
        // The quote toggles the state and also stays in the entry; unquoted() removes it below.
        // With ';' as separator, "C:\a;b";C:\c gives C:\a;b and C:\c.
        if (c == '"')
            quoted = !quoted;
        if (c == separator && !quoted)
        {
            entries.add (entry);
            entry.clear();
        }
        else
        {
            entry += juce::String::charToString (c);
        }
    }
    entries.add (entry);
    for (auto& e : entries)
        e = e.trim().unquoted().trim();
    // Doubled or trailing separators leave empty entries, which would otherwise count as folders.
    entries.removeEmptyStrings();
    return entries;
}

// Gives an empty File for a missing program, so callers can test and keep the result in one if
// statement.
juce::File existing (const juce::File& candidate)
{
    return candidate.existsAsFile() ? candidate : juce::File();
}
} // namespace

void LameSearch::addCommonFolder (const juce::File& folder)
{
    // Keeps the first position of a repeated folder, so the search order holds.
    if (folder.getFullPathName().isNotEmpty() && !commonFolders.contains (folder))
        commonFolders.add (folder);
}

juce::String LameLocation::describeSource() const
{
    switch (source)
    {
        case 1:
            return "Bundled";
        case 2:
            return "Settings override";
        case 3:
            return "PATH";
        case 4:
            return "Common install folder";
        default:
            return "Unavailable";
    }
}

LameLocation resolveLameExecutable (const LameSearch& search)
{
    const auto found = [] (const juce::File& file, int source) { return LameLocation { file, source, {} }; };

    if (search.applicationFile != juce::File())
        if (auto file = existing (search.applicationFile.getSiblingFile (search.programName));
            file != juce::File())
            return found (file, 1);
    // An override whose file has gone is passed over without a message, and the search goes on to
    // PATH.
    if (search.overrideFile != juce::File() && search.overrideFile.existsAsFile())
        return found (search.overrideFile, 2);
    for (const auto& entry : pathEntries (search.pathText, search.pathSeparator))
        if (juce::File::isAbsolutePath (entry))
            if (auto file = existing (juce::File (entry).getChildFile (search.programName));
                file != juce::File())
                return found (file, 3);
    for (const auto& folder : search.commonFolders)
        if (auto file = existing (folder.getChildFile (search.programName)); file != juce::File())
            return found (file, 4);
    return { {},
             0,
             "LAME was not found. Install the bundled encoder or locate lame.exe in Settings > Export." };
}

LameLocation locateLame()
{
    LameSearch search;
    search.applicationFile = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    search.overrideFile = readLameOverride();
    search.pathText = juce::SystemStats::getEnvironmentVariable ("PATH", {});
#if JUCE_WINDOWS
    search.programName = "lame.exe";
    search.pathSeparator = ';';
    // The second argument is the fallback for when the variable is not set.
    const auto programFiles = juce::SystemStats::getEnvironmentVariable ("ProgramFiles", "C:\\Program Files");
    const auto programFilesX86 =
        juce::SystemStats::getEnvironmentVariable ("ProgramFiles(x86)", "C:\\Program Files (x86)");
    // In a 32-bit process on 64-bit Windows both variables name the same folder; addCommonFolder()
    // then drops the repeats.
    for (const auto& root : { programFiles, programFilesX86 })
    {
        search.addCommonFolder (juce::File (root + "\\LAME"));
        search.addCommonFolder (juce::File (root + "\\LAME for Audacity"));
    }
    search.addCommonFolder (juce::File ("C:\\ProgramData\\chocolatey\\bin"));
#else
    search.addCommonFolder (juce::File ("/usr/local/bin"));
    search.addCommonFolder (juce::File ("/usr/bin"));
#endif
    return resolveLameExecutable (search);
}

// Shared by the reader and the writer below, so both open the same file.
juce::PropertiesFile::Options exportSettingsOptions()
{
    return corvane::platform::settingsFileOptions ("Corvane-Export", 0);
}

juce::File readLameOverride()
{
    const auto path =
        corvane::platform::openSettingsFile (exportSettingsOptions())->getValue (overrideKey).trim();
    // A blank or relative value counts as no override, since juce::File expects an absolute path.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

bool writeLameOverride (const juce::File& executable)
{
    auto file = corvane::platform::openSettingsFile (exportSettingsOptions());
    // Removing the key, rather than storing an empty path, puts the file back to having no
    // override.
    if (executable == juce::File())
        file->removeValue (overrideKey);
    else
        file->setValue (overrideKey, executable.getFullPathName());
    // Saves now instead of waiting for a later flush, so the caller learns whether the disk write
    // worked.
    return file->save();
}
} // namespace mirelo
