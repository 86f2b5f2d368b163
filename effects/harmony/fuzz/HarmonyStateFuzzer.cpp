// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Harmony saved itself.

#include "effects/harmony/HarmonyParameters.h"
#include "effects/harmony/HarmonyProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<harmony::Processor> (folder, { harmony::ids::mode, harmony::ids::interval[1],
                                                         harmony::ids::enabled, harmony::ids::space });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::harmony::Processor> (data, size);
}
