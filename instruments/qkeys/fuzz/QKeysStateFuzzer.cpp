// qKeys' state restore, as a host hands back a saved state: the parameter tree, the layers' sound
// ids and the step levels in both their forms, from states qKeys saved itself. No bank folder, so
// nothing outside the sandbox is read.

#include "instruments/qkeys/processor/Processor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
namespace
{
qkeys::Processor* makeProcessor()
{
    return new qkeys::Processor (std::vector<juce::File> {});
}
} // namespace

void writeFuzzSeeds (const juce::File& folder)
{
    std::unique_ptr<qkeys::Processor> processor (makeProcessor());
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    writeFuzzSeed (folder, "default.state", state);

    for (const auto* id : { "keyboardMode", "layerA.tone", "fx.delay.time", "ens.choir.variant" })
        if (auto* parameter = processor->parameterState().getParameter (id))
            parameter->setValueNotifyingHost (0.25f);
    processor->setArpStep (3, 99);
    auto tree = processor->parameterState().copyState();
    tree.setProperty ("layerA.soundId", "corvane.qkeys.core.grand", nullptr);
    tree.setProperty ("layerB.soundId", "corvane.qkeys.core.pad", nullptr);
    tree.setProperty ("product", "qKeys", nullptr);
    state.reset();
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), state);
    writeFuzzSeed (folder, "changed.state", state);
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // One processor for every input, never destroyed, as JUCE is never shut down.
    static auto* processor = corvane::testing::makeProcessor();
    processor->setStateInformation (data, (int) juce::jmin<std::size_t> (size, 1u << 30));
    return 0;
}
