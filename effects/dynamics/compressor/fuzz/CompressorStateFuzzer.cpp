// Plug-in state restore of Corvane Compressor, as a host hands back a saved state, from states the
// product saved itself.

#include "effects/dynamics/compressor/CompressorParameters.h"
#include "effects/dynamics/compressor/CompressorProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    namespace ids = compressor::ids;
    writePluginStateSeeds<compressor::Processor> (folder,
                                                  { ids::threshold, ids::mode, ids::slope, ids::model });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::compressor::Processor> (data, size);
}
