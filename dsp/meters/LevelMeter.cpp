#include "dsp/meters/LevelMeter.h"

#include "dsp/meters/MeterKernels.h"

#include <algorithm>

#if CORVANE_DSP_WIDE
#include <immintrin.h>
#endif

namespace corvane::dsp
{
namespace
{
using meterkernels::Level;

Level measureBaseline (const float* x, int n)
{
    return meterkernels::measure<false> (x, n);
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA
// Eight lanes of peaks in one vector and of squares in two, sixteen samples a step, folded together
// in the registers: a lane-by-lane fold would be a chain of sixteen dependent steps per block.
Level measureWide (const float* x, int n)
{
    const __m256 sign = _mm256_set1_ps (-0.0f);
    __m256 peaks = _mm256_setzero_ps();
    __m256d squares[4] = { _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(),
                           _mm256_setzero_pd() };
    int i = 0;
    for (; i + 16 <= n; i += 16)
        for (int half = 0; half < 2; ++half)
        {
            const __m256 v = _mm256_loadu_ps (x + i + 8 * half);
            // max (|v|, peaks) keeps the peak where a sample is not a number, as the lanes' own test does.
            peaks = _mm256_max_ps (_mm256_andnot_ps (sign, v), peaks);
            const __m256d low = _mm256_cvtps_pd (_mm256_castps256_ps128 (v));
            const __m256d high = _mm256_cvtps_pd (_mm256_extractf128_ps (v, 1));
            squares[2 * half] = _mm256_fmadd_pd (low, low, squares[2 * half]);
            squares[2 * half + 1] = _mm256_fmadd_pd (high, high, squares[2 * half + 1]);
        }
    __m128 peak = _mm_max_ps (_mm256_castps256_ps128 (peaks), _mm256_extractf128_ps (peaks, 1));
    peak = _mm_max_ps (peak, _mm_movehl_ps (peak, peak));
    peak = _mm_max_ss (peak, _mm_shuffle_ps (peak, peak, 1));
    const __m256d sum =
        _mm256_add_pd (_mm256_add_pd (squares[0], squares[2]), _mm256_add_pd (squares[1], squares[3]));
    __m128d pair = _mm_add_pd (_mm256_castpd256_pd128 (sum), _mm256_extractf128_pd (sum, 1));
    pair = _mm_add_sd (pair, _mm_unpackhi_pd (pair, pair));
    Level level;
    level.peak = _mm_cvtss_f32 (peak);
    level.squares = _mm_cvtsd_f64 (pair);
    return meterkernels::measureRest<false> (x, i, n, level);
}
CORVANE_DSP_END_AVX2_FMA
#endif
} // namespace

void LevelMeter::prepare (double rateHz, double holdTimeSeconds)
{
    sampleRate = rateHz > 0.0 && std::isfinite (rateHz) ? std::clamp (rateHz, 8000.0, 384000.0) : 48000.0;
    holdSeconds = holdTimeSeconds;
    rmsCoefficient = (float) std::exp (-1.0 / (0.3 * sampleRate));
    peak.store (0.0f, std::memory_order_relaxed);
    rms.store (0.0f, std::memory_order_relaxed);
    heldPeak.store (0.0f, std::memory_order_relaxed);
    clipped.store (false, std::memory_order_relaxed);
    holdRemaining = 0.0f;
    smoothedSquare = 0.0;
    factorsCount = 0;
}

void LevelMeter::process (const float* samples, int count)
{
    if (samples == nullptr || count <= 0)
        return;
#if CORVANE_DSP_WIDE
    Level level = simd::hasAvx2Fma() ? measureWide (samples, count) : measureBaseline (samples, count);
#else
    Level level = measureBaseline (samples, count);
#endif
    // A non-finite sample would hold the RMS at not-a-number until the next prepare.
    if (!std::isfinite (level.squares))
        level = meterkernels::measure<true> (samples, count);
    const float m = level.peak;
    const double n = (double) count;
    if (m > 1.0f)
        clipped.store (true, std::memory_order_relaxed);

    if (count != factorsCount)
    {
        factorsCount = count;
        peakFall = (float) std::exp (-n / (0.4 * sampleRate));
        squareDecay = meterkernels::powerOf ((double) rmsCoefficient, count);
    }
    peak.store (std::max (peak.load (std::memory_order_relaxed) * peakFall, m), std::memory_order_relaxed);

    // The block's mean square held for n samples: the one-pole's closed form.
    const double ms = level.squares / n;
    smoothedSquare = ms + (smoothedSquare - ms) * squareDecay;
    rms.store ((float) std::sqrt (std::max (smoothedSquare, 0.0)), std::memory_order_relaxed);

    const float held = heldPeak.load (std::memory_order_relaxed);
    if (m >= held)
    {
        heldPeak.store (m, std::memory_order_relaxed);
        holdRemaining = (float) holdSeconds;
    }
    else if (holdRemaining > 0.0f)
        holdRemaining -= (float) (n / sampleRate);
    else
    {
        holdFall = peakFall;
        heldPeak.store (held * holdFall, std::memory_order_relaxed);
    }
}
} // namespace corvane::dsp
