/*
 * Collects input, output and gain samples in rings and turns them at regular intervals into frames
 * of band levels, centroids, input peak and reduction for a display to read. prepare lays out the
 * bands, window and bit-reversed positions that the later steps depend on. pushBlock cuts its
 * input into runs that end no later than the next frame or the end of the rings, and pushRun
 * stores them and calls publishFrame when one is due. Frames are atomics in a circular store, and
 * a counter raised after each one tells snapshot which to copy.
 */
#include "effects/dynamics/deesser/engine/MapAnalyser.h"

#include <algorithm>
#include <cmath>

namespace corvane::deesser
{
namespace
{
double finite (float x) noexcept
{
    return std::isfinite (x) ? (double) x : 0.0;
}
} // namespace

MapAnalyser::MapAnalyser()
{
    for (auto& frame : frames)
        for (auto& value : frame)
            value.store (0.0f, std::memory_order_relaxed);
    prepare (48000.0);
}

void MapAnalyser::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    const double highest = std::min (0.45 * rate, 16000.0);
    top.store (highest, std::memory_order_relaxed);
    if (fft.size() != (std::uint64_t) windowSize)
        fft.prepare (windowSize);
    for (auto* ring : { &inLeftRing, &inRightRing, &outLeftRing, &outRightRing })
        ring->fill (0.0);
    writeIndex = 0;
    written = 0;
    sinceFrame = 0;
    peak = 0.0f;
    smallestGain = 1.0f;
    // A zero count hides the old frames from snapshot, so their values need no clearing.
    counter.store (0, std::memory_order_release);
    // A frame every 50 ms once the window has filled: 2400 samples at 48 kHz.
    hop = std::max (2, (int) (rate * 0.05));

    const double span = highest / 1000.0;
    for (int t = 0; t < bandCount; ++t)
    {
        // Equal ratios rather than equal steps: with a top of 16 kHz, the edge halfway up lies at
        // 1000 x 16^0.5 = 4 kHz.
        const double low = 1000.0 * std::pow (span, (double) t / bandCount);
        const double high = 1000.0 * std::pow (span, (double) (t + 1) / bandCount);
        // Rounding outwards gives narrow low bands at least one bin, so neighbours may share bins.
        // Bin 0, the constant offset, is left out.
        const int first = std::max (1, (int) std::floor (low * windowSize / rate));
        const int last = std::min (std::max (first, (int) std::ceil (high * windowSize / rate)), bins - 1);
        bandBins[(size_t) t] = { first, last };
    }

    windowSum = 0.0;
    for (int i = 0; i < windowSize; ++i)
    {
        window[(size_t) i] = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / (windowSize - 1));
        windowSum += window[(size_t) i];
    }
    for (int j = 0; j < windowSize; ++j)
    {
        // Window and position are looked up together in the transform's order, so addPower can
        // fill its input in one pass.
        const auto i = (size_t) fft.reversedIndex ((std::uint64_t) j);
        reversedPosition[(size_t) j] = (std::uint16_t) i;
        reversedWindow[(size_t) j] = window[i];
    }
}

void MapAnalyser::push (float inLeft, float inRight, float outLeft, float outRight, float gain) noexcept
{
    pushBlock (&inLeft, &inRight, &outLeft, &outRight, &gain, 1);
}

void MapAnalyser::pushBlock (const float* inLeft, const float* inRight, const float* outLeft,
                             const float* outRight, const float* gains, int count) noexcept
{
    while (count > 0)
    {
        // Up to the next frame (the hop done and the window full) or the end of the ring.
        const auto toFrame = std::max<std::uint64_t> (
            { 1, (std::uint64_t) std::max (hop - sinceFrame, 0),
              written < (std::uint64_t) windowSize ? (std::uint64_t) windowSize - written : 0 });
        const int run = (int) std::min<std::uint64_t> (
            { toFrame, (std::uint64_t) count, (std::uint64_t) (windowSize - writeIndex) });
        pushRun (inLeft, inRight, outLeft, outRight, gains, run);
        inLeft += run;
        inRight += run;
        outLeft += run;
        outRight += run;
        gains += run;
        count -= run;
    }
}

void MapAnalyser::pushRun (const float* inLeft, const float* inRight, const float* outLeft,
                           const float* outRight, const float* gains, int count) noexcept
{
    // The caller keeps the run within the ring, so the indices below need no wrapping.
    const auto at = (size_t) writeIndex;
    float loudest = peak, smallest = smallestGain;
    for (size_t j = 0; j < (size_t) count; ++j)
    {
        inLeftRing[at + j] = finite (inLeft[j]);
        inRightRing[at + j] = finite (inRight[j]);
        outLeftRing[at + j] = finite (outLeft[j]);
        outRightRing[at + j] = finite (outRight[j]);
        loudest = std::max (
            { loudest, (float) std::abs (inLeftRing[at + j]), (float) std::abs (inRightRing[at + j]) });
        // A gain that is not finite is skipped; since the minimum starts at 1, gains above 1 don't
        // register either.
        if (std::isfinite (gains[j]))
            smallest = std::min (smallest, gains[j]);
    }
    peak = loudest;
    smallestGain = smallest;
    written += (std::uint64_t) count;
    writeIndex = (writeIndex + count) % windowSize;
    sinceFrame += count;
    // Tested after writeIndex has moved on, so that with full rings it points at the oldest
    // sample, where addPower starts reading.
    if (sinceFrame >= hop && written >= (std::uint64_t) windowSize)
        publishFrame();
}

void MapAnalyser::addPower (const std::array<double, windowSize>& left,
                            const std::array<double, windowSize>& right,
                            std::array<double, bins>& spectrum) noexcept
{
    // Both channels in one transform, left as the real and right as the imaginary part: with
    // Z = FFT (l + i r), |L[k]|^2 + |R[k]|^2 = (|Z[k]|^2 + |Z[N - k]|^2) / 2, and only that sum is kept.
    // Placed in the transform's bit-reversed order straight away, which spares its reorder pass.
    constexpr size_t wrap = windowSize - 1;
    for (size_t j = 0; j < (size_t) windowSize; ++j)
    {
        // The mask replaces a modulo and works only while windowSize is a power of two.
        const size_t at = ((size_t) writeIndex + reversedPosition[j]) & wrap;
        const double w = reversedWindow[j];
        work[j] = { left[at] * w, right[at] * w };
    }
    fft.forwardFromReversed (work.data(), work.size());
    // The 0.5 comes from the identity above; dividing by the squared window sum makes levels
    // independent of the window's length. A full-scale sine centred on a bin in one channel reads
    // 0.25, about -6 dB.
    const double scale = 0.5 / (windowSum * windowSum);
    // Bin 0 is its own mirror; the loop's windowSize - k would run past the end here.
    spectrum[0] += (std::norm (work[0]) + std::norm (work[0])) * scale;
    for (size_t k = 1; k < (size_t) bins; ++k)
        spectrum[k] += (std::norm (work[k]) + std::norm (work[windowSize - k])) * scale;
}

double MapAnalyser::centroid (const std::array<double, bins>& spectrum) const noexcept
{
    const double highest = top.load (std::memory_order_relaxed);
    double weighted = 0.0, total = 0.0;
    for (int k = 1; k < bins; ++k)
    {
        const double f = k * rate / windowSize;
        if (f < 1000.0 || f > highest)
            continue;
        // The power-weighted mean frequency: equal power at 2 and 6 kHz gives 4 kHz.
        weighted += spectrum[(size_t) k] * f;
        total += spectrum[(size_t) k];
    }
    // Near silence yields 0, below any real centroid, instead of dividing by almost nothing.
    return total > 1e-10 ? weighted / total : 0.0;
}

void MapAnalyser::publishFrame() noexcept
{
    sinceFrame = 0;
    inputPower.fill (0.0);
    outputPower.fill (0.0);
    addPower (inLeftRing, inRightRing, inputPower);
    addPower (outLeftRing, outRightRing, outputPower);

    const auto index = counter.load (std::memory_order_relaxed);
    auto& frame = frames[(size_t) (index % frameCount)];
    for (int t = 0; t < bandCount; ++t)
    {
        const auto [first, last] = bandBins[(size_t) t];
        double loudest = 0.0;
        // The loudest bin, not the sum, so a wide high band doesn't read higher merely for holding
        // more bins.
        for (int k = first; k <= last; ++k)
            loudest = std::max (loudest, inputPower[(size_t) k]);
        // The floor keeps silence finite, at -120 dB.
        frame[(size_t) t].store ((float) (10.0 * std::log10 (std::max (loudest, 1e-12))),
                                 std::memory_order_relaxed);
    }
    frame[inputCentroid].store ((float) centroid (inputPower), std::memory_order_relaxed);
    frame[outputCentroid].store ((float) centroid (outputPower), std::memory_order_relaxed);
    frame[inputPeak].store (peak, std::memory_order_relaxed);
    // Stored as a positive number of decibels: a smallest gain of 0.5 gives about 6.02, and the
    // floor caps it at 120.
    frame[reductionDb].store ((float) (-20.0 * std::log10 (std::max ((double) smallestGain, 1e-6))),
                              std::memory_order_relaxed);
    // Released after the values, so a reader that acquires the new count also sees the frame it
    // covers.
    counter.store (index + 1, std::memory_order_release);
    peak = 0.0f;
    smallestGain = 1.0f;
}

MapAnalyser::Frames MapAnalyser::snapshot() const noexcept
{
    Frames out {};
    const auto published = framesPublished();
    const auto shown = (int) std::min<std::uint64_t> (published, frameCount);
    for (int i = 0; i < shown; ++i)
    {
        const auto source = (published - (std::uint64_t) shown + (std::uint64_t) i) % frameCount;
        // Aligned to the end, oldest first: after three frames only the last three slots are
        // filled and the earlier ones stay zero.
        auto& target = out[(size_t) (frameCount - shown + i)];
        for (int v = 0; v < frameSize; ++v)
            target[(size_t) v] = frames[(size_t) source][(size_t) v].load (std::memory_order_relaxed);
    }
    return out;
}
} // namespace corvane::deesser
