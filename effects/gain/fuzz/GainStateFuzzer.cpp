// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Gain saved itself.

#include "effects/gain/GainParameters.h"
#include "effects/gain/GainProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    GainProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    writeFuzzSeed (folder, "default.state", state);

    for (const auto* id : { gain::ids::gain, gain::ids::width })
        if (auto* parameter = processor.parameterState().getParameter (id))
            parameter->setValueNotifyingHost (0.25f);
    processor.parameterState().state.setProperty ("editorWidth", 900, nullptr);
    state.reset();
    processor.getStateInformation (state);
    writeFuzzSeed (folder, "changed.state", state);
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // One processor for every input, never destroyed, as JUCE is never shut down.
    static auto* processor = new GainProcessor();
    processor->setStateInformation (data, (int) juce::jmin<std::size_t> (size, 1u << 30));
    return 0;
}
