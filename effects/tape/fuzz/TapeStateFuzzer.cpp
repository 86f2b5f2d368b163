// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Tape saved itself.

#include "effects/tape/TapeParameters.h"
#include "effects/tape/TapeProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    tape::Processor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    writeFuzzSeed (folder, "default.state", state);

    for (const auto* id : { tape::ids::drive, tape::ids::tapeType, tape::ids::oversampling })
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
    static auto* processor = new corvane::tape::Processor();
    processor->setStateInformation (data, (int) juce::jmin<std::size_t> (size, 1u << 30));
    return 0;
}
