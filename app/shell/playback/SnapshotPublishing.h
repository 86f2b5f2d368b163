#pragma once

#include "app/engine/playback/PlaybackMode.h"
#include "app/engine/playback/PlaybackSnapshot.h"

#include <functional>
#include <optional>

namespace mirelo
{
class DeviceFactory;

/** The play state the main component compiles into each snapshot besides the document. */
struct PlaybackPublishRequest
{
    juce::int64 documentIdentity = 0; ///< silenced clips are reported once per document and count
    double deviceSampleRate = 48000.0;
    PlaybackMode playbackMode = PlaybackMode::SONG;
    juce::String selectedPatternId;    ///< the pattern selected in the patterns view
    juce::String selectedInstrumentId; ///< the channel that takes live MIDI
    juce::StringArray soloedStripIds;
    AutomationTouchResolver* touchResolver = nullptr;
    juce::StringArray mutedChannelIds;
    juce::StringArray soloedChannelIds;

    struct TickRange
    {
        juce::int64 start = 0;
        juce::int64 end = 0;
    };
    std::optional<TickRange> loopRangeTicks; ///< used when 0 <= start < end
};

/** What one tick of publishing leaves for the main window to show. */
struct PlaybackPublishOutcome
{
    bool published = false;           ///< the snapshot differed from the last one and was handed on
    juce::String statusText;          ///< "Mixer offline: " and the build error, or empty
    juce::String silencedClipsReport; ///< a new report of silenced audio clips, or empty
};

/** The build at the heart of publishing (PlaybackPublishing): builds the playback snapshot and
    hands it to the publish function only when it would play differently from the last one
    handed on, so the audio thread is not switched needlessly. A snapshot with the same delay
    layout continues the delay lines of the one before, so a republished mixer neither clicks
    nor restarts its compensation from silence. Message thread. */
class SnapshotPublishing
{
public:
    using PublishFunction = std::function<void (std::shared_ptr<PlaybackSnapshot>)>;

    explicit SnapshotPublishing (PublishFunction publish);

    /** Call after the device pool (the factory) has been synchronised with the project. */
    PlaybackPublishOutcome publishPlaybackSnapshot (const juce::ValueTree& project, DeviceFactory& pool,
                                                    const PlaybackPublishRequest& request);

    /** The snapshot handed on last; null before the first. */
    const std::shared_ptr<PlaybackSnapshot>& lastPublished() const noexcept { return published; }

private:
    juce::String reportSilencedClips (const PlaybackSnapshot& snapshot, juce::int64 documentIdentity);

    PublishFunction publish;
    std::shared_ptr<PlaybackSnapshot> published;
    int reportedClipCount = 0;
    juce::int64 reportedDocument = 0;
};

/** "3 audio clips silenced: missing or undecodable assets." */
juce::String silencedClipsText (int count);
} // namespace mirelo
