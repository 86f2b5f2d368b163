#pragma once

#include <array>

namespace corvane::dsp
{
/** b0, b1, b2, a1, a2, each divided by a0. */
using BiquadCoefficients = std::array<double, 5>;

/** The peaking EQ of the Audio EQ Cookbook (R. Bristow-Johnson). */
void peakingCoefficients (BiquadCoefficients& coefficients, double sampleRate, double frequencyHz,
                          double gainDb, double q);

/** The filter sections of a tone chain. */
class EqEngine
{
public:
    static constexpr int bandCount = 6;
    using BandState = std::array<double, 9>;
    using BandStates = std::array<BandState, bandCount>;

    /** Unit gain with cleared history: the first value 1, the rest 0. */
    static void resetBandStates (BandStates& states);
};
} // namespace corvane::dsp
