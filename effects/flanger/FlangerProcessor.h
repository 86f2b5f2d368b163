#pragma once

#include "effects/flanger/FlangerEngine.h"
#include "plugin/Base.h"
#include "plugin/presets/ProductPresets.h"

#include <array>
#include <atomic>

namespace corvane::flanger
{
/** Corvane Flanger: the engine in place on one or two channels, its dry delay reported as
    latency, the rate following the host's tempo when synced. Publishes the block peaks. */
class Processor : public plugin::Base
{
public:
    using Presets = presets::ProductPresets;

    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same with bypass forced on: the input delayed by the latency, the lines running on. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return 10.0; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The engine's record from the raw parameter values. Any thread: it only loads atomics. */
    Settings readParameters() const noexcept;

    /** The library "Flanger" with the factory list, and the compare slots, over every parameter
        but bypass. Message thread. */
    Presets buildPresets();

    /** The last block's output peak of a channel, 0 left, 1 right. Any thread. */
    double peak (int channel) const noexcept { return peaks[(size_t) (channel & 1)].load(); }

private:
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool forceBypass);
    float raw (const std::atomic<float>* value) const noexcept
    {
        return value->load (std::memory_order_relaxed);
    }

    // Audio thread, but for prepare.
    Engine engine;

    /** Written by the audio thread after each block, read by the editor's timer. */
    std::array<std::atomic<double>, 2> peaks {};

    // Raw parameter values, looked up once.
    const std::atomic<float>*rate, *depth, *manual, *feedback, *phase, *width, *lowCut, *highCut, *mix,
        *output, *tempo, *bypass, *throughZero, *invert, *sync, *shape, *division, *variant, *voicing,
        *stages, *stereoMode, *stereoOffset, *waveExtra, *spread, *autoGain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::flanger
