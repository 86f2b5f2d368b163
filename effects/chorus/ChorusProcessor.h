#pragma once

#include "dsp/modulation/TempoModulator.h"
#include "plugin/Base.h"
#include "plugin/presets/ProductPresets.h"

#include <atomic>

namespace corvane::chorus
{
/** Corvane Chorus: the tempo modulator in place on one or two channels, with a 10 ms crossfade to
    the untouched input when bypass changes and the output peak of each channel for the meters. */
class Processor : public plugin::Base
{
public:
    using Settings = dsp::TempoModulator::Settings;

    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same, always fading towards the dry input; the modulator keeps running. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** From the feedback: 0.04 s without, else its passes to -60 dB over delay and depth, at most
        20 s. */
    double getTailLengthSeconds() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The modulator's record from the raw parameter values, at 120 BPM. Any thread. */
    Settings readSettings() const noexcept;

    /** The modulator and the settings it was last given. Audio thread, or while none runs. */
    const dsp::TempoModulator& modulator() const noexcept { return engine; }

    /** The output peaks of the last block, dB, floored at -120. Any thread. */
    float meterLeft() const noexcept { return meters[0].load (std::memory_order_relaxed); }
    float meterRight() const noexcept { return meters[1].load (std::memory_order_relaxed); }

    /** The library "Chorus" with the main, extra and retired lists and the compare slots, over
        every parameter but bypass, "Init" selected. Message thread. */
    presets::ProductPresets buildPresets();

private:
    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool forceBypass);
    void processChannels (juce::AudioBuffer<float>& buffer, int start, int count);
    void crossfadeChunk (juce::AudioBuffer<float>& buffer, int start, int count, bool bypassNow);
    void measure (const juce::AudioBuffer<float>& buffer);
    float raw (const std::atomic<float>* value) const noexcept
    {
        return value->load (std::memory_order_relaxed);
    }

    // Audio thread, but for prepare.
    dsp::TempoModulator engine;
    juce::AudioBuffer<float> dry;
    double wetAmount = 1.0;
    double wetStep = 0.0;
    bool settled = true;

    /** Written by the audio thread after each block, read by the editor's timer. */
    std::atomic<float> meters[2];

    // Raw parameter values, looked up once.
    const std::atomic<float>*rate, *depth, *delay, *spread, *mix, *voices, *feedback, *stereoWidth, *tone,
        *input, *output, *phase, *eqLow, *eqMid, *eqHigh, *colour, *shape, *character, *sync, *division,
        *bypass;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::chorus
