#pragma once

#include "app/engine/devices/Device.h"
#include "app/engine/playback/DelayLine.h"
#include "app/engine/playback/PlaybackMode.h"
#include "app/project/automation/AutomationCurve.h"
#include "app/project/automation/AutomationTouch.h"
#include "app/project/timebase/MeterMap.h"
#include "app/project/timebase/TempoMap.h"
#include "app/project/wav/DecodedSample.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace mirelo
{
class DeviceFactory;

/** The immutable render description the message thread builds and the audio thread reads: the
    mixer as a checked routing graph in processing order with its latency compensation worked
    out, the channels, patterns, clips, time base and automation, all as plain arrays and
    indices (-1 means none). It holds every device, touch overlay and decoded asset it points to,
    so all of them outlive it.

    Published through SnapshotPublisher, which stamps the version; freed on the message thread
    only. Once published, only the rendering thread writes, and only the delay lines. */
struct PlaybackSnapshot
{
    /** Stamped by SnapshotPublisher::publish; it must stay the first member. */
    std::int64_t version = 0;

    struct ParamLane
    {
        std::int32_t paramIndex = 0;
        std::vector<automation_curve::Point> points; ///< values 0 to 1
        AutomationTouchOverlay* overlay = nullptr;
    };

    struct Send
    {
        std::int32_t target = -1; ///< the receiving bus strip
        float level = 1.0f;       ///< linear; sends take the post-fader signal
        DelayLine delay;
    };

    struct Insert
    {
        Device* device = nullptr; ///< null when the factory had none
        std::int32_t latency = 0; ///< samples, as the device reported at build time
        bool bypassed = false;
        std::vector<ParamLane> paramLanes;
    };

    struct Strip
    {
        float gainLinear = 1.0f;
        double gainDb = 0.0;
        float pan = 0.0f;                                ///< -1 .. 1, stored unclamped
        bool active = true;                              ///< audible after mute and solo
        std::vector<automation_curve::Point> gainPoints; ///< dB
        std::vector<automation_curve::Point> panPoints;
        AutomationTouchOverlay* gainOverlay = nullptr;
        AutomationTouchOverlay* panOverlay = nullptr;
        std::vector<Send> sends;
        std::int32_t output = -1; ///< the strip that takes the serial output
        DelayLine inputDelay;     ///< delays the direct input (instruments, clips)
        DelayLine outputDelay;    ///< delays the serial output
        std::vector<Insert> inserts;
        std::int32_t insertLatency = 0; ///< summed latency of the active inserts

        /** Left and right gain at a timeline tick: the fader (touch, then automation, then the
            static value) through a pan law that keeps the centre at unity; 0 and 0 for an
            inactive strip. Audio thread, allocates nothing. */
        std::pair<float, float> gainsAt (double tick) const noexcept;
    };

    struct Channel
    {
        Device* device = nullptr;
        std::int32_t strip = 0;
        std::vector<ParamLane> paramLanes;
        float leftGain = 1.0f; ///< level and pan, for devices that do not apply them themselves
        float rightGain = 1.0f;
    };

    struct Note
    {
        std::int64_t tick = 0; ///< after swing
        std::int32_t durationTicks = 1;
        std::int32_t noteNumber = 60;
        float velocity = 0.0f;
    };

    struct Part
    {
        std::int32_t channel = 0;
        std::vector<Note> notes;
    };

    struct Pattern
    {
        std::int64_t lengthTicks = 0;
        std::vector<Part> parts;
    };

    struct PatternClip
    {
        std::int32_t patternIndex = 0;
        std::int64_t startTick = 0;  ///< where the clip starts on the timeline
        std::int64_t offsetTick = 0; ///< pattern position at the clip's start
        std::int64_t lengthTicks = 0;
        bool loop = false;
    };

    struct AudioClip
    {
        std::int32_t strip = -1;
        std::int32_t assetIndex = 0; ///< into audioAssets
        std::int64_t startSample = 0;
        std::int64_t endSample = 0;    ///< exclusive
        std::int64_t sourceOffset = 0; ///< asset frames
        std::int64_t sourceFrames = 0;
        double rateRatio = 1.0;       ///< asset rate / build rate
        float gain = 1.0f;            ///< linear
        std::int64_t fadeSamples = 0; ///< de-click fade at each end
    };

    double initialBpm = 120.0;
    TempoMap tempoMap;
    MeterMap meterMap;
    bool timeBaseValid = false;
    std::int32_t sampleRate = 48000;
    std::int32_t ppq = 960;
    std::vector<Channel> channels;
    std::vector<Pattern> patterns;
    std::vector<Strip> strips;
    std::int32_t masterIndex = -1;
    std::vector<std::int32_t> order;       ///< every strip once, sources before what they feed
    std::vector<PatternClip> patternClips; ///< ascending start tick
    std::vector<AudioClip> audioClips;     ///< ascending start sample
    std::int32_t liveChannel = -1;
    std::int32_t outputLatency = 0;
    std::int64_t songEndSample = 0;
    std::int64_t loopStartSample = 0; ///< the loop fields are set by the caller after build
    std::int64_t loopEndSample = 0;
    bool loopEnabled = false;
    juce::String error; ///< the first build error; a snapshot with one renders silence
    std::int32_t omittedAudioClips = 0;
    std::vector<std::shared_ptr<Device>> devices;
    std::vector<std::shared_ptr<AutomationTouchOverlay>> overlays;
    std::vector<std::shared_ptr<const DecodedSample>> audioAssets;

    /** Compiles the project tree into a new snapshot. Never fails as a call: problems land in
        error (the first one found), omittedAudioClips and the log. A tree that is not a valid
        PROJECT gives a snapshot at its defaults. sampleRate 0 or less means 48000; factory
        provides the devices and decoded assets; touchResolver may be null (offline export).
        Message thread, or an export job's thread with its own factory. */
    static std::shared_ptr<PlaybackSnapshot>
    build (const juce::ValueTree& project, double sampleRate, DeviceFactory& factory,
           PlaybackMode playbackMode, const juce::String& selectedPatternId,
           const juce::String& selectedInstrumentId, const juce::StringArray& soloedStripIds,
           bool bypassMaster, AutomationTouchResolver* touchResolver,
           const juce::StringArray& mutedChannelIds, const juce::StringArray& soloedChannelIds);

    /** Plays every looping pattern clip once: no loop, and no longer than its pattern. */
    void playPatternClipsOnce();

    /** Keeps the first error only. */
    void setError (const juce::String& text);

    /** True when both have the same strips, routes, sends and delay lengths. */
    bool hasSameDelayLayoutAs (const PlaybackSnapshot& other) const;

    /** Takes over the other snapshot's delay storage when the layouts are the same, so playback
        continues through the delay lines instead of restarting them from silence; returns
        whether it did. Message thread, before this snapshot is published. */
    bool continueDelayStateFrom (const PlaybackSnapshot& previous);

    /** True when rendering this snapshot sounds exactly like rendering the other: every field but
        the version and the delay lines' contents is equal, devices, overlays and assets by
        identity. */
    bool playsTheSameAs (const PlaybackSnapshot& other) const;
};

/** 10 to the power dB / 20. */
float dbToGain (double dB);
} // namespace mirelo
