// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Vocoder saved itself.

#include "effects/vocoder/VocoderProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<vocoder::Processor> (folder, { "bands", "freeze", "character", "sidechainSource" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::vocoder::Processor> (data, size);
}
