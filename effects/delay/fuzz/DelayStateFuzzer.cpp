// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Delay saved itself.

#include "effects/delay/DelayParameters.h"
#include "effects/delay/DelayProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<delay::Processor> (
        folder, { delay::ids::time, delay::ids::tapCount, delay::ids::pattern, delay::ids::character });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::delay::Processor> (data, size);
}
