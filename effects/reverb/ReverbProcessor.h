#pragma once

#include "dsp/meters/HeldPeak.h"
#include "dsp/reverb/FdnReverb.h"
#include "dsp/spectrum/SpectrumAnalyser.h"
#include "effects/reverb/ReverbEngine.h"
#include "plugin/Base.h"
#include "plugin/presets/ProductPresets.h"

#include <array>
#include <atomic>
#include <memory>

namespace corvane::reverb
{
/** Corvane Reverb: the feedback-delay-network core with the engine's character stages around it,
    processed in place on one or two channels. Publishes held peaks, an output scope and the output
    spectrum for the editor and its decay measurement. */
class Processor : public plugin::Base
{
public:
    static constexpr int scopeSize = 1024;

    /** What an editor browses presets with; it owns them. */
    using Presets = presets::ProductPresets;

    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same with bypass forced on: the output is the input while the tail runs on. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** Infinite while frozen, else predelay + 4 × decay + 0.5 s. */
    double getTailLengthSeconds() const override;

    /** The Reverb face. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The core's record from the raw parameter values; diffusion 0..100 % maps to 0..1.2 with
        70 % at 1. Any thread: it only loads atomics. */
    dsp::FdnReverb::Settings readCoreSettings() const noexcept;
    /** The engine's record from the raw parameter values. Any thread. */
    Settings readEngineSettings() const noexcept;

    /** The library "Reverb" with the factory lists and the user presets, and the compare slots,
        over every parameter but bypass. Message thread. */
    Presets buildPresets();

    /** Largest absolute input and output samples since the editor last took them. */
    dsp::HeldPeak inputPeak, outputPeakLeft, outputPeakRight;
    /** The latest output samples, channel 0 again for a mono bus, written from scopeWriteIndex
        onwards. Written by the audio thread, read without a lock. */
    std::array<std::atomic<float>, scopeSize> scopeLeft {}, scopeRight {};
    std::atomic<int> scopeWriteIndex { 0 };
    /** The output, fed by the audio thread. */
    dsp::SpectrumAnalyser spectrum { 4096 };
    /** The core's rate from the last prepare. */
    std::atomic<double> publishedSampleRate { 48000.0 };

private:
    void process (juce::AudioBuffer<float>& buffer, bool forceBypass);
    void publish (const juce::AudioBuffer<float>& buffer, int channels);
    float raw (const std::atomic<float>* value) const noexcept
    {
        return value->load (std::memory_order_relaxed);
    }

    // Audio thread, after prepare.
    dsp::FdnReverb core;
    dsp::FdnReverb::Settings appliedCore; // what the core was last given
    Engine engine;

    // Raw parameter values, looked up once.
    const std::atomic<float>*decay, *size, *damping, *predelay, *mix, *width, *bypass, *output, *diffusion,
        *brightness, *hpf, *lpf, *air, *earlyLevel, *earlySize, *earlySpread, *modDepth, *modRate, *modStereo,
        *duck, *duckAttack, *duckRelease, *freeze, *outputPre, *toneOn, *earlyOn, *modOn, *earlyRoom,
        *modMode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::reverb
