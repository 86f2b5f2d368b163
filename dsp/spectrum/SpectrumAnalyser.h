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

    The hand-over: the audio thread writes plain samples into a ring of 2N and publishes how far it
    has written; the reader copies the newest N published samples while it holds a claim on them.
    A push announces how far it is about to write before it looks for a claim (and the reader
    claims before it looks how far a push goes), so either the reader sees that a block in flight
    may reach its window and tries again later, or the push sees the claim and, when it would
    overwrite the claimed window, writes nothing and restarts the history after itself. Neither
    side ever waits, and no sample is written while it is being read. */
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
    // position p sits in ring[p mod 2N]. begun >= published; validFrom is the first position of the
    // unbroken history, after the last prepare or a block that gave way to the reader.
    const std::uint64_t ringSize;
    std::unique_ptr<float[]> ring;
    std::atomic<std::uint64_t> begun { 0 }, published { 0 }, validFrom { 0 };
    // Written by the reader: the end of the window it is copying, 0 while it copies none.
    std::atomic<std::uint64_t> claimed { 0 };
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
