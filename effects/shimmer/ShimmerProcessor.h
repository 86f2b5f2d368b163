#pragma once

#include "dsp/spectrum/SpectrumAnalyser.h"
#include "effects/shimmer/ShimmerEngine.h"
#include "plugin/Base.h"
#include "plugin/presets/ProductPresets.h"

#include <array>
#include <atomic>
#include <vector>

namespace corvane::shimmer
{
/** Corvane Shimmer: the engine over one or two channels, with a ring of 20 ms RMS meter entries,
    the block peaks and three spectra (input, wet, shifted feedback) published for the editor. */
class Processor : public plugin::Base
{
public:
    static constexpr int meterRingSize = 500;
    static constexpr int analyserCount = 3;

    /** One 20 ms window's RMS of the input, the wet signal and the shifted feedback. */
    struct MeterEntry
    {
        std::atomic<float> input { 0.0f }, wet { 0.0f }, shimmer { 0.0f };
    };

    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same with bypass forced on: the input passes while the tail and the meters run on. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The engine's record from the raw parameter values; any thread, it only loads atomics. */
    Settings makeSettings() const noexcept;
    /** The factory library ("Lush Glow" first and current) and the compare slots over every
        parameter but bypass. Message thread. */
    presets::ProductPresets buildPresets();

    /** One row of the level history: input, wet and shifted-feedback RMS. */
    using MeterRow = std::array<float, 3>;
    /** The meter ring in time order, oldest first, as meterRingSize rows; rows not yet written
        are zero. Message thread; an entry the audio thread overwrites meanwhile may be torn. */
    std::vector<MeterRow> copyMeterHistory() const;

    const Engine& engine() const noexcept { return shimmer; }
    int meterWindow() const noexcept { return window; }

    /** Written by the audio thread, read by the editor's timer without a lock: an entry is
        complete once meterCount has passed it. */
    std::array<MeterEntry, meterRingSize> meters;
    std::atomic<std::uint64_t> meterCount { 0 };
    /** The largest absolute output of each side in the last block. */
    std::atomic<float> peakLeft { 0.0f }, peakRight { 0.0f };
    /** Input, wet and shifted-feedback spectra. */
    std::array<dsp::SpectrumAnalyser, analyserCount> analysers { dsp::SpectrumAnalyser { 4096 },
                                                                 dsp::SpectrumAnalyser { 4096 },
                                                                 dsp::SpectrumAnalyser { 4096 } };

private:
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool hostBypass) noexcept;
    /** Adds a run's powers to the meter window, publishing an entry each time it fills. */
    void addToMeters (const Engine::RunResults& results, int count) noexcept;
    void clearMeters() noexcept;
    float raw (const std::atomic<float>* value) const noexcept
    {
        return value->load (std::memory_order_relaxed);
    }

    Engine shimmer;
    std::array<std::vector<float>, analyserCount> scopes; // sized at prepare; audio thread
    int window = 960, windowFill = 0;
    double inputSum = 0.0, wetSum = 0.0, shimmerSum = 0.0;
    const std::atomic<float>*interval, *feedback, *mix, *decay, *lowCut, *highCut, *damping, *rate, *depth,
        *diffusion, *output, *algorithm, *modulation, *bypass;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::shimmer
