// Plug-in state restore of Corvane Gate, as a host hands back a saved state, from states the
// product saved itself.

#include "effects/dynamics/gate/GateProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<gate::Processor> (folder, { "threshold", "lookahead", "mode", "sidechainSource" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::gate::Processor> (data, size);
}
