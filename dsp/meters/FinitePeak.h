#pragma once

#include "dsp/simd/WideKernels.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace corvane::dsp
{
namespace detail
{
/** finitePeak on the baseline's SSE2. */
inline float finitePeakNarrow (const float* samples, int count) noexcept
{
    float peak = 0.0f;
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // Eight at a time without a branch: a magnitude that is not finite fails the compare and counts
    // as 0. Every lane holds a magnitude of the samples, so their largest is the scalar answer.
    const __m128 sign = _mm_set1_ps (-0.0f), largest = _mm_set1_ps (std::numeric_limits<float>::max());
    __m128 low = _mm_setzero_ps(), high = _mm_setzero_ps();
    for (; i + 8 <= count; i += 8)
    {
        const __m128 a = _mm_andnot_ps (sign, _mm_loadu_ps (samples + i));
        const __m128 b = _mm_andnot_ps (sign, _mm_loadu_ps (samples + i + 4));
        low = _mm_max_ps (low, _mm_and_ps (a, _mm_cmple_ps (a, largest)));
        high = _mm_max_ps (high, _mm_and_ps (b, _mm_cmple_ps (b, largest)));
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, _mm_max_ps (low, high));
    for (float lane : lanes)
        peak = lane > peak ? lane : peak;
#endif
    for (; i < count; ++i)
    {
        const float magnitude = std::abs (samples[i]);
        if (magnitude > peak && magnitude <= std::numeric_limits<float>::max())
            peak = magnitude;
    }
    return peak;
}

#if CORVANE_DSP_WIDE
/** finitePeak sixteen at a time on AVX2; the largest magnitude is exact, so the same peak. */
float finitePeakWide (const float* samples, int count) noexcept;
#endif
} // namespace detail

/** Largest absolute sample; values that are not finite are left out, as the engines read them as
    0. Audio thread. */
inline float finitePeak (const float* samples, int count) noexcept
{
#if CORVANE_DSP_WIDE
    if (count >= 16 && simd::hasAvx2())
        return detail::finitePeakWide (samples, count);
#endif
    return detail::finitePeakNarrow (samples, count);
}
} // namespace corvane::dsp
