#pragma once

#include "dsp/drive/OversamplerLanes.h"
#include "dsp/drive/ToneBlock.h"
#include "dsp/simd/WideKernels.h"
#include "dsp/simd/WideTanh.h"

#if CORVANE_DSP_WIDE
namespace corvane::dsp::singleLanes
{
CORVANE_DSP_BEGIN_AVX2_FMA
/** Eight frames a vector in single precision, one frame a lane: the inputs are 32-bit samples and
    the curve's values single-precision already, so only the taps and the sums round to float. The
    fourfold-rate values are kept phase by phase, frame k's phase p at phase[p][k], which is what
    the interpolator gives and what lets every decimator tap read eight frames in one load. Each
    lane sums in the same order, so a frame's result depends on its own inputs alone, the same
    whichever vector it falls in. */

/** Eight doubles as eight floats. */
CORVANE_DSP_INLINE __m256 eightOf (const double* values)
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (_mm256_loadu_pd (values))),
                                 _mm256_cvtpd_ps (_mm256_loadu_pd (values + 4)), 1);
}

/** The saturated phases of groups of eight frames, frame n's inputs at x[n .. n + 32], stored for
    frame n at phase[p][n]. */
template <int groups>
CORVANE_DSP_INLINE void interpolateAndSaturate (const float* x, const ToneBlock::Filter& filter,
                                                const double* driveGain, const double* normaliser,
                                                float* const* phase)
{
    __m256 values[4][groups];
    lanes::interpolateFolded<float, groups> (x, filter.singleFoldedPhases.data(), values);
    for (int g = 0; g < groups; ++g)
    {
        const __m256 gain = eightOf (driveGain + 8 * g), divisor = eightOf (normaliser + 8 * g);
        for (int p = 0; p < 4; ++p)
            _mm256_storeu_ps (phase[p] + 8 * g,
                              simd::tanhEightOver (_mm256_mul_ps (values[p][g], gain), divisor));
    }
}

/** The decimated values of groups of eight frames from the phase arrays: frame n's newest value is
    phase[0][n], and tap 4 q + r reaches back q frames to phase 0 (r = 0) or q + 1 frames to phase
    4 - r. The taps are folded about their centre, so each pair of mirrored values is added before
    one multiply; the sums run by r in four chains per group. */
template <int groups>
CORVANE_DSP_INLINE void decimateEight (const float* const* phase, const ToneBlock::Filter& filter,
                                       __m256* wet)
{
    const float* h = filter.singleHalf.data();
    __m256 chains[groups][4];
    for (int g = 0; g < groups; ++g)
        for (int r = 0; r < 4; ++r)
            chains[g][r] = _mm256_setzero_ps();
    const auto at = [phase] (int p, int frame, int g) { return _mm256_loadu_ps (phase[p] + frame + 8 * g); };
    for (int q = 0; q < 16; ++q)
        for (int g = 0; g < groups; ++g)
        {
            chains[g][0] = _mm256_fmadd_ps (_mm256_set1_ps (h[4 * q]),
                                            _mm256_add_ps (at (0, -q, g), at (0, q - 32, g)), chains[g][0]);
            for (int r = 1; r < 4; ++r)
                chains[g][r] =
                    _mm256_fmadd_ps (_mm256_set1_ps (h[4 * q + r]),
                                     _mm256_add_ps (at (4 - r, -q - 1, g), at (r, q - 32, g)), chains[g][r]);
        }
    for (int g = 0; g < groups; ++g)
        wet[g] = _mm256_fmadd_ps (_mm256_set1_ps (h[64]), at (0, -16, g),
                                  _mm256_add_ps (_mm256_add_ps (chains[g][0], chains[g][1]),
                                                 _mm256_add_ps (chains[g][2], chains[g][3])));
}
CORVANE_DSP_END_AVX2_FMA
} // namespace corvane::dsp::singleLanes
#endif
