// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Imager saved itself.

#include "effects/imager/ImagerProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<imager::Processor> (folder, { "width2", "mode", "solo3", "xover1" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::imager::Processor> (data, size);
}
