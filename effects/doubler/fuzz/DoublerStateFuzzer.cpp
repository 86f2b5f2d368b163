// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Doubler saved itself.

#include "effects/doubler/DoublerParameters.h"
#include "effects/doubler/DoublerProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<doubler::Processor> (
        folder, { doubler::ids::voices, doubler::ids::width, doubler::ids::lowCut, "voice3Pan" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::doubler::Processor> (data, size);
}
