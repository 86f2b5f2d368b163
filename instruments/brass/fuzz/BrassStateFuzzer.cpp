// Plug-in state restore through the melodic base, as a host hands back a saved state, from states
// qBrass saved itself: its parameters, "presetName" and "packPath".

#include "instruments/brass/BrassProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<brass::Processor> (folder, { "articulation", "layer2", "fxreverbtype", "hall" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::brass::Processor> (data, size);
}
