#pragma once

#include "app/engine/audiodevice/AudioDeviceSettings.h"
#include "app/engine/callback/RecordedMidiEvent.h"
#include "app/engine/devices/PolySynth.h"
#include "app/engine/midi/MidiInputHub.h"
#include "app/engine/playback/Metronome.h"
#include "app/engine/playback/SnapshotPublisher.h"
#include "app/engine/preview/SamplePreview.h"
#include "app/engine/recording/AudioTakeRecorder.h"
#include "app/engine/render/SnapshotRenderer.h"
#include "app/engine/render/StripMeters.h"
#include "app/project/timebase/MeterMap.h"
#include "app/project/timebase/TempoMap.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace mirelo
{
/** The real-time core: the audio device's callback, rendering the newest playback snapshot with
    the metronome, the built-in synth for live MIDI, the sample preview and the take recorder, and
    the message-thread control of the device. Message thread, except where noted. */
class Engine : public juce::AudioIODeviceCallback, public juce::ChangeListener, public juce::AsyncUpdater
{
public:
    Engine();
    ~Engine() override;

    Engine (const Engine&) = delete;
    Engine& operator= (const Engine&) = delete;

    // Device control.
    void startAudio();
    void shutdownAudio();
    bool enableAudioInput (bool enable, juce::String& error);
    bool startAudioRecording (const juce::File& file, juce::String& error);
    void stopAudioRecording (std::function<void (const AudioTake&)> onFinished);
    void setAudioRecordingActive (bool value);
    void saveDeviceSettings();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Whether an audio device is open with at least one output channel running; false while
        none was found and after the device went away under the application. */
    bool hasOpenOutput() const;
    /** Whether the open device stopped under the application (a sound server that quit); the
        engine then waits to open it again. */
    bool isDeviceLost() const noexcept { return lostSetup.has_value(); }
    /** Notices a device that went away and, at most once a second, tries to open it again with
        the same setup; true when it came back with this call. Message thread. */
    bool reviveLostDevice (double nowMs);

    // Sample preview.
    bool previewSample (const juce::File& file, float gain, juce::String& error);
    void stopPreview();

    /** Starts a MIDI flush; returns its generation. */
    std::uint64_t beginMidiFlush();
    /** Ends every flush up to the generation; returns the previous released value. */
    std::uint64_t releaseMidiFlush (std::uint64_t generation);

    /** Counts a state change and tells the owner, at once on the message thread, else later. */
    void notifyStateChanged();
    void handleAsyncUpdate() override;

    // Device thread.
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceStopped() override;

    /** One rendered segment of the last block. */
    struct SegmentTrace
    {
        std::int64_t start = 0;
        int offset = 0;
        int length = 0;
        bool resetNotes = false;
    };

    /** What the last block rendered, for tests and diagnostics: the segment count and the first
        few segments. Written by the audio thread. */
    struct BlockTrace
    {
        static constexpr int kept = 8;
        int segments = 0;
        std::array<SegmentTrace, kept> first {};
    };

    std::function<void()> onStateChanged;
    /** Gets, on the message thread, every take the device's stop or restart ended. */
    std::function<void (const AudioTake&)> onAbortedTake;

    juce::AudioDeviceManager deviceManager;
    AudioDeviceSettings settings { juce::File() };
    std::atomic<bool> playing { false };
    std::atomic<std::int64_t> playheadSample { 0 };
    Metronome metronome;
    std::atomic<std::uint32_t> timeSignature { 0x40004 }; ///< numerator << 16 | denominator
    SnapshotPublisher publisher;
    SnapshotRenderer renderer;
    StripMeters meters;
    MidiInputHub midiInput { true, juce::File() };
    PolySynth synth;
    SamplePreview preview;
    juce::MidiBuffer liveMidi, flushMidi, segmentMidi; // audio thread, reserved at device start
    std::atomic<float> masterPeak { 0.0f }, peakLeft { 0.0f }, peakRight { 0.0f };
    std::atomic<std::int32_t> renderLatency { 0 };
    std::atomic<std::int64_t> audiblePosition { 0 };
    std::atomic<bool> metronomeEnabled { false };
    std::atomic<bool> recordingActive { false };
    std::atomic<std::int32_t> droppedMidiEvents { 0 };
    std::atomic<std::int64_t> stateChangeCounter { 0 };
    std::atomic<std::uint64_t> flushRequested { 0 }, flushAcknowledged { 0 }, flushReleased { 0 };
    std::atomic<std::int64_t> loopWrapCount { 0 };
    juce::AbstractFifo recordedMidiFifo { ringSize };
    std::array<RecordedMidiEvent, 4096> recordedMidi {};
    AudioTakeRecorder recorder;
    std::int32_t deviceInputLatency = 0, deviceOutputLatency = 0;
    double deviceSampleRate = 48000.0;
    std::int32_t deviceBlockSize = 0;
    std::atomic<std::int64_t> startGeneration { 0 };
    std::atomic<std::int64_t> acceptedGeneration { 0 };
    bool inputOptIn = false;
    juce::String rememberedInputName;
    juce::BigInteger rememberedInputChannels;
    bool audioStarted = false;
    TempoMap tempoMap;
    MeterMap meterMap;
    BlockTrace lastBlock;

private:
    static constexpr int ringSize = 4096;

    struct Segment
    {
        int length = 0;
        bool wrapped = false;
    };

    void rememberApplied();
    Segment advance (std::int64_t& pos, int remaining, bool loopActive, std::int64_t loopStart,
                     std::int64_t loopEnd) const noexcept;
    void captureMidi (int offset, int length, std::int64_t segmentStart) noexcept;
    std::int64_t audibleWhilePlaying (bool looping, std::int64_t loopStart,
                                      std::int64_t loopEnd) const noexcept;
    void clearOutputs (float* const* outputs, int numOutputs, int numSamples) noexcept;

    juce::AudioBuffer<float> metronomeBus;   // two channels, sized at device start
    juce::AudioBuffer<float> metronomeDelay; // two seconds, circular
    std::int32_t metronomeDelayWrite = 0;
    std::int64_t expectedStart = 0;
    int workingBlockSize = 512;

    // Callback state: audio thread, reset at device start.
    std::uint64_t lastTempoMapVersion = 0;
    bool hasTempoMapVersion = false;
    std::int64_t lastEndSample = 0;
    double lastEndTicks = 0.0;
    bool remapValid = false;
    bool wasPlaying = false;
    bool wrappedAtEnd = false;
    std::int64_t latencyAnchor = 0;
    std::int64_t samplesSinceAnchor = 0;
    std::int64_t lastLoopStart = 0, lastLoopEnd = 0;
    bool lastLoopOn = false;

    std::shared_ptr<Engine*> alive; // lets posted messages outlive the engine safely
    std::optional<juce::AudioDeviceManager::AudioDeviceSetup> lostSetup; // message thread
    juce::String lostDeviceType;
    double lastReviveMs = 0.0;
};
} // namespace mirelo
