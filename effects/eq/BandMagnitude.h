#pragma once

#include "dsp/eq/EqEngine.h"

namespace corvane::eq
{
/** dB of one band's section at frequencyHz (0 Hz when the rate is not above 0); never below -300. */
inline double bandMagnitudeDb (const dsp::BiquadCoefficients& coefficients, double frequencyHz,
                               double sampleRate) noexcept
{
    return dsp::EqEngine::responseDb (&coefficients, 1, frequencyHz, sampleRate);
}
} // namespace corvane::eq
