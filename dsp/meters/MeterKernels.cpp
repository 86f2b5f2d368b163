#include "dsp/meters/MeterKernels.h"

#include "dsp/meters/CorrelationMeter.h"
#include "dsp/meters/LevelMeter.h"
#include "dsp/meters/MeterReadings.h"

#include <cstddef>
#include <limits>
#include <type_traits>
#include <utility>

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
CORVANE_DSP_BEGIN_AVX2_FMA
// Added in pairs, (v0 + v1) + (v2 + v3), as squaresOf adds a level's lanes.
CORVANE_DSP_INLINE double sumOf (__m256d v)
{
    const __m256d pairs = _mm256_hadd_pd (v, v);
    return _mm_cvtsd_f64 (_mm_add_sd (_mm256_castpd256_pd128 (pairs), _mm256_extractf128_pd (pairs, 1)));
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

/** The lanes' steps: c^8 from one group of eight frames to the next, c^4 from a frame to the one four
    later. */
struct LaneSteps
{
    __m256d group, half, halfLessOne;

    explicit LaneSteps (const CorrelationPowers& powers)
        : group (_mm256_set1_pd (powers.stride))
        , half (_mm256_set1_pd (powers.halfStride))
        , halfLessOne (_mm256_set1_pd (powers.halfStride - 1.0))
    {
    }
};

/** Each channel's squares of a frame and of the one four frames later, added. */
struct Squares
{
    __m256d xx, yy;
};

// Eight frames into four lanes of each sum: lane l takes frame l at c^4 beside frame l + 4, after
// stepping by c^8, so a sum is one vector. The products of floats are exact in double, so a square
// taken here once serves a level too. The first group of a block starts the lanes.
template <bool first>
CORVANE_DSP_INLINE Squares stepLanes (WideSums& s, const float* a, const float* b, const LaneSteps& steps)
{
    // A half at a time, so few values are alive at once beside the sums.
    const __m256d x0 = _mm256_cvtps_pd (_mm_loadu_ps (a)), y0 = _mm256_cvtps_pd (_mm_loadu_ps (b));
    const __m256d xx0 = _mm256_mul_pd (x0, x0), yy0 = _mm256_mul_pd (y0, y0),
                  xy0 = _mm256_mul_pd (_mm256_mul_pd (x0, y0), steps.half);
    const __m256d x1 = _mm256_cvtps_pd (_mm_loadu_ps (a + 4)), y1 = _mm256_cvtps_pd (_mm_loadu_ps (b + 4));
    const Squares q { _mm256_add_pd (xx0, _mm256_mul_pd (x1, x1)),
                      _mm256_add_pd (yy0, _mm256_mul_pd (y1, y1)) };
    // c^4 x0^2 + x1^2 from the level's pair, which is needed anyway: no square kept for it alone.
    const __m256d cross = _mm256_fmadd_pd (x1, y1, xy0),
                  powerA = _mm256_fmadd_pd (xx0, steps.halfLessOne, q.xx),
                  powerB = _mm256_fmadd_pd (yy0, steps.halfLessOne, q.yy);
    if constexpr (first)
        s = { cross, powerA, powerB };
    else
        s = { _mm256_fmadd_pd (s.cross, steps.group, cross), _mm256_fmadd_pd (s.powerA, steps.group, powerA),
              _mm256_fmadd_pd (s.powerB, steps.group, powerB) };
    return q;
}

// The three sums' lane totals in lanes 0 to 2, each added in pairs, (v0 + v1) + (v2 + v3).
CORVANE_DSP_INLINE __m256d totalsOf (const WideSums& s)
{
    const __m256d pairs = _mm256_hadd_pd (s.cross, s.powerA), rest = _mm256_hadd_pd (s.powerB, s.powerB);
    return _mm256_add_pd (_mm256_permute2f128_pd (pairs, rest, 0x20),
                          _mm256_permute2f128_pd (pairs, rest, 0x31));
}

// c^n p_0 + (1 - c) s for the three sums, s the lanes' weighted totals, (1 - c) in the weights.
CORVANE_DSP_INLINE Sums decayedOnto (const Sums& start, const WideSums& lanes,
                                     const CorrelationPowers& powers, double decayOfLanes)
{
    const __m256d w = _mm256_loadu_pd (powers.wideWeights);
    const __m256d totals = totalsOf (
        { _mm256_mul_pd (lanes.cross, w), _mm256_mul_pd (lanes.powerA, w), _mm256_mul_pd (lanes.powerB, w) });
    const __m256d first = _mm256_setr_pd (start.cross, start.powerA, start.powerB, 0.0);
    const __m256d v = _mm256_fmadd_pd (_mm256_set1_pd (decayOfLanes), first, totals);
    const __m128d low = _mm256_castpd256_pd128 (v);
    return { _mm_cvtsd_f64 (low), _mm_cvtsd_f64 (_mm_unpackhi_pd (low, low)),
             _mm_cvtsd_f64 (_mm256_extractf128_pd (v, 1)) };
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

// Eight samples `x`, whose squares, each added to the one four samples later, are `squares`.
template <bool first>
CORVANE_DSP_INLINE void addSamples (WideLevel& level, const float* x, __m256d squares)
{
    const __m256 magnitudes = _mm256_andnot_ps (_mm256_set1_ps (-0.0f), _mm256_loadu_ps (x));
    // A sample that is not a number is passed over here, but it leaves the sum not finite, and the block
    // is measured again.
    if constexpr (first)
        level = { magnitudes, squares };
    else
        level = { _mm256_max_ps (magnitudes, level.largest), _mm256_add_pd (squares, level.squares) };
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
    const __m256d pairs = _mm256_hadd_pd (squaresA, squaresB);
    return _mm_add_pd (_mm256_castpd256_pd128 (pairs), _mm256_extractf128_pd (pairs, 1));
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
        addSamples<false> (w, x + i, _mm256_add_pd (_mm256_mul_pd (low, low), _mm256_mul_pd (high, high)));
    }
    Level lanes;
    lanes.peak = _mm_cvtss_f32 (largestOf (w.largest));
    lanes.squares = sumOf (w.squares);
    // Squares of floats are exact in double, so the tail rounds alike however it is fused.
    return measureRest<false> (x, i, n, lanes);
}

// The correlation's lanes over the block's groups of eight, each group's squares handed to `withGroup`
// beside them; returns how many samples the lanes took.
template <typename WithGroup>
CORVANE_DSP_INLINE int correlateLanesWide (const float* a, const float* b, int n, const LaneSteps& steps,
                                           WideSums& lanes, WithGroup&& withGroup)
{
    if (n < correlationLanes)
    {
        lanes = { _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd() };
        return 0;
    }
    withGroup (stepLanes<true> (lanes, a, b, steps), std::true_type {}, a, b);
    // One pointer steps, b read at its distance from a: a single count for the loop to keep.
    const std::ptrdiff_t apart = b - a;
    const float* const end = a + (n & ~(correlationLanes - 1));
    for (const float* x = a + correlationLanes; x != end; x += correlationLanes)
        withGroup (stepLanes<false> (lanes, x, x + apart, steps), std::false_type {}, x, x + apart);
    return (int) (end - a);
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
    WideSums lanes;
    const int taken = correlateLanesWide (a, b, n, LaneSteps (powers), lanes,
                                          [] (const Squares&, auto, const float*, const float*) {});
    const Sums sums = decayedOnto (start, lanes, powers, powers.decayOver (taken / correlationLanes));
    return correlateRestWide (a, b, taken, n, powers.c, sums);
}

Holds holdWide (const float* a, const float* b, int n, const HoldPowers& powers, Holds start)
{
    return hold<false> (a, b, n, powers, start, chunkPeaksWide);
}
CORVANE_DSP_END_AVX2_FMA

CORVANE_DSP_BEGIN_AVX512
// The AVX2 forms' arithmetic on twice the lanes: sixteen frames a group, eight lanes a sum. The meters
// run alone and the one pass share every step below, so they still agree bit for bit.

// Eight floats widened, the lower and upper four lanes, the larger of each pair of lanes. The masked forms
// with every lane set are the same instructions; GCC 12's plain forms start from an undefined vector its own
// warnings flag.
CORVANE_DSP_INLINE __m512d widened (const float* x)
{
    return _mm512_maskz_cvtps_pd ((__mmask8) 0xff, _mm256_loadu_ps (x));
}

CORVANE_DSP_INLINE __m256d lowerHalf (__m512d v)
{
    return _mm512_maskz_extractf64x4_pd ((__mmask8) 0xff, v, 0);
}

CORVANE_DSP_INLINE __m256d upperHalf (__m512d v)
{
    return _mm512_maskz_extractf64x4_pd ((__mmask8) 0xff, v, 1);
}

CORVANE_DSP_INLINE __m512 largerOf (__m512 a, __m512 b)
{
    return _mm512_maskz_max_ps ((__mmask16) 0xffff, a, b);
}

// Eight lanes folded onto four, (v0 + v4, v1 + v5, v2 + v6, v3 + v7), which the AVX2 forms' sums then
// add as (w0 + w1) + (w2 + w3).
CORVANE_DSP_INLINE __m256d foldedOf (__m512d v)
{
    return _mm256_add_pd (lowerHalf (v), upperHalf (v));
}

CORVANE_DSP_INLINE __m256 foldedOf (__m512 v)
{
    const __m512d bits = _mm512_castps_pd (v);
    return _mm256_max_ps (_mm256_castpd_ps (lowerHalf (bits)), _mm256_castpd_ps (upperHalf (bits)));
}

struct WidestSums
{
    __m512d cross, powerA, powerB;
};

/** c^16 from one group of sixteen frames to the next, c^8 from a frame to the one eight later. */
struct WidestSteps
{
    __m512d group, half, halfLessOne;

    explicit WidestSteps (const CorrelationPowers& powers)
        : group (_mm512_set1_pd (powers.doubleStride))
        , half (_mm512_set1_pd (powers.stride))
        , halfLessOne (_mm512_set1_pd (powers.stride - 1.0))
    {
    }
};

struct WidestSquares
{
    __m512d xx, yy;
};

// stepLanes on sixteen frames: lane l takes frame l at c^8 beside frame l + 8.
template <bool first>
CORVANE_DSP_INLINE WidestSquares stepWidest (WidestSums& s, const float* a, const float* b,
                                             const WidestSteps& steps)
{
    const __m512d x0 = widened (a), y0 = widened (b);
    const __m512d xx0 = _mm512_mul_pd (x0, x0), yy0 = _mm512_mul_pd (y0, y0),
                  xy0 = _mm512_mul_pd (_mm512_mul_pd (x0, y0), steps.half);
    const __m512d x1 = widened (a + 8), y1 = widened (b + 8);
    const WidestSquares q { _mm512_add_pd (xx0, _mm512_mul_pd (x1, x1)),
                            _mm512_add_pd (yy0, _mm512_mul_pd (y1, y1)) };
    const __m512d cross = _mm512_fmadd_pd (x1, y1, xy0),
                  powerA = _mm512_fmadd_pd (xx0, steps.halfLessOne, q.xx),
                  powerB = _mm512_fmadd_pd (yy0, steps.halfLessOne, q.yy);
    if constexpr (first)
        s = { cross, powerA, powerB };
    else
        s = { _mm512_fmadd_pd (s.cross, steps.group, cross), _mm512_fmadd_pd (s.powerA, steps.group, powerA),
              _mm512_fmadd_pd (s.powerB, steps.group, powerB) };
    return q;
}

// decayedOnto for the eight lanes, folded onto four.
CORVANE_DSP_INLINE Sums decayedOntoWidest (const Sums& start, const WidestSums& lanes,
                                           const CorrelationPowers& powers, double decayOfLanes)
{
    const __m512d w = _mm512_loadu_pd (powers.widestWeights);
    const __m256d totals =
        totalsOf ({ foldedOf (_mm512_mul_pd (lanes.cross, w)), foldedOf (_mm512_mul_pd (lanes.powerA, w)),
                    foldedOf (_mm512_mul_pd (lanes.powerB, w)) });
    const __m256d first = _mm256_setr_pd (start.cross, start.powerA, start.powerB, 0.0);
    const __m256d v = _mm256_fmadd_pd (_mm256_set1_pd (decayOfLanes), first, totals);
    const __m128d low = _mm256_castpd256_pd128 (v);
    return { _mm_cvtsd_f64 (low), _mm_cvtsd_f64 (_mm_unpackhi_pd (low, low)),
             _mm_cvtsd_f64 (_mm256_extractf128_pd (v, 1)) };
}

struct WidestLevel
{
    __m512 largest;
    __m512d squares;
};

// Sixteen samples `x`, whose squares, each added to the one eight samples later, are `squares`.
template <bool first>
CORVANE_DSP_INLINE void addWidest (WidestLevel& level, const float* x, __m512d squares)
{
    const __m512 magnitudes = _mm512_andnot_ps (_mm512_set1_ps (-0.0f), _mm512_loadu_ps (x));
    if constexpr (first)
        level = { magnitudes, squares };
    else
        level = { largerOf (magnitudes, level.largest), _mm512_add_pd (squares, level.squares) };
}

CORVANE_DSP_INLINE Level levelOf (const WidestLevel& w)
{
    return { _mm_cvtss_f32 (largestOf (foldedOf (w.largest))), sumOf (foldedOf (w.squares)) };
}

// Two levels at once, as levelOf gives each.
CORVANE_DSP_INLINE std::pair<Level, Level> levelsOf (const WidestLevel& a, const WidestLevel& b)
{
    const __m128 peaks = peaksOf (foldedOf (a.largest), foldedOf (b.largest));
    const __m128d squares = squaresOf (foldedOf (a.squares), foldedOf (b.squares));
    return { { _mm_cvtss_f32 (peaks), _mm_cvtsd_f64 (squares) },
             { _mm_cvtss_f32 (_mm_movehdup_ps (peaks)),
               _mm_cvtsd_f64 (_mm_unpackhi_pd (squares, squares)) } };
}

Level measureWidest (const float* x, int n)
{
    WidestLevel w { _mm512_setzero_ps(), _mm512_setzero_pd() };
    int i = 0;
    for (; i + 16 <= n; i += 16)
    {
        const __m512d low = widened (x + i), high = widened (x + i + 8);
        addWidest<false> (w, x + i, _mm512_add_pd (_mm512_mul_pd (low, low), _mm512_mul_pd (high, high)));
    }
    return measureRest<false> (x, i, n, levelOf (w));
}

template <typename WithGroup>
CORVANE_DSP_INLINE int correlateLanesWidest (const float* a, const float* b, int n, const WidestSteps& steps,
                                             WidestSums& lanes, WithGroup&& withGroup)
{
    constexpr int group = 2 * correlationLanes;
    if (n < group)
    {
        lanes = { _mm512_setzero_pd(), _mm512_setzero_pd(), _mm512_setzero_pd() };
        return 0;
    }
    withGroup (stepWidest<true> (lanes, a, b, steps), std::true_type {}, a, b);
    const std::ptrdiff_t apart = b - a;
    const float* const end = a + (n & ~(group - 1));
    for (const float* x = a + group; x != end; x += group)
        withGroup (stepWidest<false> (lanes, x, x + apart, steps), std::false_type {}, x, x + apart);
    return (int) (end - a);
}

// The groups of eight frames the widest lanes take of a block: two to each of its groups of sixteen.
CORVANE_DSP_INLINE int widestGroupsOf (int n)
{
    return 2 * (int) ((unsigned) n / (2 * correlationLanes));
}

Sums correlateWidest (const float* a, const float* b, int n, CorrelationPowers& powers, Sums start)
{
    WidestSums lanes;
    const int taken = correlateLanesWidest (a, b, n, WidestSteps (powers), lanes,
                                            [] (const WidestSquares&, auto, const float*, const float*) {});
    const Sums sums = decayedOntoWidest (start, lanes, powers, powers.decayOver (widestGroupsOf (n)));
    return correlateRestWide (a, b, taken, n, powers.c, sums);
}
CORVANE_DSP_END_AVX512
#endif

template <bool sanitise>
ChunkPeaks fullChunk (const float* a, const float* b, const float* weights)
{
    return chunkPeaks<sanitise> (a, b, holdChunk, weights);
}

} // namespace

#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA
// The correlation's lanes and both levels' in one loop, each sample loaded and widened once, each
// square taken once, seven sums in all, none of them leaving a register; then the meters publish
// them, in the same frame, so the results go on in registers.
bool correlateAndPublishWide (const float* a, const float* b, int n, CorrelationMeter& meter,
                              LevelMeter& levelA, LevelMeter& levelB)
{
    CorrelationPowers& powers = meter.powers;
    // Before the loop, where no sum is alive yet to be kept across the power's loop.
    powers.decayOver ((int) ((unsigned) n / correlationLanes));
    const LaneSteps steps (powers);
    WideSums lanes;
    WideLevel wideA = zeroLevel(), wideB = zeroLevel();
    const int i = correlateLanesWide (a, b, n, steps, lanes,
                                      [&] (const Squares& q, auto first, const float* x, const float* y)
                                      {
                                          addSamples<decltype (first)::value> (wideA, x, q.xx);
                                          addSamples<decltype (first)::value> (wideB, y, q.yy);
                                      });
    // Each reduction apart, so the levels, which the meters publish first, need not wait for the
    // correlation's.
    const __m128 peaks = peaksOf (wideA.largest, wideB.largest);
    const __m128d squares = squaresOf (wideA.squares, wideB.squares);
    Level levelOfA { _mm_cvtss_f32 (peaks), _mm_cvtsd_f64 (squares) },
        levelOfB { _mm_cvtss_f32 (_mm_movehdup_ps (peaks)),
                   _mm_cvtsd_f64 (_mm_unpackhi_pd (squares, squares)) };
    // The decay read again rather than kept through the loop, where the sums take every register.
    asm volatile("" : : : "memory");
    Sums next = decayedOnto (meter.correlation.stored(), lanes, powers, powers.decay);
    // Host blocks are mostly a multiple of eight.
    if (i < n)
    {
        levelOfA = measureRest<false> (a, i, n, levelOfA);
        levelOfB = measureRest<false> (b, i, n, levelOfB);
        next = correlateRestWide (a, b, i, n, powers.c, next);
    }
    // A sample that is not finite leaves its channel's sum of squares not finite, and finite samples
    // leave every sum finite (sums of squares and products of floats cannot overflow a double), so the
    // levels alone tell, and they are ready well before the correlation. Squares are never negative,
    // so one compare finds both an infinity and not-a-number.
    if (!(levelOfA.squares + levelOfB.squares <= std::numeric_limits<double>::max()))
        return false;
    levelA.publishMeasured (levelOfA);
    levelB.publishMeasured (levelOfB);
    meter.correlation.store (next);
    return true;
}

CORVANE_DSP_END_AVX2_FMA

CORVANE_DSP_BEGIN_AVX512
// correlateAndPublishWide on the widest lanes.
bool correlateAndPublishWidest (const float* a, const float* b, int n, CorrelationMeter& meter,
                                LevelMeter& levelA, LevelMeter& levelB)
{
    CorrelationPowers& powers = meter.powers;
    powers.decayOver (widestGroupsOf (n));
    const WidestSteps steps (powers);
    WidestSums lanes;
    WidestLevel wideA { _mm512_setzero_ps(), _mm512_setzero_pd() }, wideB = wideA;
    const int i =
        correlateLanesWidest (a, b, n, steps, lanes,
                              [&] (const WidestSquares& q, auto first, const float* x, const float* y)
                              {
                                  addWidest<decltype (first)::value> (wideA, x, q.xx);
                                  addWidest<decltype (first)::value> (wideB, y, q.yy);
                              });
    auto [levelOfA, levelOfB] = levelsOf (wideA, wideB);
    asm volatile("" : : : "memory");
    Sums next = decayedOntoWidest (meter.correlation.stored(), lanes, powers, powers.decay);
    if (i < n)
    {
        levelOfA = measureRest<false> (a, i, n, levelOfA);
        levelOfB = measureRest<false> (b, i, n, levelOfB);
        next = correlateRestWide (a, b, i, n, powers.c, next);
    }
    if (!(levelOfA.squares + levelOfB.squares <= std::numeric_limits<double>::max()))
        return false;
    levelA.publishMeasured (levelOfA);
    levelB.publishMeasured (levelOfB);
    meter.correlation.store (next);
    return true;
}
CORVANE_DSP_END_AVX512
#endif

Sums correlateBlock (const float* a, const float* b, int n, CorrelationPowers& powers, Sums start)
{
#if CORVANE_DSP_WIDE
    Sums sums = simd::hasAvx512()    ? correlateWidest (a, b, n, powers, start)
                : simd::hasAvx2Fma() ? correlateWide (a, b, n, powers, start)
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
    Level level = simd::hasAvx512()    ? measureWidest (x, n)
                  : simd::hasAvx2Fma() ? measureWide (x, n)
                                       : measure<false> (x, n);
#else
    Level level = measure<false> (x, n);
#endif
    // A non-finite sample would hold the RMS at not-a-number until the next prepare.
    if (!std::isfinite (level.squares))
        level = measure<true> (x, n);
    return level;
}

void correlateAndPublishPlain (const float* a, const float* b, int n, CorrelationPowers& powers,
                               CorrelationReading& correlation, LevelMeter& levelA, LevelMeter& levelB)
{
    levelA.publishMeasured (measureBlock (a, n));
    levelB.publishMeasured (measureBlock (b, n));
    correlation.store (correlateBlock (a, b, n, powers, correlation.stored()));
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
