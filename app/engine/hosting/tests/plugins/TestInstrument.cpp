// An instrument (no input, stereo output) whose parameters set its latency and the size of its
// saved state, for the hosting tests.

#include "app/engine/hosting/tests/plugins/FixtureProcessor.h"

namespace
{
/** Plays a constant 0.25 on both channels, so a test can tell that it played. */
class TestInstrument : public corvane::testing::FixtureProcessor
{
public:
    TestInstrument()
        : FixtureProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                            "Corvane Test Instrument")
    {
        addParameter (latency = new juce::AudioParameterInt ({ "latency", 1 }, "Latency", 0, 4096, 0));
        addParameter (stateKiB = new juce::AudioParameterInt ({ "stateKiB", 1 }, "State size", 0, 131072, 0));
        addParameter (new juce::AudioParameterFloat ({ "unnamed", 1 }, {}, 0.0f, 1.0f, 0.5f));
    }

    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        return layout.inputBuses.isEmpty() &&
               layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        if (latency->get() != getLatencySamples())
            setLatencySamples (latency->get());
        // Output channels without an input arrive holding anything.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f,
                                               buffer.getNumSamples());
    }

    bool acceptsMidi() const override { return true; }

    /** The latency and size values, then filler up to the chosen size. */
    void getStateInformation (juce::MemoryBlock& destination) override
    {
        const int values[] = { latency->get(), stateKiB->get() };
        destination.setSize (juce::jmax (sizeof (values), (size_t) stateKiB->get() * 1024), true);
        destination.copyFrom (values, 0, sizeof (values));
    }

    void setStateInformation (const void* data, int size) override
    {
        int values[2] {};
        if (size < (int) sizeof (values))
            return;
        std::memcpy (values, data, sizeof (values));
        *latency = values[0];
        *stateKiB = values[1];
    }

private:
    juce::AudioParameterInt* latency = nullptr;
    juce::AudioParameterInt* stateKiB = nullptr;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestInstrument();
}
