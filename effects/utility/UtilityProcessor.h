#pragma once

#include "dsp/delay/LatencyDelay.h"
#include "dsp/meters/LevelMeter.h"
#include "dsp/spectrum/SpectrumAnalyser.h"
#include "effects/utility/UtilityEngine.h"
#include "plugin/Base.h"

#include <array>
#include <atomic>
#include <vector>

namespace corvane::utility
{
/** Corvane Utility: the engine on the first two channels (or the one of a mono bus), reported as late
    as its "delay", with a 10 ms crossfade to the equally late dry signal for "bypass". The output
    feeds two level meters and a spectrum analyser that an editor reads without a lock. */
class Processor : public plugin::Base,
                  private juce::Timer,
                  private juce::AudioProcessorValueTreeState::Listener
{
public:
    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The dry input, delayed by the latency; the engine and meters rest. Audio thread. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The engine's record from the raw parameter values. Any thread: it only loads atomics. */
    Engine::Settings readSettings() const noexcept;

    /** Read on the message thread without a lock. */
    double currentSampleRate() const noexcept { return rate.load (std::memory_order_relaxed); }
    float leftPeak() const noexcept { return levelLeft.peak.load (std::memory_order_relaxed); }
    float rightPeak() const noexcept { return levelRight.peak.load (std::memory_order_relaxed); }
    float limiterReduction() const noexcept { return limiterReductionDb.load (std::memory_order_relaxed); }
    /** The analyser the audio thread pushes the output into; an editor computes on it. */
    dsp::SpectrumAnalyser& spectrum() noexcept { return analyser; }

    /** The latency the audio thread last asked to report. Any thread. */
    int latencyWanted() const noexcept { return pendingLatency.load (std::memory_order_relaxed); }

private:
    using SettingValues = std::array<float, 19>;
    SettingValues loadSettingValues() const noexcept;
    static Engine::Settings settingsFrom (const SettingValues& values) noexcept;
    /** With unsearched, the input may hold NaNs or infinities: false, and the block as it came,
        where the engine cannot search it itself. */
    bool processChannels (juce::AudioBuffer<float>& buffer, bool dryAlreadyFed,
                          bool unsearched = false) noexcept;
    void meterStereo (juce::AudioBuffer<float>& buffer) noexcept;
    void processMono (float* channel, int count) noexcept;
    void takeSettings() noexcept;
    // Whether the engine's delay lines hold this stereo block's input as the dry line would.
    bool engineHoldsDry (int channels) const noexcept;
    // The dry line takes in what the engine's lines held for it, before anything reads it.
    void catchUpDry() noexcept;
    void timerCallback() override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    // Audio thread, but for prepare.
    Engine engine;
    dsp::LatencyDelay dryDelay;
    juce::AudioBuffer<float> dryBuffer;
    std::vector<float> scratchChannel;
    double bypassMix = 1.0, bypassMixStep = 1.0 / 480.0;
    bool fullyActive = true;
    int reportedLatency = 0;
    // Input samples the dry line skipped while the engine's lines recorded them.
    int dryBehind = 0;

    // Written by the audio thread once per block, read by the editor's timer.
    std::atomic<double> rate { 48000.0 };
    std::atomic<float> limiterReductionDb { 0.0f };
    dsp::LevelMeter levelLeft, levelRight;
    dsp::SpectrumAnalyser analyser { 4096 };
    std::atomic<int> pendingLatency { 0 };

    // Serialises the latency reports of prepare and the timer; the audio thread never takes it.
    juce::CriticalSection latencyLock;

    // Raw parameter values, looked up once.
    const std::atomic<float>*gain, *invertL, *invertR, *delay, *width, *monoBelow, *pan, *panLaw, *listen,
        *inputRoute, *dcFilter, *softClip, *limiter, *limThreshold, *limCeiling, *limRelease, *autoGain,
        *outputTrim, *bypassFx, *bypass;
    // The raw values the settings are made of, in settingsFrom's order.
    std::array<const std::atomic<float>*, 19> settingSources {};
    // Set after any of them changes, on the thread that changed it; the audio thread clears it as
    // it takes the settings, so an unchanged block reads none of them.
    std::atomic<bool> settingsChanged { true };
    juce::AudioProcessorParameter* bypassParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::utility
