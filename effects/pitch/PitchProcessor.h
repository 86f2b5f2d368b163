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
    int preparedRange() const noexcept { return rangeIndex; }

    /** Published at the end of every processed block for the editor. Any thread. */
    std::atomic<bool> voiced { false }, belowRange { false };
    std::atomic<int> targetNote { -1 };
    std::atomic<float> detectedHz { 0.0f }, correctionCents { 0.0f };
    std::array<std::atomic<float>, 2> outputLevelDb { { -120.0f, -120.0f } };

private:
    void timerCallback() override;
    void prepareEngine();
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
    int rangeIndex = 3;
    std::atomic<bool> rangeChanged { false };
    /** On Linux the plug-in's timers run on a thread of its own while the host prepares, resets
        and deletes the processor from another; this keeps a re-prepare apart from all three.
        Processing is kept out by the suspension; reset only tries it. */
    juce::CriticalSection prepareLock;
    double assistGain = 1.0;
    float outputGain = 1.0f;
    const std::atomic<float>*mode, *key, *scale, *note, *range, *amount, *retune, *reference, *mix, *assist,
        *masterGain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchProcessor)
};
