#pragma once

#include "effects/tremolo/TremoloEngine.h"
#include "plugin/Base.h"
#include "plugin/presets/ProductPresets.h"

#include <array>
#include <atomic>
#include <memory>

namespace corvane::tremolo
{
/** Corvane Tremolo: the engine's gain modulation in place on one or two channels, locked to the
    host's beat when synced. Publishes the engine's display values for the editor. */
class Processor : public plugin::Base
{
public:
    using Presets = presets::ProductPresets;

    /** The published display values, in the order they are written. */
    enum Shown
    {
        currentStep,
        phaseLeft,
        phaseRight,
        gainLeft,
        gainRight,
        peakLeft,
        peakRight,
        shownCount
    };

    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same with bypass forced on: the audio passes while the oscillator runs on. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** The Tremolo face. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The engine's record from the raw parameter values, with the current pattern's 16 steps.
        Any thread: it only loads atomics. */
    Settings readSettings() const noexcept;

    /** The current pattern, 0 .. 2. Any thread. */
    int currentPattern() const noexcept;

    /** The library "Tremolo" with the factory lists and the user presets, and the compare slots,
        over every parameter but bypass. Message thread. */
    Presets buildPresets();

    /** A published display value; any thread. */
    double shown (Shown which) const noexcept { return published[(size_t) which].load(); }

private:
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool forceBypass);
    /** Host tempo and beat position into the settings and the engine, when synced. */
    void followHost (Settings& settings) noexcept;
    float raw (const std::atomic<float>* value) const noexcept
    {
        return value->load (std::memory_order_relaxed);
    }

    // Audio thread, but for prepare.
    Engine engine;

    /** Written by the audio thread after each block, read by the editor's timer. */
    std::array<std::atomic<double>, shownCount> published {};

    // Raw parameter values, looked up once.
    const std::atomic<float>*rate, *depth, *smooth, *phase, *width, *bias, *mix, *output, *swing, *tempo,
        *shape, *division, *mode, *pattern, *sync, *run, *bypass;
    std::array<std::array<const std::atomic<float>*, stepCount>, 3> steps {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::tremolo
