#include "dsp/keyfilter/Detector.h"

#include <algorithm>
#include <cmath>

namespace corvane::deesser
{
void Detector::bandCoefficients (int newType, double frequencyHz, double q)
{
    if (newType != type)
    {
        type = newType;
        left = {};
        right = {};
    }
    const double rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
    const double highest = 0.45 * rate;
    const double f =
        std::isfinite (frequencyHz) ? std::clamp (frequencyHz, 20.0, highest) : std::min (highest, 6200.0);
    const double w = 2.0 * M_PI * f / rate;
    if (type == 2)
    {
        // First-order high-pass by the bilinear transform with prewarping (Zoelzer, DAFX, ch. 2).
        const double t = std::tan (w / 2.0);
        const double b0 = 1.0 / (1.0 + t);
        coefficients = { b0, -b0, 0.0, (t - 1.0) / (t + 1.0), 0.0 };
    }
    else
    {
        // Audio EQ Cookbook (R. Bristow-Johnson): band-pass with constant 0 dB peak gain.
        const double quality = std::isfinite (q) ? std::clamp (q, 0.5, 10.0) : 3.0;
        const double alpha = std::sin (w) / (2.0 * quality);
        coefficients =
            dsp::Biquad::normalise (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * std::cos (w), 1.0 - alpha);
    }
    left.filter.coefficients = coefficients;
    right.filter.coefficients = coefficients;
}

} // namespace corvane::deesser
