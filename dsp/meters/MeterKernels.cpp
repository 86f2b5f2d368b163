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

CORVANE_DSP_INLINE __m128 largestOf (__m256 v)
{
    __m128 m = _mm_max_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1));
    m = _mm_max_ps (m, _mm_movehl_ps (m, m));
    return _mm_max_ss (m, _mm_shuffle_ps (m, m, 1));
}

struct WideSums
{
    __m256d cross, powerA, powerB;
};

CORVANE_DSP_INLINE WideSums zeroSums()
{
    return { _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd() };
}

CORVANE_DSP_INLINE void stepLanes (WideSums& s, __m256d x, __m256d y, __m256d step)
{
    s.cross = _mm256_fmadd_pd (s.cross, step, _mm256_mul_pd (x, y));
    s.powerA = _mm256_fmadd_pd (s.powerA, step, _mm256_mul_pd (x, x));
    s.powerB = _mm256_fmadd_pd (s.powerB, step, _mm256_mul_pd (y, y));
}

CORVANE_DSP_INLINE void stepLanes (WideSums& s, const float* a, const float* b, __m256d step)
{
    stepLanes (s, _mm256_cvtps_pd (_mm_loadu_ps (a)), _mm256_cvtps_pd (_mm_loadu_ps (b)), step);
}

CORVANE_DSP_INLINE void weighLanes (WideSums& into, const WideSums& s, const double* weights)
{
    const __m256d w = _mm256_loadu_pd (weights);
    into.cross = _mm256_fmadd_pd (s.cross, w, into.cross);
    into.powerA = _mm256_fmadd_pd (s.powerA, w, into.powerA);
    into.powerB = _mm256_fmadd_pd (s.powerB, w, into.powerB);
}

CORVANE_DSP_INLINE LaneSums weighedLanes (int taken, const WideSums& s0, const WideSums& s1,
                                          const WideSums& s2, const WideSums& s3,
                                          const CorrelationPowers& powers)
{
    WideSums weighted = zeroSums();
    weighLanes (weighted, s0, powers.weights);
    weighLanes (weighted, s1, powers.weights + 4);
    weighLanes (weighted, s2, powers.weights + 8);
    weighLanes (weighted, s3, powers.weights + 12);
    LaneSums out;
    out.taken = taken;
    out.sums = { sumOf (weighted.cross), sumOf (weighted.powerA), sumOf (weighted.powerB) };
    return out;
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
    return weighedLanes (i, s0, s1, s2, s3, powers);
}

CORVANE_DSP_INLINE __m256d lowHalf (__m256 v)
{
    return _mm256_cvtps_pd (_mm256_castps256_ps128 (v));
}

CORVANE_DSP_INLINE __m256d highHalf (__m256 v)
{
    return _mm256_cvtps_pd (_mm256_extractf128_ps (v, 1));
}

// A level's eight lanes of peaks in one vector and of squares in four, sixteen samples a step: a
// lane-by-lane fold would be a chain of sixteen dependent steps per block.
struct WideLevel
{
    __m256 peaks;
    __m256d squares0, squares1, squares2, squares3;
};

CORVANE_DSP_INLINE WideLevel zeroLevel()
{
    const __m256d zero = _mm256_setzero_pd();
    return { _mm256_setzero_ps(), zero, zero, zero, zero };
}

// Eight samples v, whose halves as doubles are low and high, into squares0/1 or squares2/3.
CORVANE_DSP_INLINE void addEight (WideLevel& level, __m256 v, __m256d low, __m256d high, bool second)
{
    // max (|v|, peaks) keeps the peak where a sample is not a number, as the lanes' own test does.
    level.peaks = _mm256_max_ps (_mm256_andnot_ps (_mm256_set1_ps (-0.0f), v), level.peaks);
    __m256d& lowSquares = second ? level.squares2 : level.squares0;
    __m256d& highSquares = second ? level.squares3 : level.squares1;
    lowSquares = _mm256_fmadd_pd (low, low, lowSquares);
    highSquares = _mm256_fmadd_pd (high, high, highSquares);
}

CORVANE_DSP_INLINE Level levelOf (const WideLevel& w)
{
    Level level;
    level.peak = _mm_cvtss_f32 (largestOf (w.peaks));
    level.squares = sumOf (
        _mm256_add_pd (_mm256_add_pd (w.squares0, w.squares2), _mm256_add_pd (w.squares1, w.squares3)));
    return level;
}

// The one-by-one tail compiled for the wide region too, and once: each copy could fuse its products
// differently, and the one-pass form must give the same bits as the plain one.
__attribute__ ((noinline)) Sums correlateRestWide (const float* a, const float* b, int n,
                                                   CorrelationPowers& powers, Sums start,
                                                   const LaneSums& partial)
{
    return correlateFrom<false> (a, b, n, powers, start, partial);
}

__attribute__ ((noinline)) Level measureRestWide (const float* x, int first, int n, Level level)
{
    return measureRest<false> (x, first, n, level);
}

Level measureWide (const float* x, int n)
{
    WideLevel w = zeroLevel();
    int i = 0;
    for (; i + 16 <= n; i += 16)
        for (int half = 0; half < 2; ++half)
        {
            const __m256 v = _mm256_loadu_ps (x + i + 8 * half);
            addEight (w, v, lowHalf (v), highHalf (v), half == 1);
        }
    const Level lanes = levelOf (w);
    _mm256_zeroupper();
    return measureRestWide (x, i, n, lanes);
}

// The correlation's lanes and both levels' in one loop: each sample loaded and widened once.
Sums correlateAndMeasureWide (const float* a, const float* b, int n, CorrelationPowers& powers, Sums start,
                              StereoLevels& levels)
{
    constexpr int lanes = correlationLanes;
    const __m256d step = _mm256_set1_pd (powers.stride);
    WideSums s0 = zeroSums(), s1 = zeroSums(), s2 = zeroSums(), s3 = zeroSums();
    WideLevel levelA = zeroLevel(), levelB = zeroLevel();
    int i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        const __m256 a0 = _mm256_loadu_ps (a + i), b0 = _mm256_loadu_ps (b + i);
        const __m256d x0 = lowHalf (a0), x1 = highHalf (a0), y0 = lowHalf (b0), y1 = highHalf (b0);
        stepLanes (s0, x0, y0, step);
        stepLanes (s1, x1, y1, step);
        addEight (levelA, a0, x0, x1, false);
        addEight (levelB, b0, y0, y1, false);
        const __m256 a1 = _mm256_loadu_ps (a + i + 8), b1 = _mm256_loadu_ps (b + i + 8);
        const __m256d x2 = lowHalf (a1), x3 = highHalf (a1), y2 = lowHalf (b1), y3 = highHalf (b1);
        stepLanes (s2, x2, y2, step);
        stepLanes (s3, x3, y3, step);
        addEight (levelA, a1, x2, x3, true);
        addEight (levelB, b1, y2, y3, true);
    }
    const LaneSums partial = weighedLanes (i, s0, s1, s2, s3, powers);
    const Level peaksA = levelOf (levelA), peaksB = levelOf (levelB);
    // The compiler leaves the upper halves dirty across calls within this region, and the plain code
    // after it then runs far slower.
    _mm256_zeroupper();
    levels.a = measureRestWide (a, i, n, peaksA);
    levels.b = measureRestWide (b, i, n, peaksB);
    return correlateRestWide (a, b, n, powers, start, partial);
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

Sums correlateWide (const float* a, const float* b, int n, CorrelationPowers& powers, Sums start)
{
    const LaneSums partial = correlateLanesWide (a, b, n, powers);
    _mm256_zeroupper();
    return correlateRestWide (a, b, n, powers, start, partial);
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

Level measureBlock (const float* x, int n)
{
#if CORVANE_DSP_WIDE
    Level level = simd::hasAvx2Fma() ? measureWide (x, n) : measure<false> (x, n);
#else
    Level level = measure<false> (x, n);
#endif
    // A non-finite sample would hold the RMS at not-a-number until the next prepare.
    if (!std::isfinite (level.squares))
        level = measure<true> (x, n);
    return level;
}

Sums correlateAndMeasure (const float* a, const float* b, int n, CorrelationPowers& powers, Sums start,
                          StereoLevels& levels)
{
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2Fma())
    {
        Sums sums = correlateAndMeasureWide (a, b, n, powers, start, levels);
        if (!finite (sums))
            sums = correlate<true> (a, b, n, powers, start);
        if (!std::isfinite (levels.a.squares))
            levels.a = measure<true> (a, n);
        if (!std::isfinite (levels.b.squares))
            levels.b = measure<true> (b, n);
        return sums;
    }
#endif
    levels = { measureBlock (a, n), measureBlock (b, n) };
    return correlateBlock (a, b, n, powers, start);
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
