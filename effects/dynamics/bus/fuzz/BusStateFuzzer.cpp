// Plug-in state restore of Corvane Bus, as a host hands back a saved state, from states the
// product saved itself.

#include "effects/dynamics/bus/BusProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<bus::Processor> (folder, { "threshold", "glue", "style", "bypass" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::bus::Processor> (data, size);
}
