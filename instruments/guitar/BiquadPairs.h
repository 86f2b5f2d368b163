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
/** BiquadPair::processFlushingTiny's step with fused multiply-adds and without its flush, which
    sat on the recursion's path: a caller flushes with flushStates once a run instead. The states
    stay in double, where a run of silence takes far longer than one block to fall from 1e-30 to
    a denormal. */
CORVANE_DSP_INLINE __m128d fusedStep (dsp::BiquadPair& pair, __m128d x)
{
    const auto y = _mm_fmadd_pd (pair.b0, x, pair.s1);
    pair.s1 = _mm_fnmadd_pd (pair.a1, y, _mm_fmadd_pd (pair.b1, x, pair.s2));
    pair.s2 = _mm_fnmadd_pd (pair.a2, y, _mm_mul_pd (pair.b2, x));
    return y;
}

/** States below 1e-30 become 0, as processFlushingTiny leaves them after each step. */
CORVANE_DSP_INLINE void flushStates (dsp::BiquadPair& pair)
{
    pair.s1 = dsp::BiquadPair::flushed (pair.s1);
    pair.s2 = dsp::BiquadPair::flushed (pair.s2);
}
CORVANE_DSP_END_AVX2_FMA
#endif
} // namespace corvane::guitar
