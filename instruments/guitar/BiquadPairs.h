#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/biquad/BiquadPair.h"
#include "dsp/simd/WideKernels.h"

namespace corvane::guitar
{
constexpr int maxBiquadStages = 8;

/** Runs left through leftStages and right through rightStages (stages of each, in series, in
    double as dsp::BiquadState::processFlushingTiny does), then × gain back to float, in place.
    Where the processor allows, both channels go side by side with the same bits. At most
    maxBiquadStages stages. Audio thread. */
void processBiquadPairs (dsp::BiquadState* leftStages, dsp::BiquadState* rightStages, int stages, float* left,
                         float* right, int n, double gain = 1.0);

/** As processBiquadPairs with the stages given one by one and each one's output rounded to float,
    as a series of separate float passes would. */
void processRoundedBiquadPairs (dsp::BiquadState* const* leftStages, dsp::BiquadState* const* rightStages,
                                int stages, float* left, float* right, int n);

} // namespace corvane::guitar
