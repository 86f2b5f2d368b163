// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane EQ saved itself.

#include "effects/eq/EqParameters.h"
#include "effects/eq/EqProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<eq::Processor> (folder,
                                          { eq::ids::output, "band3_gain", "band6_type", eq::ids::monitor });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::eq::Processor> (data, size);
}
