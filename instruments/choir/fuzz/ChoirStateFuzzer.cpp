// Plug-in state restore through the melodic base, as a host hands back a saved state, from states
// qChoir saved itself: its parameters, "presetName", "packPath" and the source gains that hold the
// register levels.

#include "instruments/choir/ChoirProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<choir::Processor> (folder,
                                             { "articulation", "release", "spacetype", "source1gain" });
    choir::Processor processor;
    auto& presets = processor.presetLibrary();
    for (std::size_t i = 0; i < presets.entries.size(); ++i)
        if (presets.entries[i].name == "Soprano Solo")
            presets.load ((int) i);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    writeFuzzSeed (folder, "preset.state", state);
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::choir::Processor> (data, size);
}
