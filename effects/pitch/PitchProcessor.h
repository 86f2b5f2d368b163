#pragma once

#include "dsp/delay/LatencyDelay.h"
#include "effects/pitch/PitchCorrector.h"
#include "plugin/Base.h"
#include "plugin/presets/ProductPresets.h"

#include <array>
#include <atomic>
#include <vector>

/** Corvane Pitch: automatic pitch correction of a monophonic voice toward a key and scale or one
    note, faded in and out by Assist, with a bypass path delayed by the same latency. */
class PitchProcessor : public corvane::plugin::Base, private juce::Timer
{
public:
    PitchProcessor();
    ~PitchProcessor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The input delayed by the latency; the corrector still hears it, so leaving bypass replays
        nothing from before. Audio thread. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** Feeds the first channels into the bypass lines; when bypassed, replaces them by the delayed
        signal and clears the other channels. Audio thread. */
    void processBypassDelay (juce::AudioBuffer<float>& buffer, int inputChannels, int latency, bool bypassed);

    /** The rate a host's rate is run at: 48000 when it is not finite, else within 8000 ... 384000. */
    static double usableRate (double hostRate) noexcept;

    /** The library "Pitch": the main and extra factory lists and the user presets, the first
        selected. Message thread. */
    corvane::presets::ProductPresets buildPresets();

    const corvane::pitch::PitchCorrector& engine() const noexcept { return corrector; }
    double preparedRate() const noexcept { return sampleRate; }
    int preparedRange() const noexcept { return rangeIndex.load(); }

    /** Published at the end of every processed block for the editor. Any thread. */
    std::atomic<bool> voiced { false }, belowRange { false };
    std::atomic<int> targetNote { -1 };
    std::atomic<float> detectedHz { 0.0f }, correctionCents { 0.0f };
    std::array<std::atomic<float>, 2> outputLevelDb { { -120.0f, -120.0f } };

private:
    void timerCallback() override;
    /** Prepares the corrector for the range asked now and reports its latency; clears
        rangeChanged. The bypass lines stay as they are. */
    void prepareEngine();
    corvane::pitch::PitchCorrector::Settings engineSettings (double rangeLowHz) const;
    /** The latency of the lowest range, the longest; 0 when the rate is refused. */
    int longestLatency() const;
    /** The "range" index asked now, held to the ranges there are. */
    int rangeAsked() const noexcept;
    /** Marks a block inside the corrector; false, marking nothing, while the timer prepares it. */
    bool enterEngine() noexcept;
    void leaveEngine() noexcept;
    corvane::pitch::PitchCorrector::Parameters readParameters() const noexcept;
    void correct (juce::AudioBuffer<float>& buffer, int channels);
    void applyGain (juce::AudioBuffer<float>& buffer, int channels);
    void publish (const juce::AudioBuffer<float>& buffer, int channels);

    corvane::pitch::PitchCorrector corrector;
    corvane::dsp::LatencyDelay bypassDelay;
    /** Where the bypassed corrector writes; as long as one prepared block per channel. */
    std::vector<float> bypassScratch;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::atomic<int> rangeIndex { 3 };
    std::atomic<bool> rangeChanged { false };
    /** The timer's re-prepare and a block's use of the corrector keep apart through these two. */
    std::atomic<bool> rebuilding { false }, engineInUse { false };
    /** The corrector's latency, for the blocks that pass it by while it is prepared again. */
    std::atomic<int> engineLatency { 0 };
    /** On Linux the plug-in's timers run on a thread of its own while the host prepares, resets
        and deletes the processor from another; this keeps a re-prepare apart from all three.
        Processing is kept out by the flags above; reset only tries it. */
    juce::CriticalSection prepareLock;
    double assistGain = 1.0;
    float outputGain = 1.0f;
    const std::atomic<float>*mode, *key, *scale, *note, *range, *amount, *retune, *reference, *mix, *assist,
        *masterGain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchProcessor)
};
