#pragma once

#include "dsp/dynamics/CompressorEngine.h"
#include "effects/dynamics/compressor/CompressorParameters.h"
#include "effects/dynamics/latency/LatencyHandOver.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace corvane::compressor
{
/** Corvane Compressor: one compressor engine over the main bus, keyed by the main input or the
    "Sidechain" input, with the lookahead reported as latency by a 30 Hz timer before the delay
    moves. Saves its parameter tree "PARAMETERS" alone. */
class Processor : public juce::AudioProcessor, private juce::Timer
{
public:
    Processor();
    ~Processor() override;

    const juce::String getName() const override { return "Corvane Compressor"; }

    /** Prepares the engine and reports its lookahead at once. Message thread. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same block with the host's bypass on: the lookahead-delayed dry input. Audio thread. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    double getTailLengthSeconds() const override { return 0.02; }
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    /** The parameter tree alone, in JUCE's binary XML form. Any thread. */
    void getStateInformation (juce::MemoryBlock& destination) override;
    /** Replaces the tree with a whole "PARAMETERS" chunk of this product; anything else changes
        nothing. Any thread. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState& parameterState() noexcept { return parameters; }

    /** What the editor polls, written once per block by the audio thread and read without a lock;
        a reader may see values of different blocks side by side. */
    struct Meters
    {
        std::atomic<float> gainChangeDb { 0.0f }; ///< the channel that changes most, negative reduces
        std::atomic<float> inputPeakDb { -120.0f }, outputPeakDb { -120.0f }; ///< over all channels
        std::atomic<float> inputPeakLeft { 0.0f }, inputPeakRight { 0.0f };   ///< linear
        std::atomic<float> outputPeakLeft { 0.0f }, outputPeakRight { 0.0f }; ///< linear
    };
    const Meters& meters() const noexcept { return published; }

    /** The engine's curve and settings for the editor's displays. Message thread reads. */
    const dsp::CompressorEngine& engine() const noexcept { return compressor; }

private:
    /** Both process slots. Audio thread. */
    void process (juce::AudioBuffer<float>& buffer, bool hostBypass) noexcept;
    /** Hands the engine the settings of the values now, unless they are the bits it took last.
        Audio thread. */
    void takeSettings (bool hostBypass) noexcept;
    void timerCallback() override { handOver.timerTick (*this); }

    juce::AudioProcessorValueTreeState parameters;
    Meters published;
    dynamics::LatencyHandOver handOver; // the wanted and applied lookahead, and the timer's lock
    dsp::CompressorEngine compressor;   // audio thread, prepared on the message thread
    ParameterValues values;             // looked up once at construction
    // The raw values and host bypass the engine's settings came from; audio thread, but for prepare.
    RawSettings takenValues {};
    bool takenHostBypass = false;
    bool settingsTaken = false; // until prepared, every block hands its settings

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::compressor
