#pragma once

#include "dsp/biquad/Biquad.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace corvane::dsp
{
/** Two channels' states stepped together, the first channel in the low lane, each with its own
    coefficients. Each lane takes BiquadState::processFlushingTiny's steps in its order, so it rounds
    as the channel alone does. */
struct BiquadPair
{
    __m128d b0, b1, b2, a1, a2, s1, s2;

    static BiquadPair load (const BiquadState& first, const BiquadState& second)
    {
        const auto& c = first.coefficients;
        const auto& d = second.coefficients;
        return { _mm_set_pd (d[0], c[0]),         _mm_set_pd (d[1], c[1]), _mm_set_pd (d[2], c[2]),
                 _mm_set_pd (d[3], c[3]),         _mm_set_pd (d[4], c[4]), _mm_set_pd (second.s1, first.s1),
                 _mm_set_pd (second.s2, first.s2) };
    }

    void store (BiquadState& first, BiquadState& second) const
    {
        _mm_storel_pd (&first.s1, s1);
        _mm_storeh_pd (&second.s1, s1);
        _mm_storel_pd (&first.s2, s2);
        _mm_storeh_pd (&second.s2, s2);
    }

    __m128d processFlushingTiny (__m128d x)
    {
        const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), s1);
        s1 = flushed (_mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), s2));
        s2 = flushed (_mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y)));
        return y;
    }

    static __m128d flushed (__m128d s)
    {
        const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), s);
        return _mm_andnot_pd (_mm_cmplt_pd (magnitude, _mm_set1_pd (1e-30)), s);
    }
};
} // namespace corvane::dsp
#endif
