#pragma once

#include "dsp/simd/WideKernels.h"

#if CORVANE_DSP_WIDE
#include <limits>

namespace corvane::exciter::lanes
{
/** The four values with their signs cleared. */
CORVANE_DSP_INLINE __m128 magnitudes (__m128 v)
{
    return _mm_and_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
}

/** All ones in each finite lane, zero in the others. */
CORVANE_DSP_INLINE __m128 finite (__m128 v)
{
    // NaN fails the comparison too.
    return _mm_cmplt_ps (magnitudes (v), _mm_set1_ps (std::numeric_limits<float>::infinity()));
}

/** The four values with those not finite made 0, as std::isfinite picks them. */
CORVANE_DSP_INLINE __m128 finiteOrZero (__m128 v)
{
    return _mm_and_ps (v, finite (v));
}
} // namespace corvane::exciter::lanes
#endif
