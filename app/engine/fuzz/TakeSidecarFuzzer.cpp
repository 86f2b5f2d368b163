// The take recovery sidecar on arbitrary file contents, beside a real take, from sidecars the
// recorder wrote.

#include "app/engine/recording/TakeSidecars.h"
#include "app/project/wav/tests/WavFixtures.h"
#include "testing/FuzzSupport.h"

#include <cstdlib>

namespace
{
juce::File takeWav()
{
    // The static's initialiser runs once per process: the first call writes the wav, or exits with
    // status 1, and later calls only return the same path.
    static const auto wav = []
    {
        const auto file = corvane::testing::scratchFile ("take.wav");
        if (!mirelo::testing::writeWav (file, { 2, 24, 48000.0, 480 }))
            std::exit (1);
        return file;
    }();
    return wav;
}
} // namespace

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    mirelo::AudioTake take;
    take.file = takeWav();
    // Rate, channels and frames repeat what takeWav passed to writeWav (48000.0, 2 and 480), so
    // the sidecar describes the take that lies beside it.
    take.sampleRate = 48000.0;
    take.channels = 2;
    take.frames = 480;
    take.transportStartSample = 96000;
    take.inputLatencySamples = 32;
    take.outputLatencySamples = 64;
    juce::String error;
    const auto sidecar = mirelo::takeSidecarPath (take.file);
    for (const bool aborted : { false, true })
    {
        take.aborted = aborted;
        if (!mirelo::writeTakeSidecar (take, error))
            std::exit (1);
        // Both passes write to the same sidecar path, so each result is copied out before the next
        // pass replaces it.
        writeFuzzSeedFrom (folder, aborted ? "aborted.json" : "complete.json", sidecar);
    }
    writeFuzzInputSeeds (folder, "take-sidecar-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto sidecar = mirelo::takeSidecarPath (takeWav());
    // Only the sidecar changes between inputs; the wav beside it is reused.
    sidecar.replaceWithData (data, size);
    juce::String error;
    mirelo::readTakeSidecar (sidecar, error);
    return 0;
}
