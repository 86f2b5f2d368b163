// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Meter saved itself.

#include "effects/meter/MeterParameters.h"
#include "effects/meter/MeterProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<meter::Processor> (folder, { meter::ids::target, meter::ids::historyLength });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::meter::Processor> (data, size);
}
