// Plug-in state restore through the melodic base, as a host hands back a saved state, from states
// qWinds saved itself: its parameters, "presetName", "packPath" and "recentPresets".

#include "instruments/winds/WindsProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<winds::Processor> (folder, { "instrument", "articulation", "spacemix", "hall" });
    winds::Processor processor;
    processor.selectFactoryPreset ("Trill Run");
    processor.rememberRecentPreset ("Trill Run");
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    writeFuzzSeed (folder, "recent.state", state);
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::winds::Processor> (data, size);
}
