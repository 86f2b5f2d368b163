#pragma once

#include "app/engine/playback/PlaybackMode.h"
#include "app/engine/playback/PlaybackSnapshot.h"
#include "app/engine/pool/DevicePool.h"
#include "app/interchange/audio/AudioExportTypes.h"
#include "app/interchange/audio/LameEncoder.h"

#include <optional>

namespace mirelo
{
struct LoopRangeTicks
{
    std::int64_t start = 0;
    std::int64_t end = 0;
};

struct AudioExportRequest
{
    juce::ValueTree document; ///< a deep copy taken on the message thread
    juce::String projectFile;
    juce::int64 documentIdentity = 0; ///< of the live document, for the device pool's sync
    double sampleRate = 48000.0;
    juce::File destination;
    AudioExportSettings settings;
    PlaybackMode mode = PlaybackMode::SONG;
    juce::String patternId;
    std::optional<LoopRangeTicks> loopRange;
    juce::StringArray soloStripIds;
    juce::File lameExecutable;
    bool preMaster = false; ///< leaves the Master strip's processing out (pattern bounce)
};

/** Renders the song, a pattern or the loop range to a file on an export thread, with a device
    pool and snapshot of its own so the live engine plays on untouched. Always owned through a
    shared pointer; the result reaches the callback once, on the message thread. */
class AudioExportJob
{
public:
    using Completion = std::function<void (AudioFileExportResult)>;

    /** Builds the job's devices and snapshot; none, with the error set, when the export cannot
        run. Message thread. */
    static std::shared_ptr<AudioExportJob> prepare (AudioExportRequest request,
                                                    HostedPluginFactory* pluginHost,
                                                    const DevicePool& livePool, juce::String& error);

    /** Queues the export; only the first call has an effect. Message thread. */
    void start (Completion completion);

    /** Any thread; the render stops before its next block and a running encoder is killed. */
    void cancel();

    std::atomic<double> progress { 0.0 };

    /** Any thread. */
    bool hasStarted() const noexcept { return started.load(); }
    bool hasFinished() const noexcept { return finished.load(); }

private:
    AudioExportJob() = default;
    void run();
    static void deliver (std::shared_ptr<AudioExportJob> job);

    AudioExportRequest request;
    std::weak_ptr<AudioExportJob> self;
    DevicePool devices;
    std::unique_ptr<LameRunner> lame;
    std::shared_ptr<PlaybackSnapshot> snapshot;
    SampleRange range;
    AudioFileExportResult result;
    Completion completion;
    std::atomic<bool> cancelRequested { false };
    std::atomic<bool> started { false };
    std::atomic<bool> finished { false };
};

/** The job's work on its snapshot: the file formats through the format writer, MP3 through a
    temporary 24-bit WAV and the encoder (lame may be null otherwise). Exceptions of devices
    become the result's message. Worker thread. */
AudioFileExportResult exportSnapshot (const PlaybackSnapshot& snapshot, const juce::File& destination,
                                      const AudioExportSettings& settings, SampleRange range,
                                      LameRunner* lame, const std::atomic<bool>& cancel,
                                      const std::function<void (double)>& progress);

/** Jobs whose result could not be posted; they live until the process ends. */
int parkedExportJobCount();
} // namespace mirelo
