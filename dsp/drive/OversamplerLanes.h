#pragma once

#include "dsp/drive/ToneBlock.h"
#include "dsp/simd/WideKernels.h"

#if CORVANE_DSP_WIDE
namespace corvane::dsp::lanes
{
CORVANE_DSP_BEGIN_AVX2_FMA
/** Four frames a vector: the interpolator one frame a lane over the inputs oldest first, the
    decimator four frames at once over the fourfold-rate values in time order and reversed, so every
    tap of either filter reads one contiguous vector. The taps are folded about their centres, so
    mirrored values are added before they are multiplied: half the multiplies of the plain form,
    the rest adds, which run beside them. A frame's result depends on its own inputs alone, the
    same whichever vector it falls in. */

/** The vector operations of the folded interpolator, on four doubles or eight floats a vector. */
template <typename Value>
struct Ops;

template <>
struct Ops<double>
{
    using Vector = __m256d;
    static constexpr int width = 4;
    static CORVANE_DSP_INLINE __m256d load (const double* at) { return _mm256_loadu_pd (at); }
    static CORVANE_DSP_INLINE __m256d all (double value) { return _mm256_set1_pd (value); }
    static CORVANE_DSP_INLINE __m256d zero() { return _mm256_setzero_pd(); }
    static CORVANE_DSP_INLINE __m256d add (__m256d a, __m256d b) { return _mm256_add_pd (a, b); }
    static CORVANE_DSP_INLINE __m256d sub (__m256d a, __m256d b) { return _mm256_sub_pd (a, b); }
    static CORVANE_DSP_INLINE __m256d mul (__m256d a, __m256d b) { return _mm256_mul_pd (a, b); }
    static CORVANE_DSP_INLINE __m256d fmadd (__m256d a, __m256d b, __m256d c)
    {
        return _mm256_fmadd_pd (a, b, c);
    }
};

template <>
struct Ops<float>
{
    using Vector = __m256;
    static constexpr int width = 8;
    static CORVANE_DSP_INLINE __m256 load (const float* at) { return _mm256_loadu_ps (at); }
    static CORVANE_DSP_INLINE __m256 all (float value) { return _mm256_set1_ps (value); }
    static CORVANE_DSP_INLINE __m256 zero() { return _mm256_setzero_ps(); }
    static CORVANE_DSP_INLINE __m256 add (__m256 a, __m256 b) { return _mm256_add_ps (a, b); }
    static CORVANE_DSP_INLINE __m256 sub (__m256 a, __m256 b) { return _mm256_sub_ps (a, b); }
    static CORVANE_DSP_INLINE __m256 mul (__m256 a, __m256 b) { return _mm256_mul_ps (a, b); }
    static CORVANE_DSP_INLINE __m256 fmadd (__m256 a, __m256 b, __m256 c)
    {
        return _mm256_fmadd_ps (a, b, c);
    }
};

/** The four interpolated phases of groups of frames, one frame a lane, frame n's inputs at
    x[n .. n + 32] (its own last), through the folded taps t (as Filter::foldedPhases lays them
    out): phases[p][g] holds phase p of the g-th group of a vector's width of frames. */
template <typename Value, int groups>
CORVANE_DSP_INLINE void interpolateFolded (const Value* x, const Value* t,
                                           typename Ops<Value>::Vector (&phases)[4][groups])
{
    using O = Ops<Value>;
    using Vector = typename O::Vector;
    const auto in = [x] (int g, int m) CORVANE_DSP_ALWAYS_INLINE { return O::load (x + O::width * g + m); };
    Vector even[groups], middle[groups], sum[groups], difference[groups];
    for (int g = 0; g < groups; ++g)
    {
        even[g] = O::mul (O::all (t[16]), in (g, 16));
        middle[g] = sum[g] = difference[g] = O::zero();
    }
    for (int m = 0; m < 16; ++m)
        for (int g = 0; g < groups; ++g)
            even[g] = O::fmadd (O::all (t[m]), O::add (in (g, m), in (g, 32 - m)), even[g]);
    for (int m = 1; m <= 16; ++m)
        for (int g = 0; g < groups; ++g)
        {
            const Vector pair = O::add (in (g, m), in (g, 33 - m));
            middle[g] = O::fmadd (O::all (t[16 + m]), pair, middle[g]);
            sum[g] = O::fmadd (O::all (t[32 + m]), pair, sum[g]);
            difference[g] = O::fmadd (O::all (t[48 + m]), O::sub (in (g, m), in (g, 33 - m)), difference[g]);
        }
    for (int g = 0; g < groups; ++g)
    {
        phases[0][g] = even[g];
        phases[1][g] = O::add (sum[g], difference[g]);
        phases[2][g] = middle[g];
        phases[3][g] = O::sub (sum[g], difference[g]);
    }
}

/** interpolateFolded four frames a vector in double. */
template <int groups>
CORVANE_DSP_INLINE void interpolateFour (const double* x, const ToneBlock::Filter& filter,
                                         __m256d (&phases)[4][groups])
{
    interpolateFolded<double, groups> (x, filter.foldedPhases.data(), phases);
}

/** Phase by phase to frame by frame: four frames' phases 0 to 3 as each frame's four values. */
CORVANE_DSP_INLINE void framesOfPhases (const __m256d* phase, __m256d* frame)
{
    const __m256d low01 = _mm256_unpacklo_pd (phase[0], phase[1]),
                  high01 = _mm256_unpackhi_pd (phase[0], phase[1]),
                  low23 = _mm256_unpacklo_pd (phase[2], phase[3]),
                  high23 = _mm256_unpackhi_pd (phase[2], phase[3]);
    frame[0] = _mm256_permute2f128_pd (low01, low23, 0x20);
    frame[1] = _mm256_permute2f128_pd (high01, high23, 0x20);
    frame[2] = _mm256_permute2f128_pd (low01, low23, 0x31);
    frame[3] = _mm256_permute2f128_pd (high01, high23, 0x31);
}

/** The decimated values of four frames in a row, one a lane. Frame n + r sums its 129 values,
    starting at forward + 4 r, folded: the upper half read from the mirrored copy, which runs the
    other way, so the four frames share every load as the taps slide past them. centre holds their
    middle values. */
CORVANE_DSP_INLINE __m256d decimateFour (const double* forward, const double* backward, __m256d centre,
                                         const ToneBlock::Filter& filter)
{
    const double* h = filter.h.data();
    // The window of forward vectors i + r and mirrored vectors i - r, for tap vector i.
    __m256d ahead[4], behind[4], sums[4];
    for (int r = 0; r < 4; ++r)
    {
        ahead[r] = _mm256_loadu_pd (forward + 4 * r);
        behind[r] = _mm256_loadu_pd (backward - 4 * r);
        sums[r] = _mm256_setzero_pd();
    }
    for (int i = 0; i < 16; ++i)
    {
        const __m256d taps = _mm256_loadu_pd (h + 4 * i);
        for (int r = 0; r < 4; ++r)
            sums[r] = _mm256_fmadd_pd (taps, _mm256_add_pd (ahead[r], behind[r]), sums[r]);
        if (i == 15)
            break;
        for (int r = 0; r < 3; ++r)
            ahead[r] = ahead[r + 1];
        ahead[3] = _mm256_loadu_pd (forward + 4 * (i + 4));
        for (int r = 3; r > 0; --r)
            behind[r] = behind[r - 1];
        behind[0] = _mm256_loadu_pd (backward + 4 * (i + 1));
    }
    const __m256d pairs01 = _mm256_hadd_pd (sums[0], sums[1]), pairs23 = _mm256_hadd_pd (sums[2], sums[3]);
    const __m256d total = _mm256_add_pd (_mm256_permute2f128_pd (pairs01, pairs23, 0x20),
                                         _mm256_permute2f128_pd (pairs01, pairs23, 0x31));
    return _mm256_fmadd_pd (_mm256_set1_pd (h[64]), centre, total);
}
CORVANE_DSP_END_AVX2_FMA
} // namespace corvane::dsp::lanes
#endif
