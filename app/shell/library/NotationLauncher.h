#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace mirelo
{
/** Where the notation program is looked for. */
struct NotationEnvironment
{
    juce::File installDir;        ///< from the registry; empty when not found
    juce::File programFiles;      ///< the all-users program folder
    juce::File localPrograms;     ///< the per-user program folder
    juce::File home;              ///< the user's home folder; empty where there is a registry
    juce::StringArray searchDirs; ///< folders to search in order; empty where there is a registry
};

/** Reads one registry value ("HKEY_...\\key\\value name"); empty when absent. */
using RegistryReader = std::function<juce::String (const juce::String&)>;

/** True where the program is found through the registry and program folders. */
#if JUCE_WINDOWS
constexpr bool notationUsesRegistry = true;
#else
constexpr bool notationUsesRegistry = false;
#endif

/** The running system's places: the registry and program folders, and here the absolute
    entries of PATH and HOME. */
NotationEnvironment notationEnvironment();

/** The same with the registry read through registry. */
NotationEnvironment notationEnvironment (const RegistryReader& registry);

/** The files that may be the notation program, in search order. */
juce::Array<juce::File> notationCandidates (const NotationEnvironment& environment, bool registryPlatform);

/** The first candidate that exists as a file, or the empty file. */
juce::File findNotationExecutable (const NotationEnvironment& environment, bool registryPlatform);

/** Starts the notation program with the saved project file as its one argument, as a process of
    its own (no shell) that is neither waited for nor watched. Saves nothing. On failure false
    with a sentence in error. Message thread. */
bool openInNotation (const juce::File& projectFile, juce::String& error);
} // namespace mirelo
