#include "dsp/eq/EqEngine.h"

#include <cmath>

namespace corvane::dsp
{
void peakingCoefficients (BiquadCoefficients& coefficients, double sampleRate, double frequencyHz,
                          double gainDb, double q)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * 3.14159265358979323846 * frequencyHz / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double a0 = 1.0 + alpha / a;
    coefficients[0] = (1.0 + alpha * a) / a0;
    coefficients[1] = -2.0 * std::cos (w0) / a0;
    coefficients[2] = (1.0 - alpha * a) / a0;
    coefficients[3] = -2.0 * std::cos (w0) / a0;
    coefficients[4] = (1.0 - alpha / a) / a0;
}

void EqEngine::resetBandStates (BandStates& states)
{
    for (auto& state : states)
    {
        state.fill (0.0);
        state[0] = 1.0;
    }
}
} // namespace corvane::dsp
