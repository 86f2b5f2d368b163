// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Width saved itself.

#include "effects/width/WidthProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<width::Processor> (folder, { "width", "mode", "lowEnd", "bassFocus" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::width::Processor> (data, size);
}
