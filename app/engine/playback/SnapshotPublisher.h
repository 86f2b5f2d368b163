#pragma once

#include "app/engine/playback/PlaybackSnapshot.h"
#include "app/engine/playback/RetainedQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace mirelo
{
/** Hands immutable playback snapshots from the message thread to the audio thread without a
    lock. A snapshot stays alive until the audio thread has acknowledged a newer version, and is
    freed on the message thread only. */
class SnapshotPublisher
{
public:
    /** A published snapshot kept alive; snapshot is the pointer `current` held for it. */
    struct RetainedSnapshot
    {
        std::int64_t version = 0;
        PlaybackSnapshot* snapshot = nullptr;
        std::shared_ptr<PlaybackSnapshot> owner;
    };

    SnapshotPublisher() = default;
    SnapshotPublisher (const SnapshotPublisher&) = delete;
    SnapshotPublisher& operator= (const SnapshotPublisher&) = delete;

    /** Stamps the snapshot with the next version, makes it current and frees what the audio
        thread has moved past. Returns the version, or 0 for an empty reference, which changes
        nothing. Message thread. */
    std::int64_t publish (std::shared_ptr<PlaybackSnapshot> snapshot);

    /** Frees every retained snapshot older than the acknowledged version. Message thread. */
    void collect();

    /** Frees every retained snapshot but the newest, whatever was acknowledged. Only while the
        audio callback is not running (the device has stopped). */
    void releaseAllButLatest();

    /** The newest snapshot, acknowledged as in use, or null before the first publish. Call once
        at the start of a block and use only what it returns for that block. Audio thread: two
        word-sized memory operations, no lock, no allocation. */
    const PlaybackSnapshot* readAndAcknowledge() noexcept
    {
        const auto* snapshot = readCurrent();
        if (snapshot != nullptr)
            acknowledge (*snapshot);
        return snapshot;
    }

    /** The two halves of readAndAcknowledge, apart so that a test can put a publish between
        them. Audio thread. */
    const PlaybackSnapshot* readCurrent() const noexcept { return current.load (std::memory_order_acquire); }
    void acknowledge (const PlaybackSnapshot& inUse) noexcept
    {
        // Relaxed is enough: a stale value on the message thread only delays freeing.
        acknowledgedVersion.store (inUse.version, std::memory_order_relaxed);
    }

    /** The version the audio thread last acknowledged. Message thread. */
    std::int64_t acknowledged() const noexcept
    {
        return acknowledgedVersion.load (std::memory_order_relaxed);
    }

    /** Versions of the retained snapshots, oldest first. Message thread. */
    std::vector<std::int64_t> retainedVersions() const { return retained.versions(); }

private:
    std::atomic<PlaybackSnapshot*> current { nullptr };
    std::atomic<std::int64_t> acknowledgedVersion { 0 }; // written by the audio thread only
    std::int64_t versionCounter = 0;
    RetainedQueue<RetainedSnapshot> retained;
};
} // namespace mirelo
