#pragma once

#include "effects/delay/DelayEngine.h"
#include "effects/delay/TapTempo.h"
#include "plugin/Base.h"
#include "plugin/presets/ProductPresets.h"

#include <atomic>
#include <memory>

namespace corvane::delay
{
/** Corvane Delay: the echo engine on one or two channels, its tempo from the "tempo" parameter,
    a tapped tempo or the host, taps from the editor and from MIDI note 60, and a tap-pattern
    recorder. A 30 Hz timer writes tapped tempos and recorded patterns into the parameters. */
class Processor : public plugin::Base, private juce::Timer
{
public:
    /** What an editor browses presets with; it owns them. */
    using Presets = presets::ProductPresets;

    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    /** Allocates nothing and takes no lock; consumes the MIDI. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** 2200 s: with feedback near its top the repeats ring for a long time. */
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The engine's record from the raw parameter values. Any thread: it only loads atomics. */
    Settings readSettings() const noexcept;

    /** The library "Delay" with the factory lists and the user presets, and the compare slots,
        over the preset value set. Message thread. */
    Presets buildPresets();

    /** Asks the audio thread for one tap now. Any thread. */
    void requestTap() noexcept { tapRequest.store (true); }
    /** Starts or finishes a pattern recording. Any thread. */
    void requestRecord() noexcept { recordRequest.store (true); }
    /** Whether a pattern recording takes taps. Any thread. */
    bool isRecording() const noexcept { return recordingShown.load(); }
    /** Output peak magnitudes of the last block; the left one again for mono. Any thread. */
    float peakLeft() const noexcept { return leftPeak.load(); }
    float peakRight() const noexcept { return rightPeak.load(); }

    /** What the engine runs on; for tests. Audio thread. */
    const Engine& engineForTests() const noexcept { return engine; }

    /** The timer's work, for tests that run it without waiting. Message thread. */
    void writeTapsToParameters() { timerCallback(); }

private:
    void timerCallback() override;
    void tap (std::uint64_t position, Settings& settings);
    void finishPattern (Settings& settings);
    void applyPattern (const Settings& pattern, Settings& settings) const;
    bool isOn (const std::atomic<float>* value) const noexcept { return value->load() > 0.5f; }
    void setParameterInGesture (const char* id, float plainValue);

    // Audio thread, after prepare.
    Engine engine;
    TapTempo tapTempo;
    PatternRecorder recorder;
    Settings recordedPattern;
    bool recording = false;
    bool patternActive = false;
    std::uint64_t samplePosition = 0;
    double tappedTempo = 0.0;
    double lastTempoParameter = 120.0;

    // Written by the audio thread once a pattern is finished, read by the timer while
    // patternPending is set.
    Settings patternHandOver;

    std::atomic<bool> recordRequest { false };
    std::atomic<bool> recordingShown { false };
    std::atomic<bool> patternPending { false };
    std::atomic<bool> patternReleaseRequest { false };
    std::atomic<bool> tapRequest { false };
    std::atomic<double> tappedTempoForTimer { 0.0 };
    std::atomic<float> leftPeak { 0.0f }, rightPeak { 0.0f };

    // Raw parameter values, looked up once, in layout order.
    struct Handles;
    std::unique_ptr<Handles> handles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::delay
