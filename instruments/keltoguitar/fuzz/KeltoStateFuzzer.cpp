// Plug-in state restore through the guitar processor, as a host hands back a saved state, from
// states Kelto Guitar saved itself: the preset name is read from whatever the state holds.

#include "instruments/keltoguitar/KeltoProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<keltoguitar::Processor> (folder,
                                                   { "mode", "pattern", "ampModel", "step3", "drive" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::keltoguitar::Processor> (data, size);
}
