#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/biquad/BiquadPair.h"
#include "dsp/simd/WideKernels.h"

namespace corvane::guitar
{
constexpr int maxBiquadStages = 8;

/** Runs left through leftStages and right through rightStages (stages of each, in series, in
    double as dsp::BiquadState::processFlushingTiny does), then × gain back to float, in place.
    Where the processor allows, both channels go side by side in fused steps (within 1e-6 of the
    signal's level). At most maxBiquadStages stages. Audio thread. */
void processBiquadPairs (dsp::BiquadState* leftStages, dsp::BiquadState* rightStages, int stages, float* left,
                         float* right, int n, double gain = 1.0);

/** As processBiquadPairs with the stages given one by one and each one's output rounded to float,
    as a series of separate float passes would. */
void processRoundedBiquadPairs (dsp::BiquadState* const* leftStages, dsp::BiquadState* const* rightStages,
                                int stages, float* left, float* right, int n);

#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA
/** BiquadPair::processFlushingTiny's step in fused multiply-adds, without its flush, which sat on
    the recursion's path: the states stay in double and are flushed below 1e-30 once, when stored,
    as a run of silence takes far longer than a block to fall from there to a denormal. Within
    rounding of processFlushingTiny. */
struct FusedPair
{
    dsp::BiquadPair pair;

    static FusedPair load (const dsp::BiquadState& first, const dsp::BiquadState& second)
    {
        return { dsp::BiquadPair::load (first, second) };
    }

    void store (dsp::BiquadState& first, dsp::BiquadState& second) const
    {
        auto flushed = pair;
        flushed.s1 = dsp::BiquadPair::flushed (pair.s1);
        flushed.s2 = dsp::BiquadPair::flushed (pair.s2);
        flushed.store (first, second);
    }

    CORVANE_DSP_INLINE __m128d step (__m128d x)
    {
        const auto y = _mm_fmadd_pd (pair.b0, x, pair.s1);
        pair.s1 = _mm_fnmadd_pd (pair.a1, y, _mm_fmadd_pd (pair.b1, x, pair.s2));
        pair.s2 = _mm_fnmadd_pd (pair.a2, y, _mm_mul_pd (pair.b2, x));
        return y;
    }
};

/** The same filters with the output off the recursion: s1 follows (b1 − a1 b0) x + s2 − a1 s1,
    where s2 = (b2 − a2 b0) x − a2 s1 is folded in a step late, so a sample waits on one fused step
    where FusedPair's waits on two. It holds one state more, so it pays where a lone filter waits
    on its recursion; in a long cascade the spilled states cost more than that gains. */
struct ChainedPair
{
    __m128d b0, c1, c2, a1, a2, s1, s1Before, carry;

    static ChainedPair load (const dsp::BiquadState& first, const dsp::BiquadState& second)
    {
        const auto p = dsp::BiquadPair::load (first, second);
        return { p.b0,
                 _mm_fnmadd_pd (p.a1, p.b0, p.b1),
                 _mm_fnmadd_pd (p.a2, p.b0, p.b2),
                 p.a1,
                 p.a2,
                 p.s1,
                 _mm_setzero_pd(),
                 p.s2 };
    }

    void store (dsp::BiquadState& first, dsp::BiquadState& second) const
    {
        dsp::BiquadPair p {};
        p.s1 = dsp::BiquadPair::flushed (s1);
        p.s2 = dsp::BiquadPair::flushed (_mm_fnmadd_pd (a2, s1Before, carry));
        p.store (first, second);
    }

    CORVANE_DSP_INLINE __m128d step (__m128d x)
    {
        const auto y = _mm_fmadd_pd (b0, x, s1);
        const auto t = _mm_fnmadd_pd (a2, s1Before, _mm_fmadd_pd (c1, x, carry));
        s1Before = s1;
        s1 = _mm_fnmadd_pd (a1, s1, t);
        carry = _mm_mul_pd (c2, x);
        return y;
    }
};
CORVANE_DSP_END_AVX2_FMA
#endif
} // namespace corvane::guitar
