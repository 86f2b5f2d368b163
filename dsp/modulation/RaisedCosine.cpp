/*
 * Replaces each value of an array by its raisedCosine. raisedCosines asks at run time whether the
 * processor has AVX2 and FMA and takes the vector loop if so, else the scalar one; the vector loop
 * hands its last few values to the scalar function.
 */
#include "dsp/modulation/RaisedCosine.h"

#include "dsp/simd/WideKernels.h"

namespace corvane::dsp
{
namespace
{
#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA
template <std::size_t count>
__m256d polynomial (const double (&terms)[count], __m256d x2)
{
    __m256d sum = _mm256_set1_pd (terms[count - 1]);
    for (std::size_t i = count - 1; i-- > 0;)
        sum = _mm256_fmadd_pd (sum, x2, _mm256_set1_pd (terms[i]));
    return sum;
}

/** raisedCosine's folding, with both branches taken and one chosen per lane. */
void raisedCosinesWide (double* values, int count)
{
    constexpr double pi = 3.14159265358979323846;
    const __m256d half = _mm256_set1_pd (0.5), quarter = _mm256_set1_pd (0.25);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m256d p = _mm256_loadu_pd (values + i);
        // Folds the upper half onto the lower, p = 0.6 becoming q = 0.4. That is above 0.25, so
        // its lane takes the cosine of pi * 0.1, whose square equals sin^2 of pi * 0.4.
        const __m256d q = _mm256_min_pd (p, _mm256_sub_pd (_mm256_set1_pd (1.0), p));
        const __m256d low = _mm256_cmp_pd (q, quarter, _CMP_LE_OQ);
        const __m256d x =
            _mm256_mul_pd (_mm256_set1_pd (pi), _mm256_blendv_pd (_mm256_sub_pd (half, q), q, low));
        const __m256d x2 = _mm256_mul_pd (x, x);
        const __m256d s = _mm256_blendv_pd (polynomial (cosineseries::cosTerms, x2),
                                            _mm256_mul_pd (x, polynomial (cosineseries::sinTerms, x2)), low);
        _mm256_storeu_pd (values + i, _mm256_mul_pd (s, s));
    }
    // Up to three values are left when count is no multiple of 4.
    for (; i < count; ++i)
        values[i] = raisedCosine (values[i]);
}
CORVANE_DSP_END_AVX2_FMA
#endif
} // namespace

void raisedCosines (double* values, int count) noexcept
{
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2Fma())
    {
        raisedCosinesWide (values, count);
        return;
    }
#endif
    for (int i = 0; i < count; ++i)
        values[i] = raisedCosine (values[i]);
}
} // namespace corvane::dsp
