#include "dsp/meters/MeterKernels.h"

#if CORVANE_DSP_WIDE
#include <immintrin.h>
#endif

namespace corvane::dsp::meterkernels
{
namespace
{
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
LaneSums correlateLanesWide (const float* a, const float* b, int n, const CorrelationPowers& powers)
{
    constexpr int lanes = correlationLanes;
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
    LaneSums out;
    out.taken = i;
    out.sums = { sumOf (weighted.cross), sumOf (weighted.powerA), sumOf (weighted.powerB) };
    return out;
}

CORVANE_DSP_INLINE __m128 largestOf (__m256 v)
{
    __m128 m = _mm_max_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1));
    m = _mm_max_ps (m, _mm_movehl_ps (m, m));
    return _mm_max_ss (m, _mm_shuffle_ps (m, m, 1));
}

// max (|x| w, peak) rather than the other way round: the vector max hands back its second operand
// where the first is not a number, so such a sample is passed over as std::max does.
ChunkPeaks chunkPeaksWide (const float* a, const float* b, const float* weights)
{
    const __m256 sign = _mm256_set1_ps (-0.0f);
    __m256 peakA = _mm256_setzero_ps(), peakB = peakA;
    for (int j = 0; j < holdChunk; j += 8)
    {
        const __m256 w = _mm256_loadu_ps (weights + j);
        peakA = _mm256_max_ps (_mm256_mul_ps (_mm256_andnot_ps (sign, _mm256_loadu_ps (a + j)), w), peakA);
        peakB = _mm256_max_ps (_mm256_mul_ps (_mm256_andnot_ps (sign, _mm256_loadu_ps (b + j)), w), peakB);
    }
    return { _mm_cvtss_f32 (largestOf (peakA)), _mm_cvtss_f32 (largestOf (peakB)) };
}

// The whole run in the wide region, so its one-by-one tail is compiled for it too.
Sums correlateWide (const float* a, const float* b, int n, CorrelationPowers& powers, Sums start)
{
    return correlate<false> (a, b, n, powers, start, correlateLanesWide);
}

Holds holdWide (const float* a, const float* b, int n, const HoldPowers& powers, Holds start)
{
    return hold<false> (a, b, n, powers, start, chunkPeaksWide);
}
CORVANE_DSP_END_AVX2_FMA
#endif

template <bool sanitise>
ChunkPeaks fullChunk (const float* a, const float* b, const float* weights)
{
    return chunkPeaks<sanitise> (a, b, holdChunk, weights);
}

bool finite (const Sums& s)
{
    return std::isfinite (s.cross) && std::isfinite (s.powerA) && std::isfinite (s.powerB);
}
} // namespace

Sums correlateBlock (const float* a, const float* b, int n, CorrelationPowers& powers, Sums start)
{
#if CORVANE_DSP_WIDE
    Sums sums = simd::hasAvx2Fma() ? correlateWide (a, b, n, powers, start)
                                   : correlate<false> (a, b, n, powers, start);
#else
    Sums sums = correlate<false> (a, b, n, powers, start);
#endif
    if (!finite (sums))
        sums = correlate<true> (a, b, n, powers, start);
    return sums;
}

Holds holdBlock (const float* a, const float* b, int n, const HoldPowers& powers, Holds start)
{
#if CORVANE_DSP_WIDE
    Holds holds = simd::hasAvx2Fma() ? holdWide (a, b, n, powers, start)
                                     : hold<false> (a, b, n, powers, start, fullChunk<false>);
#else
    Holds holds = hold<false> (a, b, n, powers, start, fullChunk<false>);
#endif
    if (!std::isfinite (holds.a) || !std::isfinite (holds.b))
        holds = hold<true> (a, b, n, powers, start, fullChunk<true>);
    return holds;
}
} // namespace corvane::dsp::meterkernels
