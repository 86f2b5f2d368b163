/*
 * Turns a type, frequency and q into coefficients for both channels, which share one design but
 * keep separate histories.
 */
#include "dsp/keyfilter/Detector.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    // At 0.45 of the rate the tangent below is about 6.31; at half the rate it would run off
    // towards infinity.
    const double highest = 0.45 * rate;
    const double f =
        std::isfinite (frequencyHz) ? std::clamp (frequencyHz, 20.0, highest) : std::min (highest, 6200.0);
    if (type == 2)
    {
        // First-order high-pass by the bilinear transform with prewarping (Zoelzer, DAFX, ch. 2).
        const double t = std::tan (M_PI * f / rate);
        const double b0 = 1.0 / (1.0 + t);
        coefficients = { b0, -b0, 0.0, (t - 1.0) / (t + 1.0), 0.0 };
    }
    else
    {
        const double quality = std::isfinite (q) ? std::clamp (q, 0.5, 10.0) : 3.0;
        coefficients = dsp::Biquad::section (dsp::BiquadShape::bandPass, f, 0.0, quality, rate,
                                             { 20.0, 0.45, std::numeric_limits<double>::infinity() });
    }
    // Each channel's filter holds its own copy. Only the coefficients are replaced, so a retune
    // within one type carries on from the running history.
    left.filter.coefficients = coefficients;
    right.filter.coefficients = coefficients;
}

} // namespace corvane::deesser
