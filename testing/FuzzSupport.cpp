// What every fuzz harness shares: private user folders, JUCE started as in the tests, and the
// seed mode (CORVANE_FUZZ_SEEDS=folder writes the seeds and exits instead of fuzzing).

#include "testing/FuzzSupport.h"

#include "testing/FuzzInputs.h"
#include "testing/UserFolderSandbox.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>

namespace corvane::testing
{
void writeFuzzSeed (const juce::File& folder, const juce::String& name, const void* data, std::size_t size)
{
    // A seed of the same name is replaced. The first write that fails ends the whole seed run with
    // status 1, so a partial set is not taken for a full one.
    if (!folder.getChildFile (name).replaceWithData (data, size))
    {
        std::fprintf (stderr, "cannot write seed %s\n", name.toRawUTF8());
        std::exit (1);
    }
}

void writeFuzzSeed (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    writeFuzzSeed (folder, name, bytes.getData(), bytes.getSize());
}

void writeFuzzSeedFrom (const juce::File& folder, const juce::String& name, const juce::File& written)
{
    juce::MemoryBlock bytes;
    if (!written.loadFileAsData (bytes))
    {
        std::fprintf (stderr, "cannot read the written seed %s\n", written.getFullPathName().toRawUTF8());
        std::exit (1);
    }
    writeFuzzSeed (folder, name, bytes);
}

void replaceSettingsFile (const juce::File& file, const std::uint8_t* data, std::size_t size)
{
    // The suffix goes after the full file name: for "a.xml" the copy removed is "a.xml.bad".
    // Having no such copy is fine.
    file.getSiblingFile (file.getFileName() + ".bad").deleteFile();
    file.replaceWithData (data, size);
}

void writeFuzzInputSeeds (const juce::File& folder, const juce::String& prefix)
{
    for (const auto& input : fuzzInputs (prefix))
    {
        juce::MemoryBlock bytes;
        input.loadFileAsData (bytes);
        // The seed keeps the input's own file name, so the prefix stays visible in the seed
        // folder.
        writeFuzzSeed (folder, input.getFileName(), bytes);
    }
}

juce::File scratchFile (const juce::String& name)
{
    // Only names the path; nothing is created or cleared, so content from an earlier input is
    // still there.
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
}

juce::File scratchFileWith (const juce::String& name, const std::uint8_t* data, std::size_t size)
{
    const auto file = scratchFile (name);
    file.replaceWithData (data, size);
    return file;
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Constructed before JUCE starts, so that whatever start-up looks up already falls in the
    // private folders.
    static corvane::testing::UserFolderSandbox sandbox;
    // Never shut down: JUCE's own statics are gone by the time an exit handler would run.
    static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (initialiser);

    if (const char* seeds = std::getenv ("CORVANE_FUZZ_SEEDS"))
    {
        const juce::File folder (seeds);
        // Also succeeds for a folder that exists, so seeds can be written again into the same one.
        if (!folder.createDirectory())
        {
            std::fprintf (stderr, "cannot make the seed folder %s\n", seeds);
            std::exit (1);
        }
        corvane::testing::writeFuzzSeeds (folder);
        // Leaves before libFuzzer runs a single input; returning 0 below lets the fuzzing begin.
        std::exit (0);
    }
    return 0;
}
