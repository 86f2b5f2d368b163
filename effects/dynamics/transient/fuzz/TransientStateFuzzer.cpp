// Plug-in state restore of Corvane Transient, as a host hands back a saved state, from states the
// product saved itself.

#include "effects/dynamics/transient/TransientProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<transient::Processor> (folder, { "attack", "sustainTime", "mode", "link" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::transient::Processor> (data, size);
}
