#include "dsp/meters/CorrelationMeter.h"

#include "dsp/meters/MeterKernels.h"

#include <algorithm>

#if CORVANE_DSP_WIDE
#include <immintrin.h>
#endif

namespace corvane::dsp
{
namespace
{
using meterkernels::Sums;

Sums correlateBaseline (const float* a, const float* b, int n, meterkernels::CorrelationPowers& powers,
                        Sums start)
{
    return meterkernels::correlate<false> (a, b, n, powers, start);
}

#if CORVANE_DSP_WIDE
#pragma GCC push_options
#pragma GCC target("avx2,fma")
CORVANE_DSP_INLINE double sumOf (__m256d v)
{
    const __m128d pair = _mm_add_pd (_mm256_castpd256_pd128 (v), _mm256_extractf128_pd (v, 1));
    return _mm_cvtsd_f64 (_mm_add_sd (pair, _mm_unpackhi_pd (pair, pair)));
}

// The sixteen lanes as four vectors per sum, weighted in the vectors too.
meterkernels::LaneSums correlateLanesWide (const float* a, const float* b, int n,
                                           const meterkernels::CorrelationPowers& powers)
{
    constexpr int lanes = meterkernels::correlationLanes;
    const __m256d step = _mm256_set1_pd (powers.stride);
    __m256d cross[4], powerA[4], powerB[4];
    for (int k = 0; k < 4; ++k)
        cross[k] = powerA[k] = powerB[k] = _mm256_setzero_pd();
    int i = 0;
    for (; i + lanes <= n; i += lanes)
        for (int k = 0; k < 4; ++k)
        {
            const __m256d x = _mm256_cvtps_pd (_mm_loadu_ps (a + i + 4 * k));
            const __m256d y = _mm256_cvtps_pd (_mm_loadu_ps (b + i + 4 * k));
            cross[k] = _mm256_fmadd_pd (cross[k], step, _mm256_mul_pd (x, y));
            powerA[k] = _mm256_fmadd_pd (powerA[k], step, _mm256_mul_pd (x, x));
            powerB[k] = _mm256_fmadd_pd (powerB[k], step, _mm256_mul_pd (y, y));
        }
    __m256d weightedCross = _mm256_setzero_pd(), weightedA = _mm256_setzero_pd(),
            weightedB = _mm256_setzero_pd();
    for (int k = 0; k < 4; ++k)
    {
        const __m256d weights = _mm256_loadu_pd (powers.weights + 4 * k);
        weightedCross = _mm256_fmadd_pd (cross[k], weights, weightedCross);
        weightedA = _mm256_fmadd_pd (powerA[k], weights, weightedA);
        weightedB = _mm256_fmadd_pd (powerB[k], weights, weightedB);
    }
    meterkernels::LaneSums out;
    out.taken = i;
    out.sums = { sumOf (weightedCross), sumOf (weightedA), sumOf (weightedB) };
    return out;
}

Sums correlateWide (const float* a, const float* b, int n, meterkernels::CorrelationPowers& powers,
                    Sums start)
{
    return meterkernels::correlate<false> (a, b, n, powers, start, correlateLanesWide);
}
#pragma GCC pop_options
#endif

bool finite (const Sums& s)
{
    return std::isfinite (s.cross) && std::isfinite (s.powerA) && std::isfinite (s.powerB);
}
} // namespace

void CorrelationMeter::prepare (double sampleRate, double windowSeconds)
{
    const double rate =
        sampleRate > 0.0 && std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 384000.0) : 48000.0;
    const double window = windowSeconds > 0.0 ? windowSeconds : 0.4;
    coefficient = std::exp (-1.0 / (window * rate));
    powers.prepare (coefficient);
    cross = powerA = powerB = 0.0;
    correlation.store (1.0f, std::memory_order_relaxed);
}

void CorrelationMeter::process (const float* a, int countA, const float* b, int countB)
{
    const int n = std::min (countA, countB);
    if (a == nullptr || b == nullptr || n <= 0)
        return;
    const Sums start { cross, powerA, powerB };
#if CORVANE_DSP_WIDE
    Sums sums = simd::hasAvx2Fma() ? correlateWide (a, b, n, powers, start)
                                   : correlateBaseline (a, b, n, powers, start);
#else
    Sums sums = correlateBaseline (a, b, n, powers, start);
#endif
    // One bad sample would poison the sums for good; such a block is summed again without it.
    if (!finite (sums))
        sums = meterkernels::correlate<true> (a, b, n, powers, start);
    cross = sums.cross;
    powerA = sums.powerA;
    powerB = sums.powerB;
    const double d = std::sqrt (powerA * powerB);
    const double result = d < 1e-12 ? 1.0 : std::clamp (cross / d, -1.0, 1.0);
    correlation.store ((float) result, std::memory_order_relaxed);
}
} // namespace corvane::dsp
