#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::testing
{
/** A processor that plays nothing and stores nothing, for a test that needs one only to own
    parameters (a parameter tree with an undo manager, say), or as the base of a test plug-in. */
class PlainProcessor : public juce::AudioProcessor
{
public:
    PlainProcessor() = default;
    explicit PlainProcessor (const BusesProperties& buses)
        : juce::AudioProcessor (buses)
    {
    }

    const juce::String getName() const override { return "test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0; }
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
};
} // namespace corvane::testing
