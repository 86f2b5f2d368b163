// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Filter saved itself.

#include "effects/filter/FilterProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<filter::Processor> (folder, { "cutoff", "resonance", "type", "modulation" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::filter::Processor> (data, size);
}
