#pragma once

#include "effects/phaser/PhaserEngine.h"
#include "plugin/Base.h"
#include "plugin/presets/ProductPresets.h"

#include <atomic>

namespace corvane::phaser
{
/** Corvane Phaser: the engine in place on one or two channels, its rate following the host's
    tempo when synced (rate only, no beat lock). Publishes the block's peaks for the editor. */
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
    /** The same with bypass forced on: the dry audio passes while the LFO and filters run on. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return 60.0; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The engine's record from the raw parameter values; any thread, it only loads atomics. */
    Settings readParameters() const noexcept;

    /** The library "Phaser" with the factory and retired lists and the user presets, and the
        compare slots, over every parameter but bypass; "Init" selected. Message thread. */
    Presets buildPresets();

    /** The last block's largest absolute input and output samples; any thread. */
    double inputPeak() const noexcept { return peakIn.load(); }
    double outputPeak() const noexcept { return peakOut.load(); }

private:
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool forceBypass);
    float raw (const std::atomic<float>* value) const noexcept
    {
        return value->load (std::memory_order_relaxed);
    }

    // Audio thread, but for prepare.
    Engine engine;
    std::atomic<double> peakIn { 0.0 }, peakOut { 0.0 };

    // Raw parameter values, looked up once.
    const std::atomic<float>*rate, *depth, *feedback, *centre, *spread, *mix, *output, *tempo, *stages, *mode,
        *shape, *division, *sync, *bypass;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::phaser
