// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Shimmer saved itself.

#include "effects/shimmer/ShimmerParameters.h"
#include "effects/shimmer/ShimmerProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<shimmer::Processor> (folder, { shimmer::ids::interval, shimmer::ids::algorithm,
                                                         shimmer::ids::modulation, shimmer::ids::highCut });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::shimmer::Processor> (data, size);
}
