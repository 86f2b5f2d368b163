#pragma once

#include <cstdint>

namespace mirelo
{
/** The immutable render description the message thread builds and the audio thread reads.
    Published through SnapshotPublisher, which stamps the version; freed on the message thread
    only. */
struct PlaybackSnapshot
{
    /** Stamped by SnapshotPublisher::publish; it must stay the first member. */
    std::int64_t version = 0;
};
} // namespace mirelo
