// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane EQ saved itself.

#include "effects/eq/EqParameters.h"
#include "effects/eq/EqProcessor.h"
#include "plugin/drawing/BandParameterId.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    eq::Processor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    writeFuzzSeed (folder, "default.state", state);

    for (const auto& id : { juce::String (eq::ids::output), plugin::bandParameterId (2, eq::ids::bandGain),
                            plugin::bandParameterId (5, eq::ids::bandType), juce::String (eq::ids::monitor) })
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
    static auto* processor = new corvane::eq::Processor();
    processor->setStateInformation (data, (int) juce::jmin<std::size_t> (size, 1u << 30));
    return 0;
}
