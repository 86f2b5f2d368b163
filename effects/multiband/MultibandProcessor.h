#pragma once

#include "effects/dynamics/latency/LatencyHandOver.h"
#include "effects/multiband/CaptureRing.h"
#include "effects/multiband/MultibandEngine.h"
#include "effects/multiband/MultibandParameters.h"
#include "plugin/Base.h"

#include <array>
#include <atomic>

namespace corvane::multiband
{
/** Corvane Multiband: the four-band engine on a mono or stereo bus with the "Sidechain" input and
    "Sidechain Monitor" output, its settings read from the raw parameter values before every block,
    the lookahead reported through the latency hand-over, the listen routing of the dynamics effects,
    and the meters, reduction history and capture ring the editor reads. */
class Processor : public plugin::Base, private juce::Timer
{
public:
    static constexpr int chunkSize = 256;
    static constexpr float silentDb = -120.0f;

    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    /** Clears the listen state and nothing else. */
    void releaseResources() override;

    /** Audio thread. Allocate nothing and take no lock. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return 0.5; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    /** The engine's settings from the raw value table. Any thread; atomic loads only. */
    MultibandSettings readSettings() const noexcept;

    /** Ends listening, then sets every parameter but "bypass" to its default, one gesture each.
        Message thread. */
    void resetToDefaults();

    /** Audio thread, or a test's thread while no audio runs. */
    const MultibandEngine& engine() const noexcept { return dynamics; }
    int wantedLookahead() const noexcept { return handOver.wantedSamples(); }

    // Written by the editor: the band whose key is auditioned; read clamped to 0 .. 3.
    std::atomic<int> listenBand { 0 };

    // Published by the audio thread after every block, read by the editor without a lock.
    std::atomic<double> publishedSampleRate { 48000.0 };
    std::array<std::atomic<float>, 4> bandReduction, bandGain, bandInputPeak, bandOutputPeak; // dB
    std::array<std::atomic<float>, 2> inputPeak, outputPeak;                                  // dB
    std::array<std::array<std::atomic<float>, 4>, MultibandEngine::historySlots> reductionHistory;
    std::atomic<std::int64_t> historyCount { 0 };

    CaptureRing capture;

private:
    void timerCallback() override;
    void render (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    void publish (float keyPeak) noexcept;
    void clearMeters() noexcept;

    std::array<const std::atomic<float>*, slots::count> raw {}; // audio thread, resolved once
    dynamics::LatencyHandOver handOver;
    std::array<double, 2> outputHold {};                     // audio thread, linear
    std::int64_t publishedHistory = 0, publishedClears = -1; // audio thread: what was last copied
    double holdDecay = 1.0;

    MultibandEngine dynamics; // audio thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::multiband
