#include "sampler/engine/VoiceRuns.h"

#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace corvane::sampler::runs
{
namespace
{
/** A run's positions as a list. */
struct Listed
{
    const double* positions;
    double at (int k) const { return positions[k]; }
};

/** A run's positions on one step, each worked out as fillSteps stores it. */
struct Stepped
{
    Steps steps;
    double at (int k) const { return steps.start + (double) k * steps.step; }
};

/** One frame as the frame-by-frame form works it out: the two neighbours blended in float, then
    the steady float gains, or the double gains and the level. */
template <int channels, bool steady>
inline StereoFrame runFrame (const Span& span, double position, const Gains& gains, float level)
{
    const auto i0 = (std::uint64_t) position;
    const auto t = (float) (position - (double) i0);
    const float* a = span.data + (i0 - span.first) * (std::uint64_t) channels;
    StereoFrame v;
    if constexpr (channels == 2)
        v = { a[0] + (a[2] - a[0]) * t, a[1] + (a[3] - a[1]) * t };
    else
        v.left = v.right = a[0] + (a[1] - a[0]) * t;
    if constexpr (steady)
        return { v.left * gains.steadyLeft, v.right * gains.steadyRight };
    return { (float) ((double) v.left * gains.left * (double) level),
             (float) ((double) v.right * gains.right * (double) level) };
}

template <int channels, bool steady, typename Positions>
StereoFrame addPlain (const Span& span, const Positions& positions, int from, int count, const Gains& gains,
                      float* left, float* right)
{
    StereoFrame last;
    for (int k = from; k < count; ++k)
    {
        last = runFrame<channels, steady> (span, positions.at (k), gains, steady ? 0.0f : gains.levels[k]);
        if (left != nullptr)
            left[k] += last.left;
        if (right != nullptr)
            right[k] += last.right;
    }
    return last;
}

#if CORVANE_DSP_WIDE
// AVX2 without FMA, and SSE2: every blend, product and sum rounds as the plain form's does.

/** How many floats ahead of a stereo run's reads its frames are asked for: 32 voices read as many
    streams at once, more than the hardware's prefetcher follows. Two lines every eight frames keep
    up with a voice an octave up. */
constexpr int prefetchAhead = 512;

// Forced inline: GCC judges a function that only prefetches to have no effect and drops its calls.
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void prefetchAfter (const float* read)
{
    _mm_prefetch ((const char*) (read + prefetchAhead), _MM_HINT_T0);
    _mm_prefetch ((const char*) (read + prefetchAhead + 16), _MM_HINT_T0);
}

/** Eight frames blended, before gain. */
struct BlendedEight
{
    __m256 left, right;
};

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256 blendEight (__m256 a, __m256 b, __m256 t)
{
    return _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), t));
}

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m128 pairAt (const float* data, const std::int32_t* index, int k)
{
    return _mm_loadu_ps (data + 2 * (std::ptrdiff_t) index[k]);
}

/** Positions k to k + 7 of a list. */
struct ListedEight
{
    const double* positions;

    CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void next (int k, __m256d& p0, __m256d& p1)
    {
        p0 = _mm256_loadu_pd (positions + k);
        p1 = _mm256_loadu_pd (positions + k + 4);
    }
};

/** The same on one step, each start + k * step as fillStepsWide stores it, in registers. */
struct SteppedEight
{
    __m256d start, stride, k0, k1;

    CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void next (int, __m256d& p0, __m256d& p1)
    {
        p0 = _mm256_add_pd (start, _mm256_mul_pd (k0, stride));
        p1 = _mm256_add_pd (start, _mm256_mul_pd (k1, stride));
        const __m256d eight = _mm256_set1_pd (8.0);
        k0 = _mm256_add_pd (k0, eight);
        k1 = _mm256_add_pd (k1, eight);
    }
};

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE ListedEight wideForm (const Listed& list)
{
    return { list.positions };
}

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE SteppedEight wideForm (const Stepped& stepped)
{
    return { _mm256_set1_pd (stepped.steps.start), _mm256_set1_pd (stepped.steps.step),
             _mm256_set_pd (3.0, 2.0, 1.0, 0.0), _mm256_set_pd (7.0, 6.0, 5.0, 4.0) };
}

template <int channels>
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE BlendedEight readEight (const Span& span, __m256d p0, __m256d p1)
{
    const __m128i w0 = _mm256_cvttpd_epi32 (p0), w1 = _mm256_cvttpd_epi32 (p1);
    const __m256 t = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_sub_pd (p1, _mm256_cvtepi32_pd (w1))),
                                      _mm256_cvtpd_ps (_mm256_sub_pd (p0, _mm256_cvtepi32_pd (w0))));
    const __m256i at = _mm256_sub_epi32 (_mm256_set_m128i (w1, w0), _mm256_set1_epi32 ((int) span.first));
    if constexpr (channels == 1)
    {
        const __m256 a = _mm256_i32gather_ps (span.data, at, 4),
                     b = _mm256_i32gather_ps (span.data + 1, at, 4);
        const __m256 v = blendEight (a, b, t);
        return { v, v };
    }
    else
    {
        alignas (32) std::int32_t index[8];
        _mm256_store_si256 ((__m256i*) index, at);
        const float* d = span.data;
        prefetchAfter (d + 2 * (std::ptrdiff_t) index[7]);
        // Frame k in the low half and k + 4 in the high one, each as a.left a.right b.left b.right;
        // a 4 × 4 transpose per half then gives each of the four in frame order.
        const __m256 x0 = _mm256_set_m128 (pairAt (d, index, 4), pairAt (d, index, 0)),
                     x1 = _mm256_set_m128 (pairAt (d, index, 5), pairAt (d, index, 1));
        const __m256 x2 = _mm256_set_m128 (pairAt (d, index, 6), pairAt (d, index, 2)),
                     x3 = _mm256_set_m128 (pairAt (d, index, 7), pairAt (d, index, 3));
        const __m256 low01 = _mm256_unpacklo_ps (x0, x1), low23 = _mm256_unpacklo_ps (x2, x3);
        const __m256 high01 = _mm256_unpackhi_ps (x0, x1), high23 = _mm256_unpackhi_ps (x2, x3);
        const __m256 aLeft = _mm256_shuffle_ps (low01, low23, _MM_SHUFFLE (1, 0, 1, 0));
        const __m256 aRight = _mm256_shuffle_ps (low01, low23, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 bLeft = _mm256_shuffle_ps (high01, high23, _MM_SHUFFLE (1, 0, 1, 0));
        const __m256 bRight = _mm256_shuffle_ps (high01, high23, _MM_SHUFFLE (3, 2, 3, 2));
        return { blendEight (aLeft, bLeft, t), blendEight (aRight, bRight, t) };
    }
}

/** (float) (v * gain * level) for four frames, in double as the plain form does it. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m128 levelledFourWide (__m128 v, __m256d gain, __m128 level)
{
    return _mm256_cvtpd_ps (
        _mm256_mul_pd (_mm256_mul_pd (_mm256_cvtps_pd (v), gain), _mm256_cvtps_pd (level)));
}

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256 levelledEight (__m256 v, __m256d gain, __m256 level)
{
    return _mm256_set_m128 (
        levelledFourWide (_mm256_extractf128_ps (v, 1), gain, _mm256_extractf128_ps (level, 1)),
        levelledFourWide (_mm256_castps256_ps128 (v), gain, _mm256_castps256_ps128 (level)));
}

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void addEight (float* out, int k, __m256 v)
{
    if (out != nullptr)
        _mm256_storeu_ps (out + k, _mm256_add_ps (_mm256_loadu_ps (out + k), v));
}

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE float lastOfEight (__m256 v)
{
    return _mm_cvtss_f32 (_mm_shuffle_ps (_mm256_extractf128_ps (v, 1), _mm256_extractf128_ps (v, 1),
                                          _MM_SHUFFLE (3, 3, 3, 3)));
}

/** Eight frames at a time; how many it did, and what the last of them added. */
template <int channels, bool steady, typename Positions>
CORVANE_DSP_TARGET_AVX2 int addWide (const Span& span, const Positions& positions, int count,
                                     const Gains& gains, float* left, float* right, StereoFrame& last)
{
    auto eight = wideForm (positions);
    const __m256 steadyLeft = _mm256_set1_ps (gains.steadyLeft),
                 steadyRight = _mm256_set1_ps (gains.steadyRight);
    const __m256d gainLeft = _mm256_set1_pd (gains.left), gainRight = _mm256_set1_pd (gains.right);
    __m256 outLeft = _mm256_setzero_ps(), outRight = _mm256_setzero_ps();
    int k = 0;
    for (; k + 8 <= count; k += 8)
    {
        __m256d p0, p1;
        eight.next (k, p0, p1);
        const auto v = readEight<channels> (span, p0, p1);
        if constexpr (steady)
        {
            outLeft = _mm256_mul_ps (v.left, steadyLeft);
            outRight = _mm256_mul_ps (v.right, steadyRight);
        }
        else
        {
            const __m256 level = _mm256_loadu_ps (gains.levels + k);
            outLeft = levelledEight (v.left, gainLeft, level);
            outRight = levelledEight (v.right, gainRight, level);
        }
        addEight (left, k, outLeft);
        addEight (right, k, outRight);
    }
    if (k > 0)
        last = { lastOfEight (outLeft), lastOfEight (outRight) };
    return k;
}

// The SSE2 forms, four frames at a time, for processors without AVX2.
inline __m128 blendFour (__m128 a, __m128 b, __m128 t)
{
    return _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), t));
}

struct BlendedFour
{
    __m128 left, right;
};

/** Positions k to k + 3 of a list, and the same on one step. */
struct ListedFour
{
    const double* positions;

    void next (int k, __m128d& p0, __m128d& p1)
    {
        p0 = _mm_loadu_pd (positions + k);
        p1 = _mm_loadu_pd (positions + k + 2);
    }
};

struct SteppedFour
{
    __m128d start, stride, k0, k1;

    void next (int, __m128d& p0, __m128d& p1)
    {
        p0 = _mm_add_pd (start, _mm_mul_pd (k0, stride));
        p1 = _mm_add_pd (start, _mm_mul_pd (k1, stride));
        const __m128d four = _mm_set1_pd (4.0);
        k0 = _mm_add_pd (k0, four);
        k1 = _mm_add_pd (k1, four);
    }
};

inline ListedFour narrowForm (const Listed& list)
{
    return { list.positions };
}

inline SteppedFour narrowForm (const Stepped& stepped)
{
    return { _mm_set1_pd (stepped.steps.start), _mm_set1_pd (stepped.steps.step), _mm_set_pd (1.0, 0.0),
             _mm_set_pd (3.0, 2.0) };
}

template <int channels>
inline BlendedFour readFour (const Span& span, __m128d p0, __m128d p1)
{
    const __m128i w0 = _mm_cvttpd_epi32 (p0), w1 = _mm_cvttpd_epi32 (p1);
    const __m128 t = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (p0, _mm_cvtepi32_pd (w0))),
                                    _mm_cvtpd_ps (_mm_sub_pd (p1, _mm_cvtepi32_pd (w1))));
    alignas (16) std::int32_t index[4];
    _mm_store_si128 ((__m128i*) index,
                     _mm_sub_epi32 (_mm_unpacklo_epi64 (w0, w1), _mm_set1_epi32 ((int) span.first)));
    const float* d = span.data;
    if constexpr (channels == 1)
    {
        const __m128 a = _mm_set_ps (d[index[3]], d[index[2]], d[index[1]], d[index[0]]);
        const __m128 b = _mm_set_ps (d[index[3] + 1], d[index[2] + 1], d[index[1] + 1], d[index[0] + 1]);
        const __m128 v = blendFour (a, b, t);
        return { v, v };
    }
    else
    {
        const __m128 f0 = _mm_loadu_ps (d + 2 * (std::ptrdiff_t) index[0]);
        const __m128 f1 = _mm_loadu_ps (d + 2 * (std::ptrdiff_t) index[1]);
        const __m128 f2 = _mm_loadu_ps (d + 2 * (std::ptrdiff_t) index[2]);
        const __m128 f3 = _mm_loadu_ps (d + 2 * (std::ptrdiff_t) index[3]);
        const __m128 low01 = _mm_unpacklo_ps (f0, f1), low23 = _mm_unpacklo_ps (f2, f3);
        const __m128 high01 = _mm_unpackhi_ps (f0, f1), high23 = _mm_unpackhi_ps (f2, f3);
        return { blendFour (_mm_movelh_ps (low01, low23), _mm_movelh_ps (high01, high23), t),
                 blendFour (_mm_movehl_ps (low23, low01), _mm_movehl_ps (high23, high01), t) };
    }
}

inline __m128 levelledTwo (__m128 v, __m128d gain, __m128 level)
{
    return _mm_cvtpd_ps (_mm_mul_pd (_mm_mul_pd (_mm_cvtps_pd (v), gain), _mm_cvtps_pd (level)));
}

inline __m128 levelledFour (__m128 v, __m128d gain, __m128 level)
{
    return _mm_movelh_ps (levelledTwo (v, gain, level),
                          levelledTwo (_mm_movehl_ps (v, v), gain, _mm_movehl_ps (level, level)));
}

inline void addFour (float* out, int k, __m128 v)
{
    if (out != nullptr)
        _mm_storeu_ps (out + k, _mm_add_ps (_mm_loadu_ps (out + k), v));
}

inline float lastOfFour (__m128 v)
{
    return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3)));
}

template <int channels, bool steady, typename Positions>
int addNarrow (const Span& span, const Positions& positions, int count, const Gains& gains, float* left,
               float* right, StereoFrame& last)
{
    auto four = narrowForm (positions);
    const __m128 steadyLeft = _mm_set1_ps (gains.steadyLeft), steadyRight = _mm_set1_ps (gains.steadyRight);
    const __m128d gainLeft = _mm_set1_pd (gains.left), gainRight = _mm_set1_pd (gains.right);
    __m128 outLeft = _mm_setzero_ps(), outRight = _mm_setzero_ps();
    int k = 0;
    for (; k + 4 <= count; k += 4)
    {
        __m128d p0, p1;
        four.next (k, p0, p1);
        const auto v = readFour<channels> (span, p0, p1);
        if constexpr (steady)
        {
            outLeft = _mm_mul_ps (v.left, steadyLeft);
            outRight = _mm_mul_ps (v.right, steadyRight);
        }
        else
        {
            const __m128 level = _mm_loadu_ps (gains.levels + k);
            outLeft = levelledFour (v.left, gainLeft, level);
            outRight = levelledFour (v.right, gainRight, level);
        }
        addFour (left, k, outLeft);
        addFour (right, k, outRight);
    }
    if (k > 0)
        last = { lastOfFour (outLeft), lastOfFour (outRight) };
    return k;
}
#endif

template <int channels, bool steady, typename Positions>
StereoFrame addAny (const Span& span, const Positions& positions, int count, const Gains& gains, float* left,
                    float* right)
{
    StereoFrame last;
    int done = 0;
#if CORVANE_DSP_WIDE
    // The wide forms index in 32 bits.
    if (span.end <= (std::uint64_t) INT32_MAX)
        done = dsp::simd::hasAvx2()
                   ? addWide<channels, steady> (span, positions, count, gains, left, right, last)
                   : addNarrow<channels, steady> (span, positions, count, gains, left, right, last);
#endif
    return done < count ? addPlain<channels, steady> (span, positions, done, count, gains, left, right)
                        : last;
}

/** out[k] = p + k * step for k below count. */
void fillStepsPlain (double* out, double p, double step, int from, int count)
{
    for (int k = from; k < count; ++k)
        out[k] = p + (double) k * step;
}

#if CORVANE_DSP_WIDE
/** Four positions a store; each product and sum rounds as the plain form's. */
CORVANE_DSP_TARGET_AVX2 int fillStepsWide (double* out, double p, double step, int count)
{
    const auto start = _mm256_set1_pd (p), stride = _mm256_set1_pd (step), four = _mm256_set1_pd (4.0);
    auto k = _mm256_set_pd (3.0, 2.0, 1.0, 0.0);
    int done = 0;
    for (; done + 4 <= count; done += 4)
    {
        _mm256_storeu_pd (out + done, _mm256_add_pd (start, _mm256_mul_pd (k, stride)));
        k = _mm256_add_pd (k, four);
    }
    return done;
}
#endif

void fillSteps (double* out, double p, double step, int count)
{
    int done = 0;
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        done = fillStepsWide (out, p, step, count);
#endif
    fillStepsPlain (out, p, step, done, count);
}

/** The power of two at or below a normal positive x (x with its mantissa cleared); 0 for 0 or a
    subnormal. */
inline double powerOfTwoBelow (double x)
{
    std::uint64_t bits = 0;
    std::memcpy (&bits, &x, sizeof bits);
    bits &= 0x7ff0000000000000u;
    double power = 0.0;
    std::memcpy (&power, &bits, sizeof power);
    return power;
}

template <typename Positions>
StereoFrame addAnyForm (const Span& span, const Positions& positions, int count, const Gains& gains,
                        float* left, float* right)
{
    const bool steady = gains.levels == nullptr;
    if (span.channels == 1)
        return steady ? addAny<1, true> (span, positions, count, gains, left, right)
                      : addAny<1, false> (span, positions, count, gains, left, right);
    return steady ? addAny<2, true> (span, positions, count, gains, left, right)
                  : addAny<2, false> (span, positions, count, gains, left, right);
}
} // namespace

StereoFrame addRun (const Span& span, const double* positions, int count, const Gains& gains, float* left,
                    float* right)
{
    return addAnyForm (span, Listed { positions }, count, gains, left, right);
}

StereoFrame addRun (const Span& span, const Steps& steps, int count, const Gains& gains, float* left,
                    float* right)
{
    return addAnyForm (span, Stepped { steps }, count, gains, left, right);
}

int nextSteps (double& position, double increment, double limit, int most, Steps& steps)
{
    const double p = position;
    if (most <= 0 || !(p < limit))
        return 0;
    // Between two powers of two every sum lands on one grid, so there repeated addition moves by
    // one fixed step: the increment rounded to that grid, which a first sum gives exactly. Each
    // position is then p + k * step, exact, unless the increment lies halfway between two grid
    // points, where the rounding would alternate.
    const double bottom = powerOfTwoBelow (p);
    const double top = 2.0 * bottom;
    const double next = p + increment;
    const double step = next - p;
    if (bottom > 0.0 && next < top && step > 0.0 && std::abs (increment - step) != bottom * 0x1p-53)
    {
        const double end = std::min (limit, top);
        int count = (int) std::clamp (std::ceil ((end - p) / step), 1.0, (double) most);
        while (count > 1 && p + (double) (count - 1) * step >= end)
            --count;
        while (count < most && p + (double) count * step < end)
            ++count;
        steps = { p, step };
        // The step out of the grid's range rounds on the next grid: add it as the plain form does.
        position = (p + (double) (count - 1) * step) + increment;
        return count;
    }
    steps = { p, 0.0 };
    position = next;
    return 1;
}

int stepPositions (double& position, double increment, double limit, double* out, int most)
{
    int n = 0;
    Steps steps;
    while (const int count = nextSteps (position, increment, limit, most - n, steps))
    {
        fillSteps (out + n, steps.start, steps.step, count);
        n += count;
    }
    return n;
}

int stepGlidingPositions (double& position, double& increment, const double* ratios, double base,
                          double limit, double* out, int most)
{
    double p = position;
    int n = 0;
    for (; n < most && p < limit; ++n)
    {
        out[n] = p;
        increment = ratios[n] * base;
        p += increment;
    }
    position = p;
    return n;
}
} // namespace corvane::sampler::runs
