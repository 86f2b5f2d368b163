/*
 * Gives both sections the same frequency, clamp and Q of 1/sqrt(2), so that each, run twice, is 6
 * dB down at the crossover.
 */
#include "dsp/stereo/Crossover.h"

namespace corvane::dsp
{
CrossoverDesign Crossover::design (double sampleRate, double frequencyHz, FrequencyClamp clamp)
{
    constexpr double butterworthQ = 0.70710678118654752440;
    return { Biquad::section (BiquadShape::lowPass, frequencyHz, 0.0, butterworthQ, sampleRate, clamp),
             Biquad::section (BiquadShape::highPass, frequencyHz, 0.0, butterworthQ, sampleRate, clamp) };
}
} // namespace corvane::dsp
