#pragma once

#include "effects/meter/LoudnessAnalyser.h"
#include "effects/meter/ReadingsBuffer.h"
#include "plugin/Base.h"

#include <atomic>
#include <cstdint>

namespace corvane::meter
{
/** Corvane Meter: measures its input and never writes to it. The readings reach the editor
    through a three-slot buffer; the editor asks for a reset through a counter. No latency, no
    sidechain and no host bypass parameter ("bypass" pauses the analysis). */
class Processor : public plugin::Base
{
public:
    Processor();
    ~Processor() override;

    /** Prepares the engine (an unsupported rate leaves it idle) and publishes empty readings. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Analyses the input; the buffer is left as it came. Allocates nothing and takes no lock.
        Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** A host bypass pauses the analysis: one reset, one publish. Audio thread. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    /** None: "bypass" pauses the analysis and is not the host's bypass. */
    juce::AudioProcessorParameter* getBypassParameter() const override { return nullptr; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The newest readings not yet taken, copied into out; false when none arrived. Message thread. */
    bool takeReadings (Readings& out) noexcept { return exchange.take (out); }

    /** Asks the audio thread to reset the analysis at its next block. Message thread. */
    void requestReset() noexcept { resetRequests.fetch_add (1, std::memory_order_acq_rel); }
    std::uint64_t resetRequestCount() const noexcept
    {
        return resetRequests.load (std::memory_order_acquire);
    }

    /** Whether the analysis was paused at the last publish. Any thread. */
    bool pausedMirror() const noexcept { return pausedAtPublish.load (std::memory_order_relaxed); }

    /** The engine itself. Audio thread, or while none runs. */
    const LoudnessAnalyser& analyser() const noexcept { return engine; }

private:
    void publish() noexcept;

    // Audio thread.
    LoudnessAnalyser engine;
    ReadingsBuffer exchange;
    Readings outgoing; // the record being published
    std::uint64_t resetsActedOn = 0;
    int sourceIndex = -1;
    bool paused = false;

    std::atomic<std::uint64_t> resetRequests { 0 }; // incremented by the editor
    std::atomic<bool> pausedAtPublish { false };

    // Raw parameter values, looked up once.
    const std::atomic<float>*source = nullptr, *ballistics = nullptr, *bypass = nullptr,
          *historyLength = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::meter
