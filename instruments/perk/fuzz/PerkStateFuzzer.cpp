// Plug-in state restore through the melodic base, as a host hands back a saved state, from states
// qPerk saved itself: its parameters, "presetName", "packPath", "seqPattern" and "seqKeys".

#include "instruments/perk/PerkProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<perk::Processor> (folder, { "roomtype", "filtertype", "seqdiv", "seqrun" });
    perk::Processor processor;
    processor.setPatternText (juce::String::repeatedString ("f...", 4) +
                              juce::String::repeatedString ("1.3.", 12));
    processor.setRowKey (2, 60);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    writeFuzzSeed (folder, "pattern.state", state);
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::perk::Processor> (data, size);
}
