#pragma once

#include <cstdint>

namespace corvane::sampler
{
/** What a sample file holds. */
struct SampleInfo
{
    std::uint64_t frames = 0;
    double sampleRate = 48000.0; ///< Hz
    int channels = 1;
};

/** One frame as the sampler reads it; mono data carries the same value on both sides. */
struct StereoFrame
{
    float left = 0.0f;
    float right = 0.0f;
};

/** A frame and whether it could be delivered now: false only for a streaming underrun, when the
    frame is silence. */
struct FrameRead
{
    StereoFrame value;
    bool delivered = true;
};

/** A sample the sampler plays, owned by its instrument. */
class Sample
{
public:
    virtual ~Sample() = default;

    virtual SampleInfo info() const = 0;

    /** Audio thread. An index past the end gives silence. */
    virtual FrameRead frame (std::uint64_t index) = 0;

    /** Streaming worker: one piece of background work; true when something was done. */
    virtual bool service() { return false; }

    virtual bool needsWorker() const { return false; }
    virtual std::uint64_t underruns() const { return 0; }
    virtual std::uint64_t readErrors() const { return 0; }
};
} // namespace corvane::sampler
