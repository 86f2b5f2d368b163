// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Gain saved itself.

#include "effects/gain/GainParameters.h"
#include "effects/gain/GainProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<GainProcessor> (folder, { gain::ids::gain, gain::ids::width });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<GainProcessor> (data, size);
}
