// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Stereo Shaper saved itself.

#include "effects/stereo-shaper/ShaperProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<shaper::Processor> (folder, { "width", "mode", "focus", "stereoise" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::shaper::Processor> (data, size);
}
