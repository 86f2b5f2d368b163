#pragma once

#include "dsp/meters/CorrelationMeter.h"
#include "dsp/meters/LevelMeter.h"
#include "effects/doubler/DoublerEngine.h"
#include "plugin/Base.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace corvane::doubler
{
/** Corvane Doubler: the doubling engine on a mono or stereo bus (in and out need not match), its
    settings read from the parameters before every block, with scope lanes and output meters for the
    editor and four built-in styles. */
class Processor : public plugin::Base
{
public:
    static constexpr int scopeLaneCount = 11; ///< input mid, voices 1..8, output left and right
    static constexpr int scopePoints = 1024;
    using ScopeLane = std::array<std::atomic<float>, scopePoints>;

    /** The built-in styles, in the order of the editor's preset list. */
    static constexpr const char* styleNames[] = { "Vocal - Thick and Wide", "Subtle Pair", "Eight Voices",
                                                  "Delay Only" };

    Processor();
    ~Processor() override;

    /** Prepares the engine, the scope and the meters; all signal state restarts. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Audio thread. Allocate nothing and take no lock. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return 0.2; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypass; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    /** The base's restore, then the engine restarts from the restored values at the next block
        instead of gliding to them. Any thread. */
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** One bus in and one out, each mono or stereo. */
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    /** The engine's settings from the raw parameter values. Any thread; atomic loads only. */
    Settings readSettings() const noexcept;

    /** Sets every parameter but bypass to a style (0..3), each in its own gesture. Message thread. */
    void applyStyle (int style);

    // Written by the audio thread, read by the editor without a lock.
    const ScopeLane& scopeLane (int lane) const { return scopeLanes[(std::size_t) lane]; }
    std::uint64_t scopePointsWritten() const noexcept
    {
        return scopeWriteIndex.load (std::memory_order_relaxed);
    }
    double scopeWindow() const noexcept { return scopeWindowSeconds.load (std::memory_order_relaxed); }
    int scopeStep() const noexcept { return scopeDecimation; }
    const dsp::LevelMeter& outputMeter (int channel) const { return outputMeters[(std::size_t) channel]; }
    const dsp::CorrelationMeter& correlation() const noexcept { return outputCorrelation; }

    /** Audio thread, or a test's thread while no audio runs. */
    const Engine& engine() const noexcept { return doubler; }

private:
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    void writeScopePoint (const Engine::Frame& frame) noexcept;

    struct VoiceValues
    {
        const std::atomic<float>*enabled, *delay, *pan, *level;
    };

    // Raw parameter values, cached at construction; read on the audio thread.
    const std::atomic<float>*voices, *width, *mix, *detune, *tone, *lowCut, *highCut, *output, *autoGain,
        *monoCheck, *bypassed;
    std::array<VoiceValues, maxVoices> voiceValues;
    juce::AudioProcessorParameter* bypass = nullptr;

    Engine doubler;                       // audio thread
    std::array<Engine::Frame, 64> frames; // audio thread: the engine's frames of a part of a block

    std::array<ScopeLane, scopeLaneCount> scopeLanes;
    std::atomic<std::uint64_t> scopeWriteIndex { 0 };
    std::atomic<double> scopeWindowSeconds { 0.256 };
    int scopeDecimation = 12, scopeCounter = 0; // audio thread
    std::array<dsp::LevelMeter, 2> outputMeters;
    dsp::CorrelationMeter outputCorrelation;

    // Raised by a state restore, taken by the next block.
    std::atomic<bool> resetRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::doubler
