#pragma once

#include "effects/dynamics/limiter/LimiterEngine.h"
#include "plugin/Base.h"

#include <atomic>

namespace corvane::limiter
{
/** Corvane Limiter: the lookahead limiter in place on one or two channels, its lookahead reported
    as latency from prepareToPlay. A host bypass runs the engine's own bypass, so the latency and
    the meters go on. */
class Processor : public plugin::Base
{
public:
    Processor();
    ~Processor() override;

    /** Prepares the engine and reports its lookahead; resets the meters. Message thread. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void reset() override {}

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same block with the engine's bypass: the input delayed by the lookahead. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.006; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    /** The engine's record from the raw parameter values. Any thread: it only loads atomics. */
    Settings readSettings (bool hostBypass) const noexcept;

    /** What the editor polls, written at the end of every block and read without a lock. */
    struct Meters
    {
        std::atomic<float> inputDb { -120.0f };  ///< held input peak, dBFS
        std::atomic<float> outputDb { -120.0f }; ///< held output sample peak, dBFS
        std::atomic<float> reductionDb { 0.0f }; ///< held gain reduction, positive for reduction
    };
    const Meters& meters() const noexcept { return published; }

    /** The engine, for tests and the editor's reading of its settings. */
    const Engine& engine() const noexcept { return limiter; }

private:
    void process (juce::AudioBuffer<float>& buffer, bool hostBypass) noexcept;
    float raw (const std::atomic<float>* value) const noexcept
    {
        return value->load (std::memory_order_relaxed);
    }

    Meters published;
    Engine limiter; // audio thread, prepared on the message thread
    const std::atomic<float>*drive, *ceiling, *release, *bypass, *threshold, *outputTrim, *knee, *truePeak,
        *autoRelease, *softClip, *delta;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::limiter
