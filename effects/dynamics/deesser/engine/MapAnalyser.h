#pragma once

#include "dsp/spectrum/Fft.h"

#include <array>
#include <atomic>
#include <complex>
#include <cstdint>
#include <utility>

namespace corvane::deesser
{
/** What the sibilance map and history draw: every 50 ms the spectra of the last 2048 input and
    output samples become one frame (48 log bands of the input from 1 kHz to the top, both
    centroids, the input peak and the deepest reduction of the hop) in a ring of 200 frames. All
    memory is the object's; push allocates nothing and takes no lock. */
class MapAnalyser
{
public:
    static constexpr int windowSize = 2048, bins = windowSize / 2 + 1;
    static constexpr int bandCount = 48, frameCount = 200;
    /** A frame's values after the bands. */
    static constexpr int inputCentroid = 48, outputCentroid = 49, inputPeak = 50, reductionDb = 51;
    static constexpr int frameSize = 52;

    using Frame = std::array<float, frameSize>;
    using Frames = std::array<Frame, frameCount>;

    MapAnalyser();

    /** Clears the rings and the frames. Message thread, while audio is stopped. */
    void prepare (double sampleRate);

    /** One sample of the main input, the final main output and the engine's gain. Audio thread. */
    void push (float inLeft, float inRight, float outLeft, float outRight, float gain) noexcept;
    /** push of `count` samples in order, the same frames as one at a time. Audio thread. */
    void pushBlock (const float* inLeft, const float* inRight, const float* outLeft, const float* outRight,
                    const float* gains, int count) noexcept;

    /** The newest min (frames published, 200) frames oldest first, placed at the end; zero frames
        before them. A frame being rewritten meanwhile may show partly updated. Message thread. */
    Frames snapshot() const noexcept;

    /** Frames published since prepare; the newest is at (count - 1) mod 200. Any thread. */
    std::uint64_t framesPublished() const noexcept { return counter.load (std::memory_order_acquire); }
    /** Hz: min (0.45 x sample rate, 16000). Any thread. */
    double topFrequency() const noexcept { return top.load (std::memory_order_relaxed); }
    /** Samples between frames. */
    int hopSize() const noexcept { return hop; }

private:
    void publishFrame() noexcept;
    /** pushBlock of a run that publishes no frame before its last sample and crosses no ring end. */
    void pushRun (const float* inLeft, const float* inRight, const float* outLeft, const float* outRight,
                  const float* gains, int count) noexcept;
    /** Adds the two channels' power spectra, each windowed oldest sample first. */
    void addPower (const std::array<double, windowSize>& left, const std::array<double, windowSize>& right,
                   std::array<double, bins>& spectrum) noexcept;
    double centroid (const std::array<double, bins>& spectrum) const noexcept;

    std::array<double, windowSize> inLeftRing {}, inRightRing {}, outLeftRing {}, outRightRing {};
    int writeIndex = 0;
    std::uint64_t written = 0;
    std::array<std::complex<double>, windowSize> work {};
    dsp::Fft fft;
    std::array<double, bins> inputPower {}, outputPower {};
    std::array<double, windowSize> window {};
    // For each place of the transform's bit-reversed input, the window position it takes and its weight.
    std::array<std::uint16_t, windowSize> reversedPosition {};
    std::array<double, windowSize> reversedWindow {};
    double windowSum = 1.0;
    // The bins each log band spans, first and last, fixed by the rate.
    std::array<std::pair<int, int>, bandCount> bandBins {};

    std::array<std::array<std::atomic<float>, frameSize>, frameCount> frames;
    std::atomic<std::uint64_t> counter { 0 };
    double rate = 48000.0;
    std::atomic<double> top { 16000.0 };
    int hop = 2400, sinceFrame = 0;
    float peak = 0.0f, smallestGain = 1.0f;
};
} // namespace corvane::deesser
