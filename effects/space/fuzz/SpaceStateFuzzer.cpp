// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Space saved itself.

#include "effects/space/SpaceParameters.h"
#include "effects/space/SpaceProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<space::Processor> (
        folder, { space::ids::size, space::ids::algorithm, space::ids::lowCut, space::ids::listenerY });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::space::Processor> (data, size);
}
