#pragma once

#include "effects/dynamics/transient/TransientParameters.h"
#include "effects/dynamics/transient/engine/TransientEngine.h"
#include "plugin/Base.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace corvane::transient
{
/** Corvane Transient: boosts or cuts the attack and the sustain of the signal by their own gains
    (the engine), and publishes per-channel peaks, the gain change and the chart points. */
class Processor : public plugin::Base
{
public:
    static constexpr int historySize = TransientEngine::ringSize;

    /** One chart point as the editor reads it: valid only while stamp, read before and after the
        values, is the point's 1-based sequence number; 0 while empty or being rewritten. */
    struct HistoryPoint
    {
        std::atomic<std::uint64_t> stamp { 0 };
        std::atomic<float> attackAmount { 0.0f }, sustainAmount { 0.0f }; ///< the largest shares, 0 … 1
        std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f };       ///< linear
    };

    Processor();

    /** Restarts the engine and empties the chart. Latency 0. Message thread. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same with the effect bypassed; the detector, meters and chart keep running. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    /** The engine's settings from the raw parameter values. Any thread. */
    TransientSettings readSettings() const noexcept { return values.read(); }

    /** Written once per block by the audio thread, read without a lock. Linear magnitudes of the
        block; a mono buffer reports its channel on both sides. */
    struct Meters
    {
        std::atomic<float> inputPeakLeft { 0.0f }, inputPeakRight { 0.0f };
        std::atomic<float> outputPeakLeft { 0.0f }, outputPeakRight { 0.0f };
        std::atomic<float> gainChangeDb { 0.0f }; ///< 0 while bypassed
    };
    const Meters& meters() const noexcept { return published; }

    /** Chart points handed over since the last prepareToPlay. */
    std::uint64_t publishedPoints() const noexcept { return pointsPublished.load(); }
    /** The record the point with that 1-based sequence number lies in. */
    const HistoryPoint& historyRecord (std::uint64_t sequence) const noexcept
    {
        return history[(size_t) ((sequence - 1) % historySize)];
    }

    /** The engine, for tests. Audio thread only while audio runs. */
    const TransientEngine& engine() const noexcept { return shaper; }

private:
    void runBlock (juce::AudioBuffer<float>& buffer, bool hostBypass) noexcept;
    void handOverPoints() noexcept;

    ParameterValues values; // looked up once at construction
    TransientEngine shaper; // audio thread, prepared on the message thread
    std::array<HistoryPoint, historySize> history;
    std::atomic<std::uint64_t> pointsPublished { 0 };
    std::uint64_t consumedPoints = 0; // audio thread
    Meters published;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::transient
