// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Utility saved itself.

#include "effects/utility/UtilityParameters.h"
#include "effects/utility/UtilityProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<utility::Processor> (
        folder, { utility::ids::gain, utility::ids::delay, utility::ids::listen, utility::ids::limiter });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::utility::Processor> (data, size);
}
