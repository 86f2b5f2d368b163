#pragma once

#include "effects/filter/FilterEngine.h"
#include "plugin/Base.h"
#include "plugin/presets/ProductPresets.h"

#include <atomic>

namespace corvane::filter
{
/** Corvane Filter: the engine on the first two channels, later channels cleared. "bypass" is the
    host's bypass and fades the effect out through the engine; a host that calls the bypassed
    block anyway gets the same fade. */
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
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The engine's record from the raw values; bpm is left at 120. Any thread. */
    FilterSettings readSettings() const noexcept;
    const FilterEngine& filterEngine() const noexcept { return engine; }

    /** The factory presets (product "Filter", "bypass" not stored), preset 0 selected. Message
        thread. */
    Presets buildPresets();
    /** A "More options" answer: "Reset" loads the library's first preset with "Main" routing and
        no bypass, "Bypass" toggles it; anything else does nothing. Message thread. */
    void applyMenuChoice (presets::PresetLibrary& library, int result);

    /** The largest absolute input and output samples of the last block, for the meters. Written
        by the audio thread, read by the editor's timer. */
    std::atomic<double> inputPeak { 0.0 }, outputPeak { 0.0 };

private:
    void processBuffer (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    double hostTempo() const noexcept;
    static float raw (const std::atomic<float>* value) noexcept
    {
        return value->load (std::memory_order_relaxed);
    }

    FilterEngine engine;
    const std::atomic<float>* cutoff = nullptr;
    const std::atomic<float>* resonance = nullptr;
    const std::atomic<float>* depth = nullptr;
    const std::atomic<float>* mix = nullptr;
    const std::atomic<float>* type = nullptr;
    const std::atomic<float>* slope = nullptr;
    const std::atomic<float>* modulation = nullptr;
    const std::atomic<float>* division = nullptr;
    const std::atomic<float>* bypass = nullptr;
    const std::atomic<float>* modEnabled = nullptr;
    const std::atomic<float>* routing = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::filter
