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

    /** Opens the file, which stays open while the sample lives, and reads the preload. */
    explicit StreamingSample (const std::filesystem::path& path);
    ~StreamingSample() override;

    SampleInfo info() const override;
    FrameRead frame (std::uint64_t index) override; // audio thread
    bool service() override;                        // streaming worker
    bool needsWorker() const override { return true; }
    std::uint64_t underruns() const override;
    std::uint64_t readErrors() const override;

private:
    struct State;
    std::unique_ptr<State> state;
};
} // namespace corvane::sampler
