#pragma once

#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace corvane::dsp
{
/** Largest absolute sample; values that are not finite are left out, as the engines read them as
    0. Audio thread. */
inline float finitePeak (const float* samples, int count) noexcept
{
    float peak = 0.0f;
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // Four at a time: the largest of the same magnitudes, whatever order they are compared in.
    const __m128 magnitudeBits = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 largest = _mm_set1_ps (std::numeric_limits<float>::max());
    __m128 peaks = _mm_setzero_ps();
    for (; i + 4 <= count; i += 4)
    {
        const __m128 magnitudes = _mm_and_ps (_mm_loadu_ps (samples + i), magnitudeBits);
        peaks = _mm_max_ps (_mm_and_ps (magnitudes, _mm_cmple_ps (magnitudes, largest)), peaks);
    }
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, peaks);
    for (const float lane : lanes)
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
} // namespace corvane::dsp
