// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Tremolo saved itself.

#include "effects/tremolo/TremoloParameters.h"
#include "effects/tremolo/TremoloProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<tremolo::Processor> (
        folder, { tremolo::ids::depth, tremolo::ids::pattern, tremolo::ids::sync, "p3s07" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::tremolo::Processor> (data, size);
}
