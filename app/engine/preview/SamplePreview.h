#pragma once

#include "app/engine/playback/RetainedQueue.h"
#include "app/engine/preview/SamplePreviewData.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace mirelo
{
/** Plays one previewed sample into the device output, resampled to the device rate, apart from
    the project and the transport. Samples reach the audio thread through versioned entries that
    are freed on the message thread only, after the audio thread has moved past them. */
class SamplePreview
{
public:
    /** A published sample kept alive; data is null for a stop entry. */
    struct RetainedPreview
    {
        std::int64_t version = 0;
        const SamplePreviewData* data = nullptr;
        std::shared_ptr<const SamplePreviewData> owner;
    };

    SamplePreview() = default;
    SamplePreview (const SamplePreview&) = delete;
    SamplePreview& operator= (const SamplePreview&) = delete;

    /** Plays the data from its beginning at the next block; an empty reference stops. Message
        thread. */
    void publish (std::shared_ptr<const SamplePreviewData> data);

    /** Frees the entries the audio thread has moved past. Message thread (the browser's timer). */
    void releaseRetired();

    /** Whether entries older than the newest still wait to be freed. Message thread. */
    bool hasRetiredEntries() const noexcept { return retained.size() >= 2; }

    /** Frees every entry but the newest. Only while the audio callback is not running. */
    void releaseAllButLatest();

    /** At device start, callback not running: takes the rate (48000 unless above 0) and marks the
        current entry finished, so a preview does not resume after a restart. */
    void prepare (double deviceSampleRate);

    /** At device stop, callback not running: as prepare, keeping the rate. */
    void reset();

    /** Adds the sounding sample into every channel of the output. Audio thread; no allocation,
        no lock. */
    void process (juce::AudioBuffer<float>& output) noexcept;

    /** Whether the preview still sounds. Any thread. */
    bool isActive() const noexcept { return active.load (std::memory_order_relaxed); }

    /** Versions of the retained entries, oldest first. Message thread. */
    std::vector<std::int64_t> retainedVersions() const { return retained.versions(); }

private:
    void markCurrentFinished();

    std::atomic<const RetainedPreview*> current { nullptr };
    std::atomic<std::int64_t> acknowledgedVersion { 0 }; // written by the audio thread
    std::atomic<bool> active { false };
    std::int64_t versionCounter = 0;
    RetainedQueue<RetainedPreview> retained;

    // Audio thread, and the device start and stop notifications.
    const RetainedPreview* lastEntry = nullptr;
    std::int64_t finishedVersion = 0; ///< must not start playing again
    double position = 0.0;            ///< in source samples
    double sampleRate = 48000.0;      ///< of the device
};
} // namespace mirelo
