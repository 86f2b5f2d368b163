#pragma once

#include "dsp/spectrum/SpectrumAnalyser.h"
#include "effects/space/RoomEngine.h"
#include "plugin/Base.h"

#include <atomic>

namespace corvane::space
{
/** Corvane Space: the room engine over one or two channels, with the RMS of the early
    reflections, the tail and the output of every block and the output's spectrum published for
    the editor. */
class Processor : public plugin::Base
{
public:
    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same with bypass forced on: the input passes while the room runs on. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The engine's record from the raw parameter values; any thread, it only loads atomics. */
    RoomSettings makeSettings() const noexcept;

    const RoomEngine& roomEngine() const noexcept { return engine; }

    dsp::SpectrumAnalyser analyser { 4096 };
    /** Linear RMS over the last block that had samples; the editor's timer reads them. */
    std::atomic<float> earlyLevel { 0.0f }, lateLevel { 0.0f }, outputLevel { 0.0f };

private:
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool hostBypass) noexcept;
    float raw (const std::atomic<float>* value) const noexcept
    {
        return value->load (std::memory_order_relaxed);
    }

    RoomEngine engine;
    const std::atomic<float>*size, *predelay, *width, *damping, *brightness, *diffusion, *early, *late, *mix,
        *output, *lowHz, *highHz, *listenerX, *listenerY, *algorithm, *lowCut, *highCut, *bypass;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::space
