// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Multiband saved itself.

#include "effects/multiband/MultibandProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<multiband::Processor> (folder, { "cross2", "band2_ratio", "band4_character" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::multiband::Processor> (data, size);
}
