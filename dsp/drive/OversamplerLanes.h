#pragma once

#include "dsp/drive/ToneBlock.h"
#include "dsp/simd/WideKernels.h"
#include "dsp/simd/WideTanh.h"

#if CORVANE_DSP_WIDE
namespace corvane::dsp::lanes
{
CORVANE_DSP_BEGIN_AVX2_FMA
/** Each lane one frame, four frames a vector: the inputs oldest first and the fourfold-rate values
    kept phase by phase, so every tap of either filter reads one contiguous vector. The taps are
    folded about their centres, so the mirrored inputs are added before they are multiplied: half
    the multiplies of the plain form, the rest adds, which run beside them. A lane's result depends
    on its own frame's inputs alone, the same whichever vector it falls in. */

/** The four saturated phases of groups of four frames each, frame n's inputs at x[n .. n + 32]
    (its own last), each phase stored at phase[p][n]. */
template <int groups>
CORVANE_DSP_INLINE void interpolateAndSaturate (const double* x, const ToneBlock::Filter& filter,
                                                const double* driveGain, const double* normaliser,
                                                double* const* phase)
{
    const double* t = filter.foldedPhases.data();
    const auto in = [x] (int g, int m) { return _mm256_loadu_pd (x + 4 * g + m); };
    __m256d even[groups], middle[groups], sum[groups], difference[groups];
    for (int g = 0; g < groups; ++g)
    {
        even[g] = _mm256_mul_pd (_mm256_set1_pd (t[16]), in (g, 16));
        middle[g] = sum[g] = difference[g] = _mm256_setzero_pd();
    }
    for (int m = 0; m < 16; ++m)
        for (int g = 0; g < groups; ++g)
            even[g] =
                _mm256_fmadd_pd (_mm256_set1_pd (t[m]), _mm256_add_pd (in (g, m), in (g, 32 - m)), even[g]);
    for (int m = 1; m <= 16; ++m)
        for (int g = 0; g < groups; ++g)
        {
            const __m256d pair = _mm256_add_pd (in (g, m), in (g, 33 - m));
            middle[g] = _mm256_fmadd_pd (_mm256_set1_pd (t[16 + m]), pair, middle[g]);
            sum[g] = _mm256_fmadd_pd (_mm256_set1_pd (t[32 + m]), pair, sum[g]);
            difference[g] = _mm256_fmadd_pd (_mm256_set1_pd (t[48 + m]),
                                             _mm256_sub_pd (in (g, m), in (g, 33 - m)), difference[g]);
        }
    for (int g = 0; g < groups; ++g)
    {
        const __m256d gain = _mm256_loadu_pd (driveGain + 4 * g),
                      divisor = _mm256_loadu_pd (normaliser + 4 * g);
        const __m256d values[4] = { even[g], _mm256_add_pd (sum[g], difference[g]), middle[g],
                                    _mm256_sub_pd (sum[g], difference[g]) };
        for (int p = 0; p < 4; ++p)
            _mm256_storeu_pd (phase[p] + 4 * g,
                              simd::tanhFourOverQuick (_mm256_mul_pd (values[p], gain), divisor));
    }
}

/** The decimated values of groups of four frames each, frame n's 129 values at phase[p][n + q]
    (32 frames before it first, its own phase 0 last). */
template <int groups>
CORVANE_DSP_INLINE void decimate (const double* const* phase, const ToneBlock::Filter& filter, __m256d* wet)
{
    const double* t = filter.foldedTaps.data();
    const auto at = [phase] (int p, int g, int q) { return _mm256_loadu_pd (phase[p] + 4 * g + q); };
    __m256d even[groups], middle[groups], early[groups], late[groups];
    for (int g = 0; g < groups; ++g)
    {
        even[g] = _mm256_mul_pd (_mm256_set1_pd (t[16]), at (0, g, 16));
        middle[g] = early[g] = late[g] = _mm256_setzero_pd();
    }
    for (int q = 0; q < 16; ++q)
        for (int g = 0; g < groups; ++g)
        {
            even[g] = _mm256_fmadd_pd (_mm256_set1_pd (t[q]), _mm256_add_pd (at (0, g, q), at (0, g, 32 - q)),
                                       even[g]);
            middle[g] = _mm256_fmadd_pd (_mm256_set1_pd (t[17 + q]),
                                         _mm256_add_pd (at (2, g, q), at (2, g, 31 - q)), middle[g]);
            // Phase 3 is phase 1 mirrored.
            early[g] = _mm256_fmadd_pd (_mm256_set1_pd (t[33 + q]),
                                        _mm256_add_pd (at (1, g, q), at (3, g, 31 - q)), early[g]);
            late[g] = _mm256_fmadd_pd (_mm256_set1_pd (t[49 + q]),
                                       _mm256_add_pd (at (1, g, 16 + q), at (3, g, 15 - q)), late[g]);
        }
    for (int g = 0; g < groups; ++g)
        wet[g] = _mm256_add_pd (_mm256_add_pd (even[g], middle[g]), _mm256_add_pd (early[g], late[g]));
}
CORVANE_DSP_END_AVX2_FMA
} // namespace corvane::dsp::lanes
#endif
