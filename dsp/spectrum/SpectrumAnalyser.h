#pragma once

#include "dsp/spectrum/Fft.h"

#include <atomic>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvane::dsp
{
/** Turns the audio a processor pushes on the audio thread into a smoothed spectrum in decibels,
    in log-spaced bands, that an editor reads on the message thread.

    The hand-over is a seqlock over a ring of 2N samples: the audio thread announces how far it is
    about to write, writes, then publishes that count; the reader copies the newest N published
    samples and keeps the copy when no write had begun more than N samples past them meanwhile, so
    a block being written while the reader copies costs nothing unless it is longer than N. Else
    the reader tries again a few times and then gives up for this call. Neither side ever waits. */
class SpectrumAnalyser
{
public:
    struct Range
    {
        double lowHz, highHz;
    };

    /** N = the next power of two of max(requestedSize, 2). Allocates every buffer. */
    explicit SpectrumAnalyser (std::uint64_t requestedSize);

    /** Audio thread's set-up path: a rate not above 0 counts as 44100. Empties the ring and clears
        the display at the next read. Safe while the editor reads. */
    void prepare (double sampleRate);

    /** Audio thread: appends the per-sample average of the channels (a null channel counts as
        silence). Never blocks, never allocates. */
    void pushSamples (const float* const* channels, int channelCount, int sampleCount);

    /** Message thread: fills out[0..bandCount) with the falling-peak spectrum of the newest N
        samples, in dB (at least -120), and returns true; returns false leaving out untouched when
        there are no bands, fewer than N samples since prepare, no consistent window could be read,
        or the range is not 0 < low < high. Allocates only when the band count changes. */
    bool computeMagnitudes (float* out, std::size_t bandCount, Range range, double elapsedSeconds);

    std::uint64_t size() const { return n; }
    /** Message thread: amplitude per bin of the last successful read, N / 2 + 1 of them. */
    const std::vector<double>& magnitudes() const { return binMagnitudes; }
    /** Message thread: after a call that returned true, the samples it transformed, oldest first. */
    const std::vector<float>& lastWindow() const { return snapshot; }

    static constexpr double fallRate = 32.0; ///< dB per second a displayed band may fall by default

    /** Message thread: how fast a displayed band may fall from now on, in dB per second; a value
        that is not a positive finite number keeps bands from falling. */
    void setFallRate (double decibelsPerSecond) noexcept;
    double currentFallRate() const noexcept { return fallDbPerSecond; }
    static constexpr float floorDb = -120.0f;

private:
    bool copyNewestWindow();

    const std::uint64_t n;
    Fft fft;
    std::atomic<double> sampleRate { 44100.0 };

    // Written by the audio thread only. Positions count samples since construction; the sample at
    // position p sits in ring[p mod 2N]. begun >= published; validFrom is the first position after
    // the last prepare.
    const std::uint64_t ringSize;
    std::unique_ptr<std::atomic<float>[]> ring;
    std::atomic<std::uint64_t> begun { 0 }, published { 0 }, validFrom { 0 };
    std::atomic<bool> resetPending { false };

    // Message thread only.
    std::vector<double> window;
    double windowSum = 1.0;
    std::vector<float> snapshot;
    std::vector<std::complex<double>> spectrum;
    std::vector<double> binMagnitudes;
    std::vector<float> display;
    double fallDbPerSecond = fallRate;
};
} // namespace corvane::dsp
