#pragma once

#include "effects/dynamics/gate/GateHistory.h"
#include "effects/dynamics/gate/GateParameters.h"
#include "effects/dynamics/gate/engine/GateEngine.h"
#include "effects/dynamics/latency/LatencyHandOver.h"
#include "plugin/Base.h"

#include <array>
#include <atomic>

namespace corvane::gate
{
/** Corvane Gate: a gate or downward expander keyed by the filtered main or "Sidechain" input, with
    the main signal delayed by the lookahead (reported as latency by a 30 Hz timer before the delay
    moves) and the key audible through the listen routing. Publishes meters and a level history. */
class Processor : public plugin::Base, private juce::Timer
{
public:
    Processor();
    ~Processor() override;

    /** Prepares the engine, reports its lookahead at once and clears the history. Message thread. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    /** Ends any listening. */
    void releaseResources() override;

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same with bypass on: the lookahead-delayed input at gain 1, no listening. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    /** The base's restore, then the restored lookahead is reported at once. Any thread. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    /** The engine's settings from the raw parameter values. Any thread. */
    GateSettings readSettings() const noexcept { return values.read(); }

    /** Written once per block by the audio thread, read without a lock; a reader may see values of
        different blocks side by side. Linear magnitudes. */
    struct Meters
    {
        std::atomic<float> keyPeak { 0.0f };  ///< the largest detector level of the block
        std::atomic<float> gateGain { 1.0f }; ///< the gain of the block's last sample
        std::atomic<bool> gateOpen { false };
        std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f }; ///< over both channels
        std::atomic<float> inputPeakLeft { 0.0f }, inputPeakRight { 0.0f };
        std::atomic<float> outputPeakLeft { 0.0f }, outputPeakRight { 0.0f };
    };
    const Meters& meters() const noexcept { return published; }

    const GateHistory& history() const noexcept { return levels; }
    /** The history in dB, oldest first. Message thread. */
    void historySnapshot (GateHistory::Snapshot& out) const noexcept { levels.snapshot (out); }

    double sampleRate() const noexcept { return rate.load (std::memory_order_relaxed); }
    /** The engine, for tests. Audio thread only while audio runs. */
    const GateEngine& engine() const noexcept { return gate; }

private:
    void process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    void timerCallback() override { handOver.timerTick (*this); }

    ParameterValues values; // looked up once at construction
    std::atomic<double> rate { 48000.0 };
    GateEngine gate;                    // audio thread, prepared on the message thread
    dynamics::LatencyHandOver handOver; // the wanted and applied lookahead, and the timer's lock
    Meters published;
    GateHistory levels;
    /** The detector steps of one run of frames; a member, so that no block clears them. Audio thread. */
    std::array<GateEngine::Step, 64> steps;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::gate
