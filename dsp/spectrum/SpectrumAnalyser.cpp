#include "dsp/spectrum/SpectrumAnalyser.h"

#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>

namespace corvane::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int copyAttempts = 4;

/** floor(x) clamped to 0..highest, safe for values far outside (and NaN, which gives 0). */
std::uint64_t clampedIndex (double x, std::uint64_t highest)
{
    if (!(x > 0.0))
        return 0;
    return x >= (double) highest ? highest : (std::uint64_t) x;
}
/** ((+0 + first) + second) * scale per sample, second absent counting as +0; adding to +0 first
    turns a -0 into +0. The wide forms do the same operations per lane, so every bit matches. */
template <bool two>
CORVANE_DSP_INLINE float averageOf (const float* first, const float* second, std::size_t k, float scale)
{
    return two ? ((0.0f + first[k]) + second[k]) * scale : (0.0f + first[k]) * scale;
}

#if CORVANE_DSP_WIDE
template <bool two>
CORVANE_DSP_INLINE __m128 averageOfFour (const float* first, const float* second, std::size_t k, __m128 scale)
{
    const auto sum = _mm_add_ps (_mm_setzero_ps(), _mm_loadu_ps (first + k));
    return _mm_mul_ps (two ? _mm_add_ps (sum, _mm_loadu_ps (second + k)) : sum, scale);
}

/** Four at a time on the baseline's SSE2, then the rest one by one. */
template <bool two>
CORVANE_DSP_INLINE void averageTail (float* slot, const float* first, const float* second, std::size_t k,
                                     std::size_t run, float scale)
{
    const auto scales = _mm_set1_ps (scale);
    for (; k + 4 <= run; k += 4)
        _mm_storeu_ps (slot + k, averageOfFour<two> (first, second, k, scales));
    for (; k < run; ++k)
        slot[k] = averageOf<two> (first, second, k, scale);
}

template <bool two>
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void
averageOfEight (float* slot, const float* first, const float* second, std::size_t k, __m256 scales)
{
    const auto sum = _mm256_add_ps (_mm256_setzero_ps(), _mm256_loadu_ps (first + k));
    _mm256_storeu_ps (slot + k,
                      _mm256_mul_ps (two ? _mm256_add_ps (sum, _mm256_loadu_ps (second + k)) : sum, scales));
}

template <bool two>
CORVANE_DSP_TARGET_AVX2 void averageIntoWide (float* slot, const float* first, const float* second,
                                              std::size_t run, float scale)
{
    const auto scales = _mm256_set1_ps (scale);
    // Sixteen a turn halves the loop's own count and test, a fair share of a short block's work.
    std::size_t k = 0;
    for (; k + 16 <= run; k += 16)
    {
        averageOfEight<two> (slot, first, second, k, scales);
        averageOfEight<two> (slot, first, second, k + 8, scales);
    }
    if (k + 8 <= run)
    {
        averageOfEight<two> (slot, first, second, k, scales);
        k += 8;
    }
    averageTail<two> (slot, first, second, k, run, scale);
}
#endif

template <bool two>
void averageInto (float* slot, const float* first, const float* second, std::size_t run, float scale)
{
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2())
        averageIntoWide<two> (slot, first, second, run, scale);
    else
        averageTail<two> (slot, first, second, 0, run, scale);
#else
    for (std::size_t k = 0; k < run; ++k)
        slot[k] = averageOf<two> (first, second, k, scale);
#endif
}
} // namespace

SpectrumAnalyser::SpectrumAnalyser (std::uint64_t requestedSize)
    : n (Fft::nextPowerOfTwo (std::max<std::uint64_t> (requestedSize, 2)))
    , ringSize (2 * n)
    , ring (new float[ringSize]())
    , window (n)
    , snapshot (n, 0.0f)
    , spectrum (n)
    , binMagnitudes (n / 2 + 1, 0.0)
{
    fft.prepare (n);
    double sum = 0.0;
    for (std::uint64_t i = 0; i < n; ++i)
    {
        // Periodic Hann (Harris 1978): its sum is exactly N / 2 for N above 1.
        window[i] = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) n);
        sum += window[i];
    }
    windowSum = sum > 0.0 ? sum : 1.0;
}

void SpectrumAnalyser::prepare (double rate)
{
    sampleRate.store (rate > 0.0 ? rate : 44100.0, std::memory_order_relaxed);
    // Nothing before from is read again, so the ring needs no clearing.
    const auto from = published.load (std::memory_order_relaxed) + ringSize;
    begun.store (from, std::memory_order_relaxed);
    validFrom.store (from, std::memory_order_relaxed);
    published.store (from, std::memory_order_release);
    resetPending.store (true, std::memory_order_release);
}

void SpectrumAnalyser::pushSamples (const float* const* channels, int channelCount, int sampleCount)
{
    if (channels == nullptr || channelCount <= 0 || sampleCount <= 0)
        return;
    const auto start = published.load (std::memory_order_relaxed);
    const auto end = start + (std::uint64_t) sampleCount;
    // Only the newest 2N samples of a long block survive in the ring.
    const auto skip = (std::uint64_t) sampleCount > ringSize ? (std::uint64_t) sampleCount - ringSize : 0;
    // The announcement and the look for a claim mirror the reader's claim and its look at begun: a
    // store then a load on each side, which only seq_cst keeps in order (with release and acquire
    // each side could miss the other's store and a window be overwritten while copied). On x86 the
    // load costs a plain move. Everything else is as weak as it can be: this thread alone writes
    // published; publishing is the release the reader's acquire pairs with to see the samples, and
    // validFrom is read only after that acquire.
    begun.store (end, std::memory_order_seq_cst);
    const auto reading = claimed.load (std::memory_order_seq_cst);
    if (reading != 0 && end > reading + n)
    {
        // This block would overwrite the window being copied: give way, and start the history anew.
        validFrom.store (end, std::memory_order_relaxed);
        published.store (end, std::memory_order_release);
        return;
    }
    // A stereo bus spares the division: 1 / 2 is exact.
    const float scale = channelCount == 2 ? 0.5f : 1.0f / (float) channelCount;
    // At most two runs, the second from the ring's start: a block is never longer than the ring here.
    const auto count = (std::size_t) ((std::uint64_t) sampleCount - skip);
    const auto index = (std::size_t) ((start + skip) & (ringSize - 1));
    const auto firstRun = std::min (count, (std::size_t) ringSize - index);
    const auto writeRuns = [&] (auto&& write)
    {
        write (ring.get() + index, (std::size_t) skip, firstRun);
        if (firstRun < count)
            write (ring.get(), (std::size_t) skip + firstRun, count - firstRun);
    };
    if (channelCount <= 2)
    {
        // Mono and stereo, the buses products have.
        const float* first = channels[0];
        const float* second = channelCount == 2 ? channels[1] : nullptr;
        if (first != nullptr && second != nullptr)
            writeRuns ([&] (float* slot, std::size_t j, std::size_t run)
                       { averageInto<true> (slot, first + j, second + j, run, scale); });
        else if (first != nullptr || second != nullptr)
        {
            const float* only = first != nullptr ? first : second;
            writeRuns ([&] (float* slot, std::size_t j, std::size_t run)
                       { averageInto<false> (slot, only + j, nullptr, run, scale); });
        }
        else
            writeRuns ([] (float* slot, std::size_t, std::size_t run)
                       { std::fill (slot, slot + run, 0.0f); });
    }
    else
        writeRuns (
            [&] (float* slot, std::size_t j, std::size_t run)
            {
                for (std::size_t k = 0; k < run; ++k)
                {
                    float sum = 0.0f;
                    for (int c = 0; c < channelCount; ++c)
                        if (channels[c] != nullptr)
                            sum += channels[c][j + k];
                    slot[k] = sum * scale;
                }
            });
    published.store (end, std::memory_order_release);
}

bool SpectrumAnalyser::copyNewestWindow()
{
    for (int attempt = 0; attempt < copyAttempts; ++attempt)
    {
        const auto end = published.load (std::memory_order_acquire);
        const auto from = validFrom.load (std::memory_order_relaxed);
        if (end < from || end - from < n)
            return false;
        claimed.store (end, std::memory_order_seq_cst);
        // Writing position end + N would overwrite the oldest sample of this window; short of it,
        // a block in flight fills the other half of the ring.
        if (begun.load (std::memory_order_seq_cst) > end + n)
        {
            claimed.store (0, std::memory_order_release);
            continue;
        }
        const auto first = (std::size_t) ((end - n) & (ringSize - 1));
        const auto run = std::min ((std::size_t) n, (std::size_t) ringSize - first);
        std::copy (ring.get() + first, ring.get() + first + run, snapshot.begin());
        std::copy (ring.get(), ring.get() + (n - run), snapshot.begin() + (std::ptrdiff_t) run);
        claimed.store (0, std::memory_order_release);
        return true;
    }
    return false;
}

void SpectrumAnalyser::setFallRate (double decibelsPerSecond) noexcept
{
    fallDbPerSecond = std::isfinite (decibelsPerSecond) && decibelsPerSecond > 0.0 ? decibelsPerSecond : 0.0;
}

bool SpectrumAnalyser::computeMagnitudes (float* out, std::size_t bandCount, Range range,
                                          double elapsedSeconds)
{
    const double low = range.lowHz, high = range.highHz;
    if (out == nullptr || bandCount == 0 || !(low > 0.0) || !(high > low) || !std::isfinite (high))
        return false;
    if (!copyNewestWindow())
        return false;

    for (std::uint64_t i = 0; i < n; ++i)
        spectrum[i] = { (double) snapshot[i] * window[i], 0.0 };
    fft.forward (spectrum.data(), spectrum.size());
    const std::uint64_t maxBin = n / 2;
    for (std::uint64_t k = 0; k <= maxBin; ++k)
        binMagnitudes[k] = std::abs (spectrum[k]) * 2.0 / windowSum;

    if (resetPending.exchange (false, std::memory_order_acq_rel))
        display.clear();
    if (display.size() != bandCount)
        display.resize (bandCount, floorDb);

    const double fall =
        (std::isnan (elapsedSeconds) ? 0.0 : std::max (elapsedSeconds, 0.0)) * fallDbPerSecond;
    const double binsPerHz = (double) n / sampleRate.load (std::memory_order_relaxed);
    const double ratio = std::log (high / low);
    const double bands = (double) bandCount;
    for (std::size_t b = 0; b < bandCount; ++b)
    {
        const double lo = low * std::exp (ratio * (double) b / bands) * binsPerHz;
        const double hi = low * std::exp (ratio * (double) (b + 1) / bands) * binsPerHz;
        const double first = std::ceil (lo), last = std::floor (hi);
        double value = 0.0;
        if (first < last)
        {
            const auto k1 = clampedIndex (last, maxBin);
            for (auto k = clampedIndex (first, maxBin); k <= k1; ++k)
                value = std::max (value, binMagnitudes[k]);
        }
        else
        {
            // Narrower than a bin: interpolate at the band's centre.
            const double centre = low * std::exp (ratio * (b + 0.5) / bands) * binsPerHz;
            const double whole = std::floor (centre);
            const double fraction = centre - whole;
            value = (1.0 - fraction) * binMagnitudes[clampedIndex (whole, maxBin)] +
                    fraction * binMagnitudes[clampedIndex (whole + 1.0, maxBin)];
        }
        const double db =
            value > 0.0 ? std::max (20.0 * std::log10 (value), (double) floorDb) : (double) floorDb;
        display[b] = (float) std::max ((double) display[b] - fall, db);
        out[b] = display[b];
    }
    return true;
}
} // namespace corvane::dsp
