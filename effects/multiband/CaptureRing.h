#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace corvane::multiband
{
/** The raw input and output samples the editor's spectrum reads: one writer (the audio thread,
    only while a reader has claimed the ring), one reader. Frames are relaxed atomic words; the
    writer publishes a count with release once per block after the frames it covers, and the reader
    reads that count with acquire, never beyond it. An epoch's start and rate are written before
    the epoch itself, which is stored with release. */
struct CaptureRing
{
    static constexpr int frames = 16384;
    enum Column
    {
        inputLeft,
        inputRight,
        outputLeft,
        outputRight
    };

    CaptureRing()
    {
        for (auto& value : captureRing)
            value.store (0.0f, std::memory_order_relaxed);
    }

    /** Audio thread: one frame at the written count, then the count moves on. */
    void write (float inLeft, float inRight, float outLeft, float outRight) noexcept
    {
        const auto n = captureWritten.load (std::memory_order_relaxed);
        // A reader that sees any of this frame's values, then fences and reads the written
        // count, sees at least n, so it knows the slot's old frame was being replaced.
        std::atomic_thread_fence (std::memory_order_release);
        auto* frame = &captureRing[(size_t) (n % frames) * 4];
        frame[inputLeft].store (inLeft, std::memory_order_relaxed);
        frame[inputRight].store (inRight, std::memory_order_relaxed);
        frame[outputLeft].store (outLeft, std::memory_order_relaxed);
        frame[outputRight].store (outRight, std::memory_order_relaxed);
        captureWritten.store (n + 1, std::memory_order_relaxed);
    }

    /** Audio thread, at the end of every block. */
    void publish() noexcept
    {
        capturePublished.store (captureWritten.load (std::memory_order_relaxed), std::memory_order_release);
    }

    /** prepareToPlay: readers restart at the new epoch's start. */
    void startEpoch (double sampleRate) noexcept
    {
        captureRate.store (sampleRate, std::memory_order_relaxed);
        captureEpochStart.store (captureWritten.load (std::memory_order_relaxed), std::memory_order_relaxed);
        captureEpoch.fetch_add (1, std::memory_order_release);
    }

    /** The reader's side, after copying frames: how far the writer may have come. */
    std::int64_t writtenAfterCopy() const noexcept
    {
        std::atomic_thread_fence (std::memory_order_acquire);
        return captureWritten.load (std::memory_order_relaxed);
    }

    /** The reader's side: one value of frame n (taken modulo the ring). */
    float value (std::int64_t n, Column column) const noexcept
    {
        return captureRing[(size_t) (n % frames) * 4 + (size_t) column].load (std::memory_order_relaxed);
    }

    std::array<std::atomic<float>, (size_t) frames * 4> captureRing;
    std::atomic<std::int64_t> captureWritten { 0 }, captureRead { 0 }, capturePublished { 0 },
        captureEpochStart { 0 }, captureEpoch { 0 };
    std::atomic<double> captureRate { 48000.0 };
    /** Frames are written only while set; a reader claims the ring by changing it from 0 to 1. */
    std::atomic<std::uint8_t> captureClaimed { 0 };
};
} // namespace corvane::multiband
