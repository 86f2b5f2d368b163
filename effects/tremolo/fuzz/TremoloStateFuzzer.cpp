// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Tremolo saved itself.

#include "effects/tremolo/TremoloParameters.h"
#include "effects/tremolo/TremoloProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    tremolo::Processor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    writeFuzzSeed (folder, "default.state", state);

    for (const char* id : { tremolo::ids::depth, tremolo::ids::pattern, tremolo::ids::sync, "p3s07" })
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
    static auto* processor = new corvane::tremolo::Processor();
    processor->setStateInformation (data, (int) juce::jmin<std::size_t> (size, 1u << 30));
    return 0;
}
