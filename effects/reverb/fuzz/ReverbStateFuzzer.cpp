// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Reverb saved itself.

#include "effects/reverb/ReverbParameters.h"
#include "effects/reverb/ReverbProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<reverb::Processor> (
        folder, { reverb::ids::decay, reverb::ids::earlyRoom, reverb::ids::freeze });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::reverb::Processor> (data, size);
}
