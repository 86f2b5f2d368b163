/*
 * Publishing keeps ownership in the retained queue while the audio thread sees only a raw pointer,
 * and entries leave the queue as acknowledgements arrive.
 */
#include "app/engine/playback/SnapshotPublisher.h"

namespace mirelo
{
std::int64_t SnapshotPublisher::publish (std::shared_ptr<PlaybackSnapshot> snapshot)
{
    if (snapshot == nullptr)
        return 0;

    const auto version = ++versionCounter;
    snapshot->version = version;
    // Taken before the move below empties snapshot; the queue owns the object before the pointer
    // becomes visible.
    auto* pointer = snapshot.get();
    retained.append ({ version, pointer, std::move (snapshot) });
    // Release: the audio thread must see the finished snapshot, version included.
    current.store (pointer, std::memory_order_release);

    retained.dropOlderThan (acknowledgedVersion.load (std::memory_order_relaxed));
    return version;
}

void SnapshotPublisher::collect()
{
    retained.dropOlderThan (acknowledgedVersion.load (std::memory_order_relaxed));
}

void SnapshotPublisher::releaseAllButLatest()
{
    retained.dropAllButLatest();
}
} // namespace mirelo
