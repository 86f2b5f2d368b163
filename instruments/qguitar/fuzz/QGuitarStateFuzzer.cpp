// Plug-in state restore through the melodic and guitar bases, as a host hands back a saved state,
// from states qGuitar saved itself.

#include "instruments/qguitar/QGuitarProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<qguitar::Processor> (folder, { "pickup", "delayTime", "pattern", "cabOn" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::qguitar::Processor> (data, size);
}
