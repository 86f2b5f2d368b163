#pragma once

#include "sampler/samples/Sample.h"
#include "sampler/samples/SpscRing.h"
#include "sampler/samples/WavReader.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace corvane::sampler
{
/** A sample that keeps its first frames in memory and reads the rest from disk in blocks on the
    streaming worker, so the audio thread never waits for the disk. A block that has not arrived
    plays as silence and counts as an underrun. */
class StreamingSample final : public Sample
{
public:
    static constexpr std::size_t preloadFrames = 4096;
    static constexpr std::size_t blockFrames = 1024;
    static constexpr int cacheSlots = 8;
    static constexpr int pendingEntries = 16;
    /** Blocks asked for beyond the one being read. A voice may cross more than two blocks in one
        render chunk (a 512-frame chunk two octaves up reads 2048 frames), so one block ahead
        would not arrive in time even when the worker keeps up. */
    static constexpr int readAheadBlocks = 4;

    /** Opens the file, which stays open while the sample lives, and reads the preload. */
    explicit StreamingSample (const std::filesystem::path& path);
    ~StreamingSample() override;

    /** Frames [first, end) that can be read in place; frames is null when the block of the index
        has not arrived (an underrun, counted as by frame). */
    struct Span
    {
        const StereoFrame* frames = nullptr;
        std::uint64_t first = 0, end = 0;
    };

    SampleInfo info() const override;
    FrameRead frame (std::uint64_t index) override; // audio thread

    /** Audio thread: what frame does for an index below the frame count, but answering with the
        whole run of frames around it in the same block. A span stays readable while the
        counter behind generation() keeps its value: only a call on this sample that takes
        arrived blocks moves it, as that may hand cache slots back to the worker. */
    Span span (std::uint64_t index);
    const std::uint64_t& generation() const;
    bool service() override; // streaming worker
    bool needsWorker() const override { return true; }
    std::uint64_t underruns() const override;
    std::uint64_t readErrors() const override;

private:
    struct State;
    std::unique_ptr<State> state;
};
} // namespace corvane::sampler
