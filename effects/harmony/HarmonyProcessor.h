#pragma once

#include "effects/harmony/HarmonyEngine.h"
#include "plugin/Base.h"
#include "plugin/presets/ProductPresets.h"

#include <array>
#include <atomic>

namespace corvane::harmony
{
/** Corvane Harmony: the engine in place on the main bus, its latency reported at prepare and its
    read-outs published for an editor. */
class Processor : public plugin::Base
{
public:
    using Presets = presets::ProductPresets;

    /** The engine's read-outs as the audio thread last published them. */
    struct Shown
    {
        float voiced = 0.0f;
        double note = 0.0, peakLeft = 0.0, peakRight = 0.0;
        std::array<double, Engine::voiceCount> offsets {}, timing {};
    };

    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same with bypass forced on: the voices fade and the dry signal stays aligned. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return 0.5; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The engine's record from the raw parameter values. Any thread: it only loads atomics. */
    Engine::Settings readSettings() const noexcept;

    /** The library "Harmony" with the factory lists and the user presets, and the compare slots,
        over every parameter but bypass. Message thread. */
    Presets buildPresets();

    /** Any thread. */
    Shown shown() const noexcept;

private:
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool forceBypass);
    static float raw (const std::atomic<float>* value) noexcept
    {
        return value->load (std::memory_order_relaxed);
    }

    // Audio thread, but for prepare.
    Engine engine;

    std::atomic<float> publishedVoiced { 0.0f };
    std::atomic<double> publishedNote { 0.0 }, publishedPeakLeft { 0.0 }, publishedPeakRight { 0.0 };
    std::array<std::atomic<double>, Engine::voiceCount> publishedOffsets {}, publishedTiming {};

    // Raw parameter values, looked up once.
    const std::atomic<float>*key, *scale, *mode, *voices, *style, *humanize, *timing, *drift, *chord,
        *enabled, *width, *output, *space, *bypass;
    std::array<const std::atomic<float>*, Engine::voiceCount> interval {}, level {}, pan {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::harmony
