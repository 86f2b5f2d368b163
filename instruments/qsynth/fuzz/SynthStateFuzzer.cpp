// qSynth's state restore as a host hands back a saved state, followed by a block, from states
// qSynth saved itself: the output staging, the preset re-selection by name and the voice reset the
// next block does all run on whatever the bytes hold.

#include "instruments/qsynth/SynthProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<synth::Processor> (folder, { "cutoff", "osc1wave", "output", "reverbhall" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto* processor = []
    {
        auto* made = new corvane::synth::Processor();
        made->setPlayConfigDetails (0, 2, 48000.0, 64);
        made->prepareToPlay (48000.0, 64);
        return made;
    }();
    static juce::AudioBuffer<float> buffer (2, 64);
    processor->setStateInformation (data, (int) juce::jmin<std::size_t> (size, 1u << 30));
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor->processBlock (buffer, midi);
    return 0;
}
