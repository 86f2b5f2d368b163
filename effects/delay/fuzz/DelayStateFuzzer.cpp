// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Delay saved itself.

#include "effects/delay/DelayParameters.h"
#include "effects/delay/DelayProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    delay::Processor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    writeFuzzSeed (folder, "default.state", state);

    for (const auto* id :
         { delay::ids::time, delay::ids::tapCount, delay::ids::pattern, delay::ids::character })
        if (auto* parameter = processor.parameterState().getParameter (id))
            parameter->setValueNotifyingHost (0.75f);
    processor.parameterState().state.setProperty ("editorWidth", 900, nullptr);
    state.reset();
    processor.getStateInformation (state);
    writeFuzzSeed (folder, "changed.state", state);
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // One processor for every input, never destroyed, as JUCE is never shut down.
    static auto* processor = new corvane::delay::Processor();
    processor->setStateInformation (data, (int) juce::jmin<std::size_t> (size, 1u << 30));
    return 0;
}
