/*
 * Finds the installed notation program and starts it on a saved project. The search has separate
 * stages: notationEnvironment() gathers places from the system, notationCandidates() turns them
 * into an ordered list of paths without touching the disk, and findNotationExecutable() takes the
 * first that exists. The registry reader and the platform flag are parameters, so either
 * platform's search can be run on any system. openInNotation() joins the stages and reports
 * failures as text.
 */
#include "app/shell/library/NotationLauncher.h"

#include "platform/RegistryValue.h"

#if !JUCE_WINDOWS
#include <unistd.h>
#endif

namespace mirelo
{
namespace
{
const char* const windowsExecutable = "corvane-notation.exe";
const char* const executable = "corvane-notation";
const char* const programFolder = "Corvane Notation";

bool canExecute (const juce::File& file)
{
#if JUCE_WINDOWS
    return file.existsAsFile();
#else
    return access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
#endif
}
} // namespace

NotationEnvironment notationEnvironment()
{
    auto environment = notationEnvironment (corvane::platform::readRegistryValue);
    if (!notationUsesRegistry)
    {
        environment.home = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
        // JUCE also counts paths starting with "~" as absolute outside Windows, hence the second
        // test. From "/usr/bin:.:~/bin" only "/usr/bin" is kept.
        for (const auto& folder :
             juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
            if (juce::File::isAbsolutePath (folder) && folder.startsWithChar ('/'))
                environment.searchDirs.add (folder);
    }
    return environment;
}

NotationEnvironment notationEnvironment (const RegistryReader& registry)
{
    NotationEnvironment environment;
    // The per-user value is read first and wins if its folder holds the program. Otherwise a
    // usable machine-wide value replaces it, while an empty or relative one leaves it in place, so
    // installDir may name a folder without the program.
    for (const auto* key : { "HKEY_CURRENT_USER\\Software\\Corvane Notation\\InstallDir",
                             "HKEY_LOCAL_MACHINE\\Software\\Corvane Notation\\InstallDir" })
    {
        const auto folder = registry (key);
        if (folder.isEmpty() || !juce::File::isAbsolutePath (folder))
            continue;
        environment.installDir = juce::File (folder);
        if (environment.installDir.getChildFile (windowsExecutable).existsAsFile())
            break;
    }
    environment.programFiles = juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);
    // The application-data folder on Windows is AppData\Roaming, so its sibling leads to
    // AppData\Local\Programs.
    environment.localPrograms = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                    .getSiblingFile ("Local")
                                    .getChildFile ("Programs");
    return environment;
}

juce::Array<juce::File> notationCandidates (const NotationEnvironment& environment, bool registryPlatform)
{
    juce::Array<juce::File> candidates;
    if (registryPlatform)
    {
        // An empty file stands for a place that was not found and must not contribute a candidate.
        if (environment.installDir != juce::File())
            candidates.add (environment.installDir.getChildFile (windowsExecutable));
        for (const auto& folder : { environment.programFiles, environment.localPrograms })
            if (folder != juce::File())
                candidates.add (folder.getChildFile (programFolder).getChildFile (windowsExecutable));
        return candidates;
    }

    // Checked again because the environment may be supplied by a caller instead of being read from
    // PATH.
    for (const auto& folder : environment.searchDirs)
        if (folder.isNotEmpty() && juce::File::isAbsolutePath (folder))
            candidates.add (juce::File (folder).getChildFile (executable));
    candidates.add (juce::File ("/opt/corvane-notation").getChildFile (executable));
    if (environment.home != juce::File())
        candidates.add (environment.home.getChildFile (".local/bin").getChildFile (executable));
    return candidates;
}

// Tests existence only; the right to execute is checked later, in openInNotation().
juce::File findNotationExecutable (const NotationEnvironment& environment, bool registryPlatform)
{
    for (const auto& candidate : notationCandidates (environment, registryPlatform))
        if (candidate.existsAsFile())
            return candidate;
    return {};
}

bool openInNotation (const juce::File& projectFile, juce::String& error)
{
    if (!projectFile.existsAsFile())
    {
        error = "The project has not been saved.";
        return false;
    }

    const auto program = findNotationExecutable (notationEnvironment(), notationUsesRegistry);
    if (program == juce::File())
    {
        error = "Corvane Notation is not installed.";
        return false;
    }

    // An argument list, never a command line: the path reaches the program as it is.
    juce::ChildProcess process;
    // Outside Windows the program is launched in a forked child, so start() can report success
    // even when the file cannot be executed; canExecute() catches that beforehand. The 0 asks for
    // no output capture, as nobody would read it.
    if (!canExecute (program) ||
        !process.start (juce::StringArray { program.getFullPathName(), projectFile.getFullPathName() }, 0))
    {
        error = "Corvane Notation did not start.";
        return false;
    }
    // Clears any message left in the caller's string by an earlier attempt.
    error = {};
    return true;
}
} // namespace mirelo
