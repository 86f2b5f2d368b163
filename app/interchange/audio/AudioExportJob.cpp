/*
 * Prepares an export, renders it on a pool thread and hands the result back through the message
 * loop. prepare builds the devices first, the snapshot from them and then the sample range from
 * the snapshot's tempo map, giving up with a sentence when a step fails. start queues run, which
 * stores the result, and deliver then passes the job itself to the message thread. Shared
 * ownership keeps the job alive along that path, while cancel reaches the render through an atomic
 * flag.
 */
#include "app/interchange/audio/AudioExportJob.h"

#include "app/interchange/audio/ExportThreadPool.h"
#include "app/interchange/audio/FormatSink.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <mutex>

namespace mirelo
{
namespace
{
// The mutex is needed because pool threads append while another thread may be asking for the
// count.
struct ParkedJobs
{
    std::mutex mutex;
    std::vector<std::shared_ptr<AudioExportJob>> jobs;
};

ParkedJobs& parkedJobs()
{
    static auto* parked = new ParkedJobs(); // never freed, so no job is destroyed at exit either
    return *parked;
}

// A snapshot that was built can still be unfit to export. Returns the first problem found, or an
// empty string when the render may start.
juce::String preparedSnapshotProblem (const PlaybackSnapshot& snapshot, const DevicePool& devices,
                                      bool hasRange)
{
    if (!devices.warnings().isEmpty())
        return "Export could not load every source or plugin:\n" + devices.warnings().joinIntoString ("\n");
    if (snapshot.error.isNotEmpty())
        return "Export mixer error: " + snapshot.error;
    if (snapshot.omittedAudioClips > 0)
        return missingClipsText (snapshot.omittedAudioClips);
    // The song's length matters only without a range, because a range brings its own end.
    if (!hasRange && snapshot.songEndSample < 1)
        return "There is no timeline audio to export.";
    if (snapshot.masterIndex < 0 || snapshot.masterIndex >= (std::int32_t) snapshot.strips.size())
        return "The export snapshot has no Master strip.";
    return {};
}

// At a constant 120 beats per minute, 960 ticks per beat and 48000 Hz, ticks 1920 to 3840 are
// seconds 1 to 2 and so samples 48000 to 96000. range counts as present only after every check has
// passed.
juce::String convertLoopRange (const PlaybackSnapshot& snapshot, const LoopRangeTicks& ticks,
                               SampleRange& range)
{
    if (ticks.start < 0 || ticks.end <= ticks.start || snapshot.sampleRate < 1 || snapshot.ppq < 1)
        return "The loop export range is invalid.";
    const double rate = snapshot.sampleRate;
    const double endSeconds = snapshot.tempoMap.ticksToSeconds (ticks.end);
    // Tested in floating point before the conversion, since turning a double beyond the 64-bit
    // range into an integer is undefined in C++.
    if (!std::isfinite (endSeconds) || endSeconds * rate > 9223372036854775806.0)
        return "The loop export range is too large.";
    range.start = snapshot.tempoMap.ticksToSamples (ticks.start, rate);
    range.end = snapshot.tempoMap.ticksToSamples (ticks.end, rate);
    if (range.start < 0)
        return "The loop export range is too large.";
    // Ticks can lie closer together than samples, so a valid tick range may still contain no
    // sample.
    if (range.end <= range.start)
        return "The loop export range collapses at the current sample rate.";
    range.present = true;
    return {};
}

AudioFileExportResult exportWithoutCatching (const PlaybackSnapshot& snapshot, const juce::File& destination,
                                             const AudioExportSettings& settings, SampleRange range,
                                             LameRunner* lame, const std::atomic<bool>& cancel,
                                             const std::function<void (double)>& progress)
{
    AudioFileExportResult result;
    if (settings.format != 3)
        return FormatSink::open (result, snapshot, destination, settings, &cancel, progress, 512, range);

    // Deletes its file when this function is left by any route, so the WAV lasts just long enough
    // for the encoder to read it.
    juce::TemporaryFile wav (".wav");
    auto wavSettings = settings;
    wavSettings.format = 0;
    wavSettings.bitsPerSample = 24;
    wavSettings.floatingPoint = false;
    FormatSink::open (
        result, snapshot, wav.getFile(), wavSettings, &cancel,
        [&progress] (double value)
        {
            // Rendering fills the first nine tenths of the bar and encoding the last: a half-done
            // render reports 0.45, a half-done encode 0.95.
            if (progress)
                progress (0.9 * value);
        },
        512, range);
    // The render was given the temporary path and WAV settings, so the result is pointed back at
    // the requested MP3, before the failure return as well.
    result.destination = destination;
    result.format = 3;
    if (!result.ok)
        return result;

    LameResult encoded;
    if (lame == nullptr)
        encoded.message = "MP3 export requires LAME. Locate lame.exe in Settings > Export.";
    else
        encodeMp3WithLame (*lame, encoded, wav.getFile(), destination, settings.mp3Mode, &cancel,
                           [&progress] (double value)
                           {
                               if (progress)
                                   progress (0.9 + 0.1 * value);
                           });
    // Only the outcome is replaced; the frame counts and peak of the render stay in the result.
    if (!encoded.ok)
    {
        result.ok = false;
        result.cancelled = encoded.cancelled;
        result.message = encoded.message;
    }
    return result;
}
} // namespace

AudioFileExportResult exportSnapshot (const PlaybackSnapshot& snapshot, const juce::File& destination,
                                      const AudioExportSettings& settings, SampleRange range,
                                      LameRunner* lame, const std::atomic<bool>& cancel,
                                      const std::function<void (double)>& progress)
{
    const auto failed = [&] (const juce::String& message)
    {
        AudioFileExportResult result;
        result.destination = destination;
        result.format = settings.format;
        result.message = message;
        return result;
    };
    // Turning exceptions into a failed result lets run still set its finished flag and deliver
    // still answer the callback.
    try
    {
        return exportWithoutCatching (snapshot, destination, settings, range, lame, cancel, progress);
    }
    catch (const std::exception& e)
    {
        return failed ("Export failed: " + juce::String (e.what()));
    }
    catch (...)
    {
        return failed ("Export failed because a source or plugin threw an exception.");
    }
}

std::shared_ptr<AudioExportJob> AudioExportJob::prepare (AudioExportRequest request,
                                                         HostedPluginFactory* pluginHost,
                                                         const DevicePool& livePool, juce::String& error)
{
    error.clear();
    // The finite test also catches NaN, which the comparison with zero would let through.
    if (!request.document.isValid() || !std::isfinite (request.sampleRate) || request.sampleRate <= 0.0)
    {
        error = "The export project or sample rate is invalid.";
        return nullptr;
    }
    if (request.loopRange.has_value() && request.mode != PlaybackMode::SONG)
    {
        error = "Loop-range export is available only for the SONG arrangement.";
        return nullptr;
    }

    std::shared_ptr<AudioExportJob> job (new AudioExportJob());
    // A weak reference, because a strong one to itself would keep the job alive forever.
    job->self = job;
    job->request = std::move (request);
    // The parameter has been moved from, so everything below reads the job's own request.
    const auto& r = job->request;

    if (r.settings.format == 3)
    {
        if (!r.lameExecutable.existsAsFile())
        {
            error = "MP3 export requires LAME. Locate lame.exe in Settings > Export.";
            return nullptr;
        }
        job->lame = std::make_unique<LameRunner> (r.lameExecutable);
    }

    auto& devices = job->devices;
    devices.setHost (pluginHost);
    devices.setProcessingMode (1);
    devices.prepare (r.sampleRate, 512);
    // juce::File expects an absolute path, so an empty or relative one becomes an empty File
    // instead.
    devices.syncWithProject (r.documentIdentity, r.document,
                             juce::File::isAbsolutePath (r.projectFile) ? juce::File (r.projectFile)
                                                                        : juce::File());
    devices.adoptFrom (livePool);

    job->snapshot = PlaybackSnapshot::build (r.document, r.sampleRate, devices, r.mode, r.patternId, {},
                                             r.soloStripIds, r.preMaster, nullptr, {}, {});
    if (job->snapshot == nullptr)
    {
        error = "The export snapshot could not be built.";
        return nullptr;
    }
    auto& snapshot = *job->snapshot;
    // Has to follow the build, as the conversion uses the snapshot's tempo map. A loop range
    // implies SONG mode by the check above, so the two branches never compete.
    if (r.loopRange.has_value())
    {
        if (error = convertLoopRange (snapshot, *r.loopRange, job->range); error.isNotEmpty())
            return nullptr;
    }
    else if (r.mode == PlaybackMode::PAT)
    {
        snapshot.playPatternClipsOnce();
    }

    if (error = preparedSnapshotProblem (snapshot, devices, job->range.present); error.isNotEmpty())
        return nullptr;
    return job;
}

void AudioExportJob::start (Completion callback)
{
    // The atomic exchange lets exactly one caller through; the callback of a later call is dropped
    // without being run.
    if (started.exchange (true))
        return;
    completion = std::move (callback);
    // The strong reference keeps the job alive even if the caller lets go of its own. The lambda
    // is mutable so that it can move that reference into deliver and keep none itself.
    exportThreadPool().addJob (
        [job = self.lock()]() mutable
        {
            job->run();
            deliver (std::move (job));
        });
}

void AudioExportJob::cancel()
{
    cancelRequested = true;
    // prepare sets lame before handing the job out and nothing replaces it later, so this read
    // needs no lock.
    if (lame != nullptr)
        lame->kill();
}

void AudioExportJob::run()
{
    result =
        exportSnapshot (*snapshot, request.destination, request.settings, range, lame.get(), cancelRequested,
                        [this] (double value) { progress.store (value, std::memory_order_relaxed); });
    // Set once the result is stored but before delivery, so hasFinished can be true while the
    // callback has yet to run.
    finished = true;
}

void AudioExportJob::deliver (std::shared_ptr<AudioExportJob> job)
{
    // The message owns the job from here, so the worker never holds the last reference.
    auto* held = new std::shared_ptr<AudioExportJob> (std::move (job));
    // The capture is a raw pointer, so if posting fails the discarded lambda frees nothing and the
    // code below still has the job.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
        juce::MessageManager::callAsync (
            [held]
            {
                const std::unique_ptr<std::shared_ptr<AudioExportJob>> owned (held);
                auto& delivered = **owned;
                // Moved out so that whatever the callback captured goes when this message ends,
                // even if others still hold the job. A callback that captured the job would
                // otherwise keep it alive in a cycle.
                auto callback = std::move (delivered.completion);
                delivered.completion = nullptr;
                if (callback)
                    callback (delivered.result);
            }))
        return;

    // Letting go here could destroy the devices on the worker thread, so the job is parked and its
    // callback stays uncalled.
    const std::lock_guard<std::mutex> lock (parkedJobs().mutex);
    parkedJobs().jobs.push_back (std::move (*held));
    delete held;
}

int parkedExportJobCount()
{
    const std::lock_guard<std::mutex> lock (parkedJobs().mutex);
    return (int) parkedJobs().jobs.size();
}
} // namespace mirelo
