#pragma once

#include "dsp/meters/StereoScope.h"
#include "effects/imager/ImagerEngine.h"
#include "plugin/Base.h"

#include <array>
#include <atomic>

namespace corvane::imager
{
/** Corvane Imager: the engine on the first two channels (a mono input runs as two equal channels
    and is written back as their average), with the block's input and output fed to two scopes for
    the editor. */
class Processor : public plugin::Base
{
public:
    /** Work buffers of the mono path. */
    static constexpr int monoChunk = 512;

    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same with bypass on: the audio passes, the scopes show it. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The engine's record from the raw values, 100 % and 0 dB snapped exact. Any thread. */
    ImagerSettings readSettings() const noexcept;

    /** The rate the engine runs at, after its clamps. */
    double engineRate() const noexcept { return engine.rate(); }

    StereoScope inputScope, outputScope;

private:
    void processBuffer (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    void processMono (float* samples, int count, bool bypassed) noexcept;
    static float raw (const std::atomic<float>* value) noexcept
    {
        return value->load (std::memory_order_relaxed);
    }

    ImagerEngine engine;
    const std::atomic<float>* mode = nullptr;
    std::array<const std::atomic<float>*, bandCount> widths {}, solos {};
    std::array<const std::atomic<float>*, 3> xovers {};
    const std::atomic<float>*output = nullptr, *monoCheck = nullptr, *bypass = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::imager
