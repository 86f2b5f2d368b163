#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/biquad/BiquadCascade.h"

namespace corvane::dsp::eqkernels
{
/** Frequencies at which the automatic gain compensation measures the cascade. */
inline constexpr int levelPoints = 48;

/** Sum over the 48 points of the cascade's level in dB, each power held within +-300 dB (a zero or
    not a number counting as -300). phi is sin^2 (w / 2) at each point and phiSquared its square.
    Audio thread. The AVX2 form fuses its multiply-adds and agrees within rounding. */
double summedLevelDb (const BiquadCoefficients* sets, int setCount, const double* phi,
                      const double* phiSquared);

/** biquadcascade::runPairedChains for 1..6 stages, with the same bits. The AVX2 form runs the first
    half of both chains beside the second half two samples behind, four filters a vector. Audio
    thread. */
void runPairedChains (BiquadState* const* firstChain, BiquadState* const* secondChain, int stages,
                      double* firsts, double* seconds, int n);

/** mids[i] = (left[i] + right[i]) / 2 and sides[i] = (left[i] - right[i]) / 2 in double. Audio
    thread; the AVX2 form gives the same bits. */
void splitMidSide (const float* left, const float* right, double* mids, double* sides, int n);

/** left[i] = mids[i] + sides[i] and right[i] = mids[i] - sides[i], each rounded to float once. Audio
    thread; the AVX2 form gives the same bits. */
void joinMidSide (const double* mids, const double* sides, float* left, float* right, int n);

/** A value ramped linearly over a sub-block: sample i gets from + i * step. */
struct Ramp
{
    double from = 0.0, step = 0.0;
    /** False leaves the stage out, which is not always the same as a neutral value. */
    bool on = false;
};

/** Output gain, then the cubic soft clip, then (stereo only) the width, sample by sample in place,
    with the buffers' float rounding between the stages. right may be null. Audio thread; the AVX2
    form gives the same bits. */
void outputStages (float* left, float* right, int n, Ramp gain, Ramp saturation, Ramp width);
} // namespace corvane::dsp::eqkernels
