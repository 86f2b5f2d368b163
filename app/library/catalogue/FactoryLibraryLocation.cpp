/*
 * Picks the factory library folder by checking a fixed list of places on disk.
 * defaultFactoryLibraryPath gathers the running program's own paths and hands them to
 * locateFactoryLibrary, which takes its places as arguments and so works with other folders too.
 */
#include "app/library/catalogue/FactoryLibraryLocation.h"
#include "platform/UserDataFolder.h"

namespace mirelo
{
juce::File factoryLibraryFolder()
{
    return corvane::platform::userDataFolder().getChildFile ("factory-library");
}

juce::File locateFactoryLibrary (const juce::File& userFolder, const juce::File& executable,
                                 const juce::File& buildTimeFolder)
{
    // Takes the program file or its folder: with "bin" an existing folder, both "bin/tool" and
    // "bin" give "bin".
    const auto programFolder = executable.isDirectory() ? executable : executable.getParentDirectory();

    juce::Array<juce::File> candidates {
        userFolder, programFolder.getChildFile ("factory-library"),
        programFolder.getSiblingFile ("Resources").getChildFile ("factory-library"),
        programFolder.getSiblingFile ("share").getChildFile ("corvane").getChildFile ("factory-library")
    };
    if (buildTimeFolder != juce::File())
        candidates.add (buildTimeFolder);

    for (auto& candidate : candidates)
    {
        if (!candidate.isDirectory())
            continue;
        // An iterator that found nothing equals a default-made one. The search stops at the first
        // WAV, and an empty folder in an earlier place does not hide a filled one later.
        juce::RangedDirectoryIterator wavs (candidate, true, "*.wav", juce::File::findFiles);
        if (wavs != juce::RangedDirectoryIterator())
            return candidate;
    }
    return {};
}

juce::File defaultFactoryLibraryPath()
{
#ifdef CORVANE_FACTORY_LIBRARY_DIR
    const juce::File buildTimeFolder (CORVANE_FACTORY_LIBRARY_DIR);
#else
    const juce::File buildTimeFolder;
#endif
    return locateFactoryLibrary (factoryLibraryFolder(),
                                 juce::File::getSpecialLocation (juce::File::currentExecutableFile),
                                 buildTimeFolder);
}
} // namespace mirelo
