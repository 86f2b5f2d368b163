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

// Eight lanes of each sum as two vectors, low and high: eight frames a step. The products of
// floats are exact in double, so a square taken here once serves a level too.
struct EightFrames
{
    __m256d x0, x1, y0, y1;
};

CORVANE_DSP_INLINE EightFrames loadEight (const float* a, const float* b)
{
    return { _mm256_cvtps_pd (_mm_loadu_ps (a)), _mm256_cvtps_pd (_mm_loadu_ps (a + 4)),
             _mm256_cvtps_pd (_mm_loadu_ps (b)), _mm256_cvtps_pd (_mm_loadu_ps (b + 4)) };
}

struct Squares
{
    __m256d xx, yy;
};

CORVANE_DSP_INLINE Squares stepLanes (WideSums& s, __m256d x, __m256d y, __m256d step)
{
    const Squares q { _mm256_mul_pd (x, x), _mm256_mul_pd (y, y) };
    s.cross = _mm256_fmadd_pd (s.cross, step, _mm256_mul_pd (x, y));
    s.powerA = _mm256_fmadd_pd (s.powerA, step, q.xx);
    s.powerB = _mm256_fmadd_pd (s.powerB, step, q.yy);
    return q;
}

CORVANE_DSP_INLINE void weighLanes (WideSums& into, const WideSums& s, const double* weights)
{
    const __m256d w = _mm256_loadu_pd (weights);
    into.cross = _mm256_fmadd_pd (s.cross, w, into.cross);
    into.powerA = _mm256_fmadd_pd (s.powerA, w, into.powerA);
    into.powerB = _mm256_fmadd_pd (s.powerB, w, into.powerB);
}

CORVANE_DSP_INLINE LaneSums weighedLanes (int taken, const WideSums& low, const WideSums& high,
                                          const CorrelationPowers& powers)
{
    WideSums weighted = zeroSums();
    weighLanes (weighted, low, powers.weights);
    weighLanes (weighted, high, powers.weights + 4);
    LaneSums out;
    out.taken = taken;
    out.sums = { sumOf (weighted.cross), sumOf (weighted.powerA), sumOf (weighted.powerB) };
    return out;
}

// Named vectors rather than arrays, so the compiler keeps them in registers instead of clearing and
// spilling arrays per call.
LaneSums correlateLanesWide (const float* a, const float* b, int n, const CorrelationPowers& powers)
{
    const __m256d step = _mm256_set1_pd (powers.stride);
    WideSums low = zeroSums(), high = zeroSums();
    int i = 0;
    for (; i + correlationLanes <= n; i += correlationLanes)
    {
        const EightFrames f = loadEight (a + i, b + i);
        stepLanes (low, f.x0, f.y0, step);
        stepLanes (high, f.x1, f.y1, step);
    }
    return weighedLanes (i, low, high, powers);
}

// The root of the largest lane. The instruction rather than std::sqrt: the library's may call out
// to set errno, and every vector live across that call would be kept on the stack, in the loop too.
CORVANE_DSP_INLINE double rootOfLargest (__m256d v)
{
    const __m128d pair = _mm_max_pd (_mm256_castpd256_pd128 (v), _mm256_extractf128_pd (v, 1));
    const __m128d largest = _mm_max_sd (pair, _mm_unpackhi_pd (pair, pair));
    return _mm_cvtsd_f64 (_mm_sqrt_sd (largest, largest));
}

// A level's four lanes of squares and of largest squares, each lane taking two samples a step: one
// vector each, so the one pass's sums all stay in registers. Squares of floats are exact in double,
// so however the compiler fuses these they round the same, and the root of the largest is exactly
// the largest magnitude.
struct WideLevel
{
    __m256d largest, squares;
};

CORVANE_DSP_INLINE WideLevel zeroLevel()
{
    return { _mm256_setzero_pd(), _mm256_setzero_pd() };
}

CORVANE_DSP_INLINE void addSquares (WideLevel& level, __m256d lowSquares, __m256d highSquares)
{
    level.squares = _mm256_add_pd (_mm256_add_pd (lowSquares, highSquares), level.squares);
    // A sample that is not a number leaves the sum not finite, and the block is measured again.
    level.largest = _mm256_max_pd (_mm256_max_pd (lowSquares, highSquares), level.largest);
}

CORVANE_DSP_INLINE Level levelOf (const WideLevel& w)
{
    Level level;
    level.peak = (float) rootOfLargest (w.largest);
    level.squares = sumOf (w.squares);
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
    for (; i + 8 <= n; i += 8)
    {
        const __m256d low = _mm256_cvtps_pd (_mm_loadu_ps (x + i)),
                      high = _mm256_cvtps_pd (_mm_loadu_ps (x + i + 4));
        addSquares (w, _mm256_mul_pd (low, low), _mm256_mul_pd (high, high));
    }
    const Level lanes = levelOf (w);
    _mm256_zeroupper();
    return measureRestWide (x, i, n, lanes);
}

// The correlation's lanes and both levels' in one loop: each sample loaded and widened once, each
// square taken once. Ten sums in all, so none of them leaves a register.
Sums correlateAndMeasureWide (const float* a, const float* b, int n, CorrelationPowers& powers, Sums start,
                              StereoLevels& levels)
{
    const __m256d step = _mm256_set1_pd (powers.stride);
    WideSums low = zeroSums(), high = zeroSums();
    WideLevel levelA = zeroLevel(), levelB = zeroLevel();
    int i = 0;
    for (; i + correlationLanes <= n; i += correlationLanes)
    {
        // A half at a time, so few values are alive at once beside the ten sums.
        const Squares q0 = stepLanes (low, _mm256_cvtps_pd (_mm_loadu_ps (a + i)),
                                      _mm256_cvtps_pd (_mm_loadu_ps (b + i)), step);
        const Squares q1 = stepLanes (high, _mm256_cvtps_pd (_mm_loadu_ps (a + i + 4)),
                                      _mm256_cvtps_pd (_mm_loadu_ps (b + i + 4)), step);
        addSquares (levelA, q0.xx, q1.xx);
        addSquares (levelB, q0.yy, q1.yy);
    }
    const LaneSums partial = weighedLanes (i, low, high, powers);
    const Level peaksA = levelOf (levelA), peaksB = levelOf (levelB);
    // The compiler leaves the upper halves dirty across calls within this region, and the plain code
    // after it then runs far slower.
    _mm256_zeroupper();
    // Host blocks are mostly a multiple of eight: no calls for empty tails.
    levels.a = i < n ? measureRestWide (a, i, n, peaksA) : peaksA;
    levels.b = i < n ? measureRestWide (b, i, n, peaksB) : peaksB;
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

// Out of line, so the usual block's path keeps a small frame.
__attribute__ ((noinline, cold)) Sums sanitised (const float* a, const float* b, int n,
                                                 CorrelationPowers& powers, Sums start, Sums sums,
                                                 StereoLevels& levels)
{
    if (!finite (sums))
        sums = correlate<true> (a, b, n, powers, start);
    if (!std::isfinite (levels.a.squares))
        levels.a = measure<true> (a, n);
    if (!std::isfinite (levels.b.squares))
        levels.b = measure<true> (b, n);
    return sums;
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
        // Sums of squares and products of finite floats cannot overflow a double, so their total is
        // finite exactly when each of them is: one test for the usual block.
        if (std::isfinite (sums.cross + sums.powerA + sums.powerB + levels.a.squares + levels.b.squares))
            return sums;
        return sanitised (a, b, n, powers, start, sums, levels);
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
