#pragma once

#include "dsp/simd/WideKernels.h"

#if CORVANE_DSP_WIDE
namespace corvane::dsp::simd
{
CORVANE_DSP_BEGIN_AVX2_FMA
/** 1 / m! + r / n!: two neighbouring terms of the exponential series. */
CORVANE_DSP_INLINE __m256d termPair (double m, double n, __m256d r)
{
    return _mm256_fmadd_pd (_mm256_set1_pd (1.0 / n), r, _mm256_set1_pd (1.0 / m));
}

/** tanh (x) / d on four doubles within 4e-15 of the true values relative, inlined where the vector
    library's call costs as much as the filters around it. Below 1/32 an odd series; above,
    (1 − e) / (1 + e) with e = exp (−2 |x|) from a degree-12 series after reducing by ln 2, both
    evaluated in few dependent steps. ±∞ gives ±1 / d. */
CORVANE_DSP_INLINE __m256d tanhFourOver (__m256d x, __m256d d)
{
    const __m256d signBit = _mm256_set1_pd (-0.0);
    const __m256d sign = _mm256_and_pd (x, signBit);
    // tanh (20) is 1 in double; the clamp keeps 2^k a normal number.
    const __m256d a = _mm256_min_pd (_mm256_andnot_pd (signBit, x), _mm256_set1_pd (20.0));

    // e = 2^k exp (r), -2a = k ln 2 + r, |r| <= ln 2 / 2; ln 2's high part has trailing zeros so
    // k times it is exact.
    const __m256d minusTwoA = _mm256_mul_pd (a, _mm256_set1_pd (-2.0));
    const __m256d k = _mm256_round_pd (_mm256_mul_pd (minusTwoA, _mm256_set1_pd (1.4426950408889634)),
                                       _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256d r = _mm256_fnmadd_pd (k, _mm256_set1_pd (6.93147180369123816490e-01), minusTwoA);
    r = _mm256_fnmadd_pd (k, _mm256_set1_pd (1.90821492927058770002e-10), r);
    const __m256d r2 = _mm256_mul_pd (r, r), r4 = _mm256_mul_pd (r2, r2), r8 = _mm256_mul_pd (r4, r4);
    const __m256d q0 = termPair (1.0, 1.0, r), q1 = termPair (2.0, 6.0, r), q2 = termPair (24.0, 120.0, r),
                  q3 = termPair (720.0, 5040.0, r), q4 = termPair (40320.0, 362880.0, r),
                  q5 = termPair (3628800.0, 39916800.0, r);
    const __m256d s0 = _mm256_fmadd_pd (q1, r2, q0), s1 = _mm256_fmadd_pd (q3, r2, q2),
                  s2 = _mm256_fmadd_pd (q5, r2, q4);
    const __m256d t0 = _mm256_fmadd_pd (s1, r4, s0),
                  t1 = _mm256_fmadd_pd (_mm256_set1_pd (1.0 / 479001600.0), r4, s2);
    const __m256d p = _mm256_fmadd_pd (t1, r8, t0);
    const __m256i exponent = _mm256_slli_epi64 (_mm256_cvtepi32_epi64 (_mm256_cvtpd_epi32 (k)), 52);
    const __m256d e = _mm256_castsi256_pd (_mm256_add_epi64 (_mm256_castpd_si256 (p), exponent));

    // Near 0, 1 − e cancels; the series to a^11 is exact to rounding there.
    const __m256d a2 = _mm256_mul_pd (a, a), a4 = _mm256_mul_pd (a2, a2);
    const __m256d u0 = _mm256_fmadd_pd (_mm256_set1_pd (2.0 / 15.0), a2, _mm256_set1_pd (-1.0 / 3.0)),
                  u1 = _mm256_fmadd_pd (_mm256_set1_pd (62.0 / 2835.0), a2, _mm256_set1_pd (-17.0 / 315.0));
    const __m256d u = _mm256_fmadd_pd (_mm256_fmadd_pd (_mm256_set1_pd (-1382.0 / 155925.0), a4, u1), a4, u0);
    const __m256d small = _mm256_fmadd_pd (_mm256_mul_pd (u, a2), a, a);

    const __m256d one = _mm256_set1_pd (1.0);
    const __m256d isSmall = _mm256_cmp_pd (a, _mm256_set1_pd (1.0 / 32.0), _CMP_LT_OQ);
    const __m256d numerator = _mm256_blendv_pd (_mm256_sub_pd (one, e), small, isSmall);
    const __m256d denominator = _mm256_mul_pd (_mm256_blendv_pd (_mm256_add_pd (one, e), one, isSmall), d);
    return _mm256_or_pd (_mm256_div_pd (numerator, denominator), sign);
}

/** tanh (x) / d on eight floats within 3e-7 relative: e = exp (−2 |x|) as 2^k (1 + m), m from a
    degree-7 series after reducing by ln 2, so that where k is 0, near 0, 1 − e is −m with no
    cancellation; then tanh = (1 − e) / (1 + e). ±∞ gives ±1 / d. */
CORVANE_DSP_INLINE __m256 tanhEightOver (__m256 x, __m256 d)
{
    const __m256 signBit = _mm256_set1_ps (-0.0f);
    const __m256 sign = _mm256_and_ps (x, signBit);
    // tanh (9) is 1 in single precision.
    const __m256 a = _mm256_min_ps (_mm256_andnot_ps (signBit, x), _mm256_set1_ps (9.0f));

    const __m256 minusTwoA = _mm256_mul_ps (a, _mm256_set1_ps (-2.0f));
    const __m256 k = _mm256_round_ps (_mm256_mul_ps (minusTwoA, _mm256_set1_ps (1.44269504f)),
                                      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256 r = _mm256_fnmadd_ps (k, _mm256_set1_ps (0.693145751953125f), minusTwoA);
    r = _mm256_fnmadd_ps (k, _mm256_set1_ps (1.428606765330187e-06f), r);
    const auto pair = [r] (float m, float n)
    { return _mm256_fmadd_ps (_mm256_set1_ps (1.0f / n), r, _mm256_set1_ps (1.0f / m)); };
    // exp (r) - 1 = r (1 + r / 2! + ... + r^6 / 7!).
    const __m256 r2 = _mm256_mul_ps (r, r), r4 = _mm256_mul_ps (r2, r2);
    const __m256 low = _mm256_fmadd_ps (pair (6.0f, 24.0f), r2, pair (1.0f, 2.0f));
    const __m256 high = _mm256_fmadd_ps (_mm256_set1_ps (1.0f / 5040.0f), r2, pair (120.0f, 720.0f));
    const __m256 series = _mm256_fmadd_ps (high, r4, low);
    const __m256 m = _mm256_mul_ps (r, series);
    const __m256i exponent = _mm256_slli_epi32 (_mm256_cvtps_epi32 (k), 23);
    const __m256 one = _mm256_set1_ps (1.0f);
    // 1 + m as one fused step, as a compiler that fuses it itself would leave it, so every build
    // rounds it alike.
    const __m256 e = _mm256_castsi256_ps (
        _mm256_add_epi32 (_mm256_castps_si256 (_mm256_fmadd_ps (r, series, one)), exponent));

    const __m256 unscaled = _mm256_cmp_ps (k, _mm256_setzero_ps(), _CMP_EQ_OQ);
    const __m256 numerator =
        _mm256_blendv_ps (_mm256_sub_ps (one, e), _mm256_sub_ps (_mm256_setzero_ps(), m), unscaled);
    return _mm256_or_ps (_mm256_div_ps (numerator, _mm256_mul_ps (_mm256_add_ps (one, e), d)), sign);
}

CORVANE_DSP_INLINE __m256d tanhFour (__m256d x)
{
    return tanhFourOver (x, _mm256_set1_pd (1.0));
}
CORVANE_DSP_END_AVX2_FMA
} // namespace corvane::dsp::simd
#endif
