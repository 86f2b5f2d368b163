/*
 * Shapes a buffer in place, with the widest instructions available first and narrower ones for the
 * remainder. The wide helpers return how many values they handled, and the loops that follow
 * continue from that index.
 */
#include "dsp/simd/TanhBlock.h"

#include "dsp/simd/WideTanh.h"

#include <cmath>

namespace corvane::dsp::simd
{
namespace
{
float softCeilingOne (float x)
{
    const float magnitude = std::abs (x);
    // The curve meets the straight part without a step or kink: at 0.9 tanh is 0 and the slope is
    // 0.1 * 10 = 1. An input of 1.0 gives about 0.976.
    return magnitude > 0.9f ? std::copysign (0.9f + 0.1f * std::tanh (10.0f * (magnitude - 0.9f)), x) : x;
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA
int tanhWide (double* values, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd (values + i, tanhFour (_mm256_loadu_pd (values + i)));
    return i;
}

int softCeilingWide (float* samples, int n)
{
    const __m256 signBit = _mm256_set1_ps (-0.0f), knee = _mm256_set1_ps (0.9f), one = _mm256_set1_ps (1.0f);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 x = _mm256_loadu_ps (samples + i);
        const __m256 magnitude = _mm256_andnot_ps (signBit, x);
        const __m256 over = _mm256_cmp_ps (magnitude, knee, _CMP_GT_OQ);
        // Eight samples at or below the knee stay as they are, so both the tanh and the store are
        // skipped.
        if (_mm256_movemask_ps (over) == 0)
            continue;
        const __m256 shaped =
            tanhEightOver (_mm256_mul_ps (_mm256_set1_ps (10.0f), _mm256_sub_ps (magnitude, knee)), one);
        const __m256 ceiling = _mm256_add_ps (knee, _mm256_mul_ps (_mm256_set1_ps (0.1f), shaped));
        const __m256 signedCeiling = _mm256_or_ps (ceiling, _mm256_and_ps (x, signBit));
        _mm256_storeu_ps (samples + i, _mm256_blendv_ps (x, signedCeiling, over));
    }
    return i;
}
CORVANE_DSP_END_AVX2_FMA
#endif
} // namespace

void tanhBlock (double* values, int n)
{
    int i = 0;
#if CORVANE_DSP_WIDE
    if (hasAvx2Fma())
        i = tanhWide (values, n);
    // With n = 7 on AVX2, four values are done above, two here and the last one below.
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd (values + i, _ZGVbN2v_tanh (_mm_loadu_pd (values + i)));
#endif
    for (; i < n; ++i)
        values[i] = std::tanh (values[i]);
}

void softCeiling (float* samples, int n)
{
    int i = 0;
#if CORVANE_DSP_WIDE
    if (hasAvx2Fma())
        i = softCeilingWide (samples, n);
#endif
    for (; i < n; ++i)
        samples[i] = softCeilingOne (samples[i]);
}
} // namespace corvane::dsp::simd
