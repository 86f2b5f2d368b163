#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** The user's own copy of the factory library: application data / "Corvane" / "factory-library". */
juce::File factoryLibraryFolder();

/** Where the factory library is looked for, in this order: the user's copy, beside the program,
    the program's "Resources" and "share/corvane" neighbours, and a folder fixed at build time.
    The first candidate that is a folder with at least one WAV file anywhere below it wins; the
    empty file when none does. */
juce::File locateFactoryLibrary (const juce::File& userFolder, const juce::File& executable,
                                 const juce::File& buildTimeFolder);

/** The installed factory library as located for the running program, or the empty file. */
juce::File defaultFactoryLibraryPath();
} // namespace mirelo
