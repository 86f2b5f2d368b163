// The take placement sidecar on arbitrary file contents, from sidecars the recorder wrote.

#include "app/engine/recording/TakeSidecars.h"
#include "testing/FuzzSupport.h"

#include <cstdlib>

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    mirelo::AudioTakePlacementContext context;
    context.wavFile = scratchFile ("take.wav");
    context.projectPath = "/projects/Song.krv";
    // The quotes in the name must be escaped in JSON, which puts an escape sequence into the seed.
    context.projectName = "Song \"One\"";
    context.targetMixerId = "mix-1";
    context.targetTrackName = "Vocals";
    context.tempoMap = { { 0, 120.0 }, { 3840, 90.5 } };
    context.documentGeneration = 12;
    juce::String error;
    // A failed write ends the process, so seeding never goes on to copy a sidecar that was not
    // written.
    if (!mirelo::writeTakePlacement (context, error))
        std::exit (1);
    writeFuzzSeedFrom (folder, "placement.json", mirelo::placementSidecarPath (context.wavFile));
    writeFuzzInputSeeds (folder, "take-placement-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto sidecar = mirelo::placementSidecarPath (corvane::testing::scratchFile ("take.wav"));
    // Each input replaces the whole sidecar, so nothing of the previous one remains; the result
    // and the error text are then both dropped.
    sidecar.replaceWithData (data, size);
    juce::String error;
    mirelo::readTakePlacement (sidecar, error);
    return 0;
}
