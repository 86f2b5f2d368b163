/*
 * Replaces an array of phases in turns by their sines, in place. Where the build has the wide path
 * and the processor reports AVX2, groups of four go through it and up to three leftover values
 * take the scalar sineOfTurns; otherwise the whole array does. The wide path repeats the scalar
 * folding step by step, so a value's place in the array does not change its bits.
 */
#include "dsp/modulation/TurnSine.h"

#include "dsp/simd/WideKernels.h"

namespace corvane::dsp
{
namespace
{
#if CORVANE_DSP_WIDE
// Without fused multiply-add, so each lane rounds exactly as sineOfTurns does.
template <std::size_t count>
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d polynomialWide (const double (&terms)[count], __m256d x2)
{
    __m256d sum = _mm256_set1_pd (terms[count - 1]);
    // The test runs before the decrement, so the body sees count - 2 down to 0 and the unsigned
    // index never wraps inside it.
    for (std::size_t i = count - 1; i-- > 0;)
        sum = _mm256_add_pd (_mm256_mul_pd (sum, x2), _mm256_set1_pd (terms[i]));
    return sum;
}

CORVANE_DSP_TARGET_AVX2 void sinesOfTurnsWide (double* values, int count) noexcept
{
    const __m256d half = _mm256_set1_pd (0.5), quarter = _mm256_set1_pd (0.25),
                  eighth = _mm256_set1_pd (0.125), twoPi = _mm256_set1_pd (6.283185307179586476925);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m256d p = _mm256_loadu_pd (values + i);
        // Not-less-than also holds for NaN, matching the scalar test, which fails for NaN. A phase
        // of 0.8 gives r = 0.3, q = 0.2, then the cosine series at 0.05 turns, negated: about
        // -0.951.
        const __m256d upper = _mm256_cmp_pd (p, half, _CMP_NLT_UQ);
        const __m256d r = _mm256_blendv_pd (p, _mm256_sub_pd (p, half), upper);
        const __m256d q =
            _mm256_blendv_pd (_mm256_sub_pd (half, r), r, _mm256_cmp_pd (r, quarter, _CMP_LE_OQ));
        const __m256d low = _mm256_cmp_pd (q, eighth, _CMP_LE_OQ);
        const __m256d x = _mm256_mul_pd (twoPi, _mm256_blendv_pd (_mm256_sub_pd (quarter, q), q, low));
        const __m256d x2 = _mm256_mul_pd (x, x);
        // Neighbouring phases of a slow sweep mostly share an octant: then one series serves.
        const int lows = _mm256_movemask_pd (low);
        const __m256d s =
            lows == 0xf ? _mm256_mul_pd (x, polynomialWide (cosineseries::sinTerms, x2))
            : lows == 0
                ? polynomialWide (cosineseries::cosTerms, x2)
                : _mm256_blendv_pd (polynomialWide (cosineseries::cosTerms, x2),
                                    _mm256_mul_pd (x, polynomialWide (cosineseries::sinTerms, x2)), low);
        _mm256_storeu_pd (values + i, _mm256_blendv_pd (s, _mm256_xor_pd (s, _mm256_set1_pd (-0.0)), upper));
    }
    for (; i < count; ++i)
        values[i] = sineOfTurns (values[i]);
}
#endif
} // namespace

void sinesOfTurns (double* values, int count) noexcept
{
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2())
    {
        sinesOfTurnsWide (values, count);
        return;
    }
#endif
    for (int i = 0; i < count; ++i)
        values[i] = sineOfTurns (values[i]);
}
} // namespace corvane::dsp
