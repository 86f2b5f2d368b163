#pragma once

#include "dsp/simd/WideKernels.h"

#if CORVANE_DSP_WIDE
namespace corvane::dsp::simd
{
CORVANE_DSP_BEGIN_AVX2_FMA
/** v as it is, rounded on its own: a read position fused with the sum after it would land a hair off
    a whole sample where the baseline lands on it, and leak into the next sample. */
CORVANE_DSP_INLINE __m256d unfused (__m256d v)
{
    __asm__("" : "+x"(v));
    return v;
}

/** Four read positions in a ring: the samples either side of each and the fraction between them. */
struct TapsFour
{
    __m128i whole, next;
    __m256d fraction;
};

/** Taps at four positions behind a ring's writer, each above minus length: a negative one counts
    from the end, and one that rounds up to length there is the ring's start. */
CORVANE_DSP_INLINE TapsFour wrappedTaps (__m256d position, int length)
{
    const __m256d negative = _mm256_cmp_pd (position, _mm256_setzero_pd(), _CMP_LT_OQ);
    position = _mm256_add_pd (position, _mm256_and_pd (negative, _mm256_set1_pd ((double) length)));
    const __m128i end = _mm_set1_epi32 (length);
    __m128i whole = _mm256_cvttpd_epi32 (position);
    const __m256d fraction = _mm256_sub_pd (position, _mm256_cvtepi32_pd (whole));
    whole = _mm_andnot_si128 (_mm_cmpeq_epi32 (whole, end), whole);
    __m128i next = _mm_add_epi32 (whole, _mm_set1_epi32 (1));
    next = _mm_andnot_si128 (_mm_cmpeq_epi32 (next, end), next);
    return { whole, next, fraction };
}
/** Eight positions as wrappedTaps takes them, four and four, with the fractions in float. */
struct TapsEight
{
    __m256i whole, next;
    __m256 fraction;
};

CORVANE_DSP_INLINE TapsEight wrappedTapsEight (__m256d low, __m256d high, int length)
{
    const TapsFour a = wrappedTaps (low, length), b = wrappedTaps (high, length);
    return { _mm256_set_m128i (b.whole, a.whole), _mm256_set_m128i (b.next, a.next),
             _mm256_set_m128 (_mm256_cvtpd_ps (b.fraction), _mm256_cvtpd_ps (a.fraction)) };
}
CORVANE_DSP_END_AVX2_FMA
} // namespace corvane::dsp::simd
#endif
