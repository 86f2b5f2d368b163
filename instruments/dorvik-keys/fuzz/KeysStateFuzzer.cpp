// Dorvik Keys' state restore, as a host hands back a saved state: the macros completed, the melodic
// base's restore and the preset re-selection by name, from states Dorvik Keys saved itself.

#include "instruments/dorvik-keys/KeysParameters.h"
#include "instruments/dorvik-keys/KeysProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<keys::Processor> (
        folder, { keys::ids::warmth, keys::ids::attack, keys::ids::blend, keys::ids::mode });

    // A state naming a built-in preset, re-selected on restore.
    keys::Processor processor;
    processor.presetLibrary().load (0);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    writeFuzzSeed (folder, "preset.state", state);
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::keys::Processor> (data, size);
}
