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
CORVANE_DSP_BEGIN_AVX2_FMA
CORVANE_DSP_INLINE double sumOf (__m256d v)
{
    const __m128d pair = _mm_add_pd (_mm256_castpd256_pd128 (v), _mm256_extractf128_pd (v, 1));
    return _mm_cvtsd_f64 (_mm_add_sd (pair, _mm_unpackhi_pd (pair, pair)));
}

struct WideSums
{
    __m256d cross, powerA, powerB;
};

CORVANE_DSP_INLINE WideSums zeroSums()
{
    return { _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd() };
}

CORVANE_DSP_INLINE void stepLanes (WideSums& s, const float* a, const float* b, __m256d step)
{
    const __m256d x = _mm256_cvtps_pd (_mm_loadu_ps (a));
    const __m256d y = _mm256_cvtps_pd (_mm_loadu_ps (b));
    s.cross = _mm256_fmadd_pd (s.cross, step, _mm256_mul_pd (x, y));
    s.powerA = _mm256_fmadd_pd (s.powerA, step, _mm256_mul_pd (x, x));
    s.powerB = _mm256_fmadd_pd (s.powerB, step, _mm256_mul_pd (y, y));
}

CORVANE_DSP_INLINE void weighLanes (WideSums& into, const WideSums& s, const double* weights)
{
    const __m256d w = _mm256_loadu_pd (weights);
    into.cross = _mm256_fmadd_pd (s.cross, w, into.cross);
    into.powerA = _mm256_fmadd_pd (s.powerA, w, into.powerA);
    into.powerB = _mm256_fmadd_pd (s.powerB, w, into.powerB);
}

// The sixteen lanes as four vectors per sum, weighted in the vectors too. Named vectors rather than
// arrays, so the compiler keeps them in registers instead of clearing and spilling arrays per call.
meterkernels::LaneSums correlateLanesWide (const float* a, const float* b, int n,
                                           const meterkernels::CorrelationPowers& powers)
{
    constexpr int lanes = meterkernels::correlationLanes;
    const __m256d step = _mm256_set1_pd (powers.stride);
    WideSums s0 = zeroSums(), s1 = zeroSums(), s2 = zeroSums(), s3 = zeroSums();
    int i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        stepLanes (s0, a + i, b + i, step);
        stepLanes (s1, a + i + 4, b + i + 4, step);
        stepLanes (s2, a + i + 8, b + i + 8, step);
        stepLanes (s3, a + i + 12, b + i + 12, step);
    }
    WideSums weighted = zeroSums();
    weighLanes (weighted, s0, powers.weights);
    weighLanes (weighted, s1, powers.weights + 4);
    weighLanes (weighted, s2, powers.weights + 8);
    weighLanes (weighted, s3, powers.weights + 12);
    meterkernels::LaneSums out;
    out.taken = i;
    out.sums = { sumOf (weighted.cross), sumOf (weighted.powerA), sumOf (weighted.powerB) };
    return out;
}

Sums correlateWide (const float* a, const float* b, int n, meterkernels::CorrelationPowers& powers,
                    Sums start)
{
    return meterkernels::correlate<false> (a, b, n, powers, start, correlateLanesWide);
}
CORVANE_DSP_END_AVX2_FMA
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
