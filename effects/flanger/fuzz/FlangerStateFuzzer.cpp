// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Flanger saved itself.

#include "effects/flanger/FlangerParameters.h"
#include "effects/flanger/FlangerProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<flanger::Processor> (
        folder, { flanger::ids::depth, flanger::ids::variant, flanger::ids::sync, flanger::ids::stages });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::flanger::Processor> (data, size);
}
