// Plug-in state restore of Corvane DeEsser, as a host hands back a saved state, from states the
// product saved itself.

#include "effects/dynamics/deesser/DeEsserProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<deesser::Processor> (folder, { "frequency", "range", "mode", "filter" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::deesser::Processor> (data, size);
}
