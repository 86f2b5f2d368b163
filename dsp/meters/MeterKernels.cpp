#include "dsp/meters/MeterKernels.h"

#if CORVANE_DSP_WIDE
#include <immintrin.h>
#endif

namespace corvane::dsp::meterkernels
{
namespace
{
bool finite (const Sums& s)
{
    return std::isfinite (s.cross) && std::isfinite (s.powerA) && std::isfinite (s.powerB);
}

#if CORVANE_DSP_WIDE
// The one pass's second pass over a block holding a sample that is not finite: `sums` still holds the
// block's start, `levels` what the first pass measured. Such a sample leaves the sums it enters not
// finite (squares are never negative, so nothing cancels its infinity), so they are taken again.
__attribute__ ((noinline, cold)) void sanitised (const float* a, const float* b, int n,
                                                 CorrelationPowers& powers, Sums& sums, StereoLevels& levels)
{
    sums = correlate<true> (a, b, n, powers, sums);
    if (!std::isfinite (levels.a.squares))
        levels.a = measure<true> (a, n);
    if (!std::isfinite (levels.b.squares))
        levels.b = measure<true> (b, n);
}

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

// The lanes' weighted totals, low lanes times weights 0 to 3 plus high lanes times weights 4 to 7.
CORVANE_DSP_INLINE WideSums weighLanes (const WideSums& low, const WideSums& high,
                                        const CorrelationPowers& powers)
{
    const __m256d w0 = _mm256_loadu_pd (powers.weights), w1 = _mm256_loadu_pd (powers.weights + 4);
    return { _mm256_fmadd_pd (high.cross, w1, _mm256_mul_pd (low.cross, w0)),
             _mm256_fmadd_pd (high.powerA, w1, _mm256_mul_pd (low.powerA, w0)),
             _mm256_fmadd_pd (high.powerB, w1, _mm256_mul_pd (low.powerB, w0)) };
}

// The lane totals of four vectors as one, [w, x, y, z], each added as sumOf adds: (v0 + v2) + (v1 + v3).
CORVANE_DSP_INLINE __m256d sumsOf (__m256d w, __m256d x, __m256d y, __m256d z)
{
    const __m256d wy =
        _mm256_add_pd (_mm256_permute2f128_pd (w, y, 0x20), _mm256_permute2f128_pd (w, y, 0x31));
    const __m256d xz =
        _mm256_add_pd (_mm256_permute2f128_pd (x, z, 0x20), _mm256_permute2f128_pd (x, z, 0x31));
    return _mm256_add_pd (_mm256_unpacklo_pd (wy, xz), _mm256_unpackhi_pd (wy, xz));
}

// c^n p_0 + (1 - c) s for the three sums in lanes 0 to 2, written out so that both wide forms fuse it
// alike.
CORVANE_DSP_INLINE __m256d decayedOnto (const Sums& start, __m256d lanes, const CorrelationPowers& powers,
                                        double decayOfLanes)
{
    const __m256d first = _mm256_setr_pd (start.cross, start.powerA, start.powerB, 0.0);
    return _mm256_fmadd_pd (_mm256_set1_pd (powers.gain), lanes,
                            _mm256_mul_pd (_mm256_set1_pd (decayOfLanes), first));
}

CORVANE_DSP_INLINE Sums sumsIn (__m256d v)
{
    const __m128d low = _mm256_castpd256_pd128 (v);
    return { _mm_cvtsd_f64 (low), _mm_cvtsd_f64 (_mm_unpackhi_pd (low, low)),
             _mm_cvtsd_f64 (_mm256_extractf128_pd (v, 1)) };
}

struct WideLanes
{
    int taken = 0;
    WideSums low, high;
};

// Named vectors rather than arrays, so the compiler keeps them in registers instead of clearing and
// spilling arrays per call.
CORVANE_DSP_INLINE WideLanes correlateLanesWide (const float* a, const float* b, int n,
                                                 const CorrelationPowers& powers)
{
    const __m256d step = _mm256_set1_pd (powers.stride);
    WideLanes lanes { 0, zeroSums(), zeroSums() };
    int i = 0;
    for (; i + correlationLanes <= n; i += correlationLanes)
    {
        const EightFrames f = loadEight (a + i, b + i);
        stepLanes (lanes.low, f.x0, f.y0, step);
        stepLanes (lanes.high, f.x1, f.y1, step);
    }
    lanes.taken = i;
    return lanes;
}

// A level's four lanes of squares, each lane taking two samples a step, and eight lanes of largest
// magnitudes: one vector each, so the one pass's sums all stay in registers. Squares of floats are
// exact in double, so however the compiler fuses these they round the same.
struct WideLevel
{
    __m256 largest;
    __m256d squares;
};

CORVANE_DSP_INLINE WideLevel zeroLevel()
{
    return { _mm256_setzero_ps(), _mm256_setzero_pd() };
}

// Eight samples `x`, whose squares are lowSquares (the first four) and highSquares.
CORVANE_DSP_INLINE void addSamples (WideLevel& level, __m256 x, __m256d lowSquares, __m256d highSquares)
{
    level.squares = _mm256_add_pd (_mm256_add_pd (lowSquares, highSquares), level.squares);
    // A sample that is not a number is passed over here, but it leaves the sum not finite, and the block
    // is measured again.
    level.largest = _mm256_max_ps (_mm256_andnot_ps (_mm256_set1_ps (-0.0f), x), level.largest);
}

// Two levels' largest lanes as floats in lanes 0 and 1.
CORVANE_DSP_INLINE __m128 peaksOf (__m256 largestA, __m256 largestB)
{
    __m256 m = _mm256_max_ps (_mm256_permute2f128_ps (largestA, largestB, 0x20),
                              _mm256_permute2f128_ps (largestA, largestB, 0x31));
    m = _mm256_max_ps (m, _mm256_permute_ps (m, _MM_SHUFFLE (1, 0, 3, 2)));
    m = _mm256_max_ps (m, _mm256_permute_ps (m, _MM_SHUFFLE (2, 3, 0, 1)));
    return _mm_unpacklo_ps (_mm256_castps256_ps128 (m), _mm256_extractf128_ps (m, 1));
}

// Two levels' squares in lanes 0 and 1, each summed as sumOf sums one.
CORVANE_DSP_INLINE __m128d squaresOf (__m256d squaresA, __m256d squaresB)
{
    const __m256d halves = _mm256_add_pd (_mm256_permute2f128_pd (squaresA, squaresB, 0x20),
                                          _mm256_permute2f128_pd (squaresA, squaresB, 0x31));
    const __m128d low = _mm256_castpd256_pd128 (halves), high = _mm256_extractf128_pd (halves, 1);
    return _mm_add_pd (_mm_unpacklo_pd (low, high), _mm_unpackhi_pd (low, high));
}

// The samples after the lanes one by one, each step written out as one fused form (the one GCC chose
// for the plain form here), so every copy rounds alike wherever it is inlined.
CORVANE_DSP_INLINE __m128d stepFused (__m128d p, __m128d u, __m128d v, __m128d c)
{
    return _mm_fmadd_sd (u, v, _mm_mul_sd (_mm_fnmadd_sd (u, v, p), c));
}

CORVANE_DSP_INLINE Sums correlateRestWide (const float* a, const float* b, int first, int n, double c,
                                           Sums sums)
{
    const __m128d coefficient = _mm_set_sd (c);
    __m128d cross = _mm_set_sd (sums.cross), powerA = _mm_set_sd (sums.powerA),
            powerB = _mm_set_sd (sums.powerB);
    for (int i = first; i < n; ++i)
    {
        const __m128d x = _mm_set_sd ((double) a[i]), y = _mm_set_sd ((double) b[i]);
        powerB = stepFused (powerB, y, y, coefficient);
        cross = stepFused (cross, y, x, coefficient);
        powerA = stepFused (powerA, x, x, coefficient);
    }
    return { _mm_cvtsd_f64 (cross), _mm_cvtsd_f64 (powerA), _mm_cvtsd_f64 (powerB) };
}

Level measureWide (const float* x, int n)
{
    WideLevel w = zeroLevel();
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256d low = _mm256_cvtps_pd (_mm_loadu_ps (x + i)),
                      high = _mm256_cvtps_pd (_mm_loadu_ps (x + i + 4));
        addSamples (w, _mm256_loadu_ps (x + i), _mm256_mul_pd (low, low), _mm256_mul_pd (high, high));
    }
    Level lanes;
    lanes.peak = _mm_cvtss_f32 (largestOf (w.largest));
    lanes.squares = sumOf (w.squares);
    // Squares of floats are exact in double, so the tail rounds alike however it is fused.
    return measureRest<false> (x, i, n, lanes);
}

// The correlation's lanes and both levels' in one loop: each sample loaded and widened once, each
// square taken once. Ten sums in all, so none of them leaves a register. Its only call is the second
// pass, as its last step.
void correlateAndMeasureWide (const float* a, const float* b, int n, CorrelationPowers& powers, Sums& sums,
                              StereoLevels& levels)
{
    // Before the loop, where no sum is alive yet to be kept across the power's loop.
    const double decay = powers.decayOver ((int) ((unsigned) n / correlationLanes));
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
        addSamples (levelA, _mm256_loadu_ps (a + i), q0.xx, q1.xx);
        addSamples (levelB, _mm256_loadu_ps (b + i), q0.yy, q1.yy);
    }
    // Each reduction apart, so the levels, which the meters publish first, need not wait for the
    // correlation's.
    const __m128 peaks = peaksOf (levelA.largest, levelB.largest);
    const __m128d squares = squaresOf (levelA.squares, levelB.squares);
    levels.a = { _mm_cvtss_f32 (peaks), _mm_cvtsd_f64 (squares) };
    levels.b = { _mm_cvtss_f32 (_mm_movehdup_ps (peaks)),
                 _mm_cvtsd_f64 (_mm_unpackhi_pd (squares, squares)) };
    const WideSums weighted = weighLanes (low, high, powers);
    Sums next = sumsIn (decayedOnto (
        sums, sumsOf (weighted.cross, weighted.powerA, weighted.powerB, _mm256_setzero_pd()), powers, decay));
    // Host blocks are mostly a multiple of eight.
    if (i < n)
    {
        levels.a = measureRest<false> (a, i, n, levels.a);
        levels.b = measureRest<false> (b, i, n, levels.b);
        next = correlateRestWide (a, b, i, n, powers.c, next);
    }
    // Sums of squares and products of finite floats cannot overflow a double, so their total is finite
    // exactly when each of them is: one test for the usual block.
    if (!std::isfinite (next.cross + next.powerA + next.powerB + levels.a.squares + levels.b.squares))
        return sanitised (a, b, n, powers, sums, levels);
    sums = next;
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
    const WideLanes lanes = correlateLanesWide (a, b, n, powers);
    const WideSums weighted = weighLanes (lanes.low, lanes.high, powers);
    const Sums sums = sumsIn (
        decayedOnto (start, sumsOf (weighted.cross, weighted.powerA, weighted.powerB, _mm256_setzero_pd()),
                     powers, powers.decayOver (lanes.taken / correlationLanes)));
    return correlateRestWide (a, b, lanes.taken, n, powers.c, sums);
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

namespace
{
// Apart, so the choice below is a test and a jump with no frame of its own.
__attribute__ ((noinline)) void correlateAndMeasurePlain (const float* a, const float* b, int n,
                                                          CorrelationPowers& powers, Sums& sums,
                                                          StereoLevels& levels)
{
    levels = { measureBlock (a, n), measureBlock (b, n) };
    sums = correlateBlock (a, b, n, powers, sums);
}
} // namespace

void correlateAndMeasure (const float* a, const float* b, int n, CorrelationPowers& powers, Sums& sums,
                          StereoLevels& levels)
{
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2Fma())
        return correlateAndMeasureWide (a, b, n, powers, sums, levels);
#endif
    correlateAndMeasurePlain (a, b, n, powers, sums, levels);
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
