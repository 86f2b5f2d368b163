/*
 * Computes the flanger's frequency response and its longest delay in closed form, without running
 * audio. Both public functions first build a Model, which holds sanitised settings and the depth
 * and feedback as scaled by the voicing. The response then adds a dry and a wet path as complex
 * numbers, where a delay of D samples is a rotation by omega times D.
 */
#include "effects/flanger/FlangerResponse.h"

#include "dsp/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace corvane::flanger
{
namespace
{
using Complex = std::complex<double>;
constexpr double pi = 3.141592653589793;

/** A sanitised copy; voicing and variant are read raw, where only 0, 2 and exactly 2 count. */
struct Model
{
    Settings s;
    double depth, feedback, rate;
    bool multiStage;
};

Model modelOf (const Settings& settings, double sampleRate) noexcept
{
    Model m { settings, 0.0, 0.0, dsp::dynamics::sanitiseSampleRate (sampleRate), settings.variant == 2 };
    sanitise (m.s);
    const auto voicing = voicingOf (settings.voicing);
    m.depth = std::min (m.s.depth * voicing.depth, 1.0);
    // The limit keeps 1 - feedback² at 0.0975 or more, so the auto gain never divides by zero.
    m.feedback = std::clamp (m.s.feedback * voicing.feedback, -0.95, 0.95);
    return m;
}

double tapBase (const Model& m, int k) noexcept
{
    // With manual 4 ms and spread 0.5, tap 2 sits at (2 * 0.35 * 0.5 + 1) * 4 = 5.4 ms.
    return (k * 0.35 * m.s.spread + 1.0) * m.s.manual;
}
} // namespace

double response (const Settings& settings, double frequency, double lfo, double sampleRate) noexcept
{
    const Model m = modelOf (settings, sampleRate);
    const double sr = m.rate;
    const double f = dsp::dynamics::sanitised (frequency, 1.0, { 1.0, 0.499 * sr });
    const double omega = -2.0 * pi * f / sr;
    const Complex z = std::polar (1.0, omega);
    const Complex one (1.0, 0.0);

    const double aH = cornerCoefficient (m.s.lowCut, sr);
    const double aL = cornerCoefficient (m.s.highCut, sr);
    const Complex hp = m.s.lowCut < 1e-8 ? one : (1.0 + aH) / 2.0 * (one - z) / (one - aH * z);
    const Complex lp = (1.0 - aL) / 2.0 * (one + z) / (one - aL * z);

    const Complex t = std::polar (1.0, omega * modulatedDelay (m.s.manual, m.depth, lfo, sr));
    // The closed sum of endless passes round the loop, each delayed, filtered and scaled by the
    // feedback.
    const Complex recirculation = one / (one - t * m.feedback * hp * lp);
    Complex wet = t;
    if (m.multiStage)
    {
        // Tap 0 is already in wet, and the division below makes the sum an average.
        for (int k = 1; k < m.s.stages; ++k)
            wet += std::polar (1.0, omega * modulatedDelay (tapBase (m, k), m.depth, lfo, sr));
        wet /= (double) m.s.stages;
    }
    const Complex dry = m.s.throughZero ? std::polar (1.0, omega * dryDelayOf (sr)) : one;
    const double polarity = m.s.invert ? -1.0 : 1.0;
    const Complex total = (1.0 - m.s.mix) * dry + polarity * m.s.mix * wet * recirculation;

    // The floor of 1e-6 holds a perfect notch at -120 dB before the output gain, where the
    // logarithm of zero would be infinite.
    double db = 20.0 * std::log10 (std::max (std::abs (total), 1e-6)) + m.s.output;
    // Mix 0.5 and feedback 0.6 give 0.5 / 0.64 + 0.5 = 1.28, so about -1.1 dB.
    if (m.s.autoGain)
        db +=
            20.0 * std::log10 (1.0 / std::sqrt (m.s.mix / (1.0 - m.feedback * m.feedback) + (1.0 - m.s.mix)));
    return db;
}

double maxDelayMs (const Settings& settings, double sampleRate) noexcept
{
    const Model m = modelOf (settings, sampleRate);
    double longest = modulatedDelay (m.s.manual, m.depth, 1.0, m.rate);
    if (m.multiStage)
        for (int k = 1; k < m.s.stages; ++k)
            longest = std::max (longest, modulatedDelay (tapBase (m, k), m.depth, 1.0, m.rate));
    return longest * 1000.0 / m.rate;
}
} // namespace corvane::flanger
