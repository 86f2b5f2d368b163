#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::testing
{
/** What every test plug-in answers the same way: no editor, one program, no state, silence. */
class FixtureProcessor : public juce::AudioProcessor
{
public:
    FixtureProcessor (const BusesProperties& buses, juce::String productName)
        : juce::AudioProcessor (buses)
        , name (std::move (productName))
    {
    }

    const juce::String getName() const override { return name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /** A stereo effect's buses. */
    static BusesProperties stereoEffect()
    {
        return BusesProperties()
            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
    }

private:
    juce::String name;
};
} // namespace corvane::testing
