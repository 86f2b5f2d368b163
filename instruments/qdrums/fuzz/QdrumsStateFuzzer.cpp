// Plug-in state restore as a host hands back a saved state, from states qDrums saved itself: kit
// path, patterns, slot and preset name included.

#include "instruments/qdrums/Processor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<drums::Processor> (folder, { "pad01gain", "fxeq", "roomtype", "seqdiv" });
    drums::Processor processor;
    processor.setStep (2, 5, 100);
    processor.selectPatternSlot (3);
    processor.setStep (0, 0, 127);
    processor.parameterState().state.setProperty ("kitPath", "/nonexistent/corvane.factory.kit.rusty",
                                                  nullptr);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    writeFuzzSeed (folder, "patterns.state", state);
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::drums::Processor> (data, size);
}
