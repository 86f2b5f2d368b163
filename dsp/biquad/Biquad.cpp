/*
 * Turns a frequency, gain and Q into the five normalised coefficients of a second-order filter.
 * Designs made from settings check the rate, run through prewarp, which clamps the inputs and
 * works out the cosine, alpha and amplitude, then through the shape switch, which hands six raw
 * terms to normalise. kWeighting has its own formulas and skips that path. Nothing is remembered
 * between calls except what the caller keeps in a BiquadAngle.
 */
#include "dsp/biquad/Biquad.h"

#include <algorithm>
#include <cmath>

namespace corvane::dsp
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double log2Of10 = 3.321928094887362347870319429489;

bool isUsableRate (double sampleRate)
{
    return std::isfinite (sampleRate) && sampleRate > 0.0;
}

double clampOrLowest (double value, double lowest, double highest)
{
    // std::clamp would hand a NaN straight back, since both its comparisons are false, so NaN is
    // caught first. Infinities clamp to a bound.
    return std::isnan (value) ? lowest : std::clamp (value, lowest, highest);
}
} // namespace

BiquadPrewarp Biquad::prewarp (const BiquadSettings& settings, double sampleRate, FrequencyClamp clamp)
{
    // A fresh angle holds a rate of 0, which matches no valid rate, so the sine and cosine are
    // computed.
    BiquadAngle angle;
    return prewarp (settings, sampleRate, angle, clamp);
}

BiquadPrewarp Biquad::prewarp (const BiquadSettings& settings, double sampleRate, BiquadAngle& angle,
                               FrequencyClamp clamp)
{
    // With the default clamp the ceiling is 23760 Hz at 48 kHz (0.495 x rate) but 24000 Hz at 96
    // kHz. Staying below half the rate keeps sin w, and so alpha, above zero.
    const double frequency = clampOrLowest (settings.frequencyHz, clamp.lowestHz,
                                            std::min (clamp.highestRatio * sampleRate, clamp.highestHz));
    const double q = clampOrLowest (settings.q, 0.05, 40.0);
    const double gainDb = clampOrLowest (settings.gainDb, -30.0, 30.0);
    // The divisions take inputs that are ready early, so they overlap the sine and cosine rather than
    // wait for them; 10^(gain / 40) as a power of two costs a quarter of pow.
    if (frequency != angle.frequencyHz || sampleRate != angle.sampleRate)
    {
        const double halfOverQ = 0.5 / q;
        const double w = frequency * (twoPi / sampleRate);
        angle = { frequency, sampleRate, std::cos (w), std::sin (w), q, 0.0 };
        angle.alpha = angle.sinW * halfOverQ;
    }
    else if (q != angle.q)
    {
        // Q and alpha must change together: a stale Q here would let a later call reuse the wrong
        // alpha.
        angle.q = q;
        angle.alpha = angle.sinW * (0.5 / q);
    }
    // For +6 dB this is 2^(6 x 3.3219 / 40), about 1.413. Its square, about 2, is the linear gain
    // a peak or shelf reaches.
    return { angle.cosW, angle.alpha, std::exp2 (gainDb * (log2Of10 / 40.0)) };
}

BiquadCoefficients Biquad::normalise (double b0, double b1, double b2, double a0, double a1, double a2)
{
    if (a0 == 0.0 || std::isnan (a0))
        return passThroughCoefficients;
    const double inverse = 1.0 / a0;
    return { b0 * inverse, b1 * inverse, b2 * inverse, a1 * inverse, a2 * inverse };
}

BiquadCoefficients Biquad::coefficients (std::int32_t shape, const BiquadPrewarp& prewarped)
{
    // Audio EQ Cookbook (R. Bristow-Johnson): peakingEQ, lowShelf, highShelf, LPF, HPF, notch, APF
    // and BPF with constant 0 dB peak gain.
    const double c = prewarped.cosW, alpha = prewarped.alpha, a = prewarped.a;
    // There is no default case, so a number outside the enumeration falls through to the
    // pass-through below.
    switch (static_cast<BiquadShape> (shape))
    {
        case BiquadShape::peak:
            // Negating the gain turns a into 1/a and swaps numerator with denominator, so a cut
            // undoes an equal boost at the same Q.
            return normalise (1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c,
                              1.0 - alpha / a);
        case BiquadShape::lowShelf:
        {
            const double twoRootAAlpha = 2.0 * std::sqrt (a) * alpha;
            return normalise (
                a * ((a + 1.0) - (a - 1.0) * c + twoRootAAlpha), 2.0 * a * ((a - 1.0) - (a + 1.0) * c),
                a * ((a + 1.0) - (a - 1.0) * c - twoRootAAlpha), (a + 1.0) + (a - 1.0) * c + twoRootAAlpha,
                -2.0 * ((a - 1.0) + (a + 1.0) * c), (a + 1.0) + (a - 1.0) * c - twoRootAAlpha);
        }
        case BiquadShape::highShelf:
        {
            // The low shelf mirrored in frequency: the sign of c is flipped throughout and the two
            // middle terms are negated.
            const double twoRootAAlpha = 2.0 * std::sqrt (a) * alpha;
            return normalise (
                a * ((a + 1.0) + (a - 1.0) * c + twoRootAAlpha), -2.0 * a * ((a - 1.0) + (a + 1.0) * c),
                a * ((a + 1.0) + (a - 1.0) * c - twoRootAAlpha), (a + 1.0) - (a - 1.0) * c + twoRootAAlpha,
                2.0 * ((a - 1.0) - (a + 1.0) * c), (a + 1.0) - (a - 1.0) * c - twoRootAAlpha);
        }
        case BiquadShape::lowPass:
            return normalise ((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
        case BiquadShape::highPass:
            return normalise ((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c,
                              1.0 - alpha);
        case BiquadShape::notch:
            return normalise (1.0, -2.0 * c, 1.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
        case BiquadShape::allPass:
            // The numerator is the denominator in reverse order, which leaves the magnitude at 1
            // and changes only the phase.
            return normalise (1.0 - alpha, -2.0 * c, 1.0 + alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
        case BiquadShape::bandPass:
            return normalise (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
    }
    return passThroughCoefficients;
}

BiquadCoefficients Biquad::coefficients (const BiquadSettings& settings, double sampleRate)
{
    BiquadAngle angle;
    return coefficients (settings, sampleRate, angle);
}

BiquadCoefficients Biquad::coefficients (const BiquadSettings& settings, double sampleRate,
                                         BiquadAngle& angle)
{
    // The limit is the notch, not the last shape, so types 6 and 7 give pass-through here. The
    // rate is tested before prewarp divides by it.
    if (!isUsableRate (sampleRate) || settings.type < 0 ||
        settings.type > static_cast<std::int32_t> (BiquadShape::notch))
        return passThroughCoefficients;
    return coefficients (settings.type, prewarp (settings, sampleRate, angle));
}

BiquadCoefficients Biquad::section (BiquadShape shape, double frequencyHz, double gainDb, double q,
                                    double sampleRate, FrequencyClamp clamp)
{
    if (!isUsableRate (sampleRate))
        return passThroughCoefficients;
    const auto type = static_cast<std::int32_t> (shape);
    // Calls the shape overload directly, because the settings overload would refuse the all-pass
    // and band-pass.
    return coefficients (type, prewarp ({ type, frequencyHz, gainDb, q }, sampleRate, clamp));
}

double Biquad::shelfQ (double gainDb, double slope)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    // At slope 1 the first term vanishes and Q is 0.7071 at any gain; at slope 0.5 and 0 dB it is
    // 1 / sqrt (4) = 0.5.
    return 1.0 / std::sqrt ((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0);
}

std::array<BiquadCoefficients, 2> Biquad::kWeighting (double sampleRate)
{
    // The high-pass keeps the standard's numerator of 1, -2, 1.
    const double fs = sampleRate;
    BiquadCoefficients shelf;
    {
        // k is tan (pi x f / fs), the constant being pi times the corner frequency, so the corner
        // stays put at any rate.
        const double k = std::tan (5284.078578647628 / fs);
        const double vh = std::pow (10.0, 0.19999219269866736);
        const double vb = std::pow (vh, 0.4996667741545416);
        const double q = 0.7071752369554196;
        const double a0 = 1.0 + k / q + k * k;
        shelf = { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                  2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    }
    BiquadCoefficients highPass;
    {
        const double k = std::tan (119.8061151453059 / fs);
        const double q = 0.5003270373238773;
        const double a0 = 1.0 + k / q + k * k;
        // As b0 to b2 are not divided by a0, the gain near the top of the band is a0 rather than
        // 1: about 1.005 at 48 kHz.
        highPass = { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    }
    return { shelf, highPass };
}

BiquadCoefficients Biquad::designEq (std::int32_t shape, double frequencyHz, double gainDb, double q,
                                     double sampleRate)
{
    return coefficients ({ shape, frequencyHz, gainDb, q }, sampleRate);
}

BiquadCoefficients Biquad::designBand (std::int32_t shape, double frequencyHz, double gainDb, double q,
                                       double sampleRate)
{
    return coefficients ({ shape, frequencyHz, gainDb, q }, sampleRate);
}

BiquadCoefficients Biquad::design (const BiquadSettings& settings, double sampleRate)
{
    if (!isUsableRate (sampleRate))
        return passThroughCoefficients;
    auto listening = settings;
    listening.gainDb = 0.0;
    switch (static_cast<BiquadType> (settings.type))
    {
        case BiquadType::bandPass:
        case BiquadType::notchBandPass:
            // Band-pass is shape 7, which only the shape overload accepts, so this case cannot
            // break out to the shared return.
            return coefficients (static_cast<std::int32_t> (BiquadShape::bandPass),
                                 prewarp (listening, sampleRate));
        case BiquadType::lowPass:
            // The type must be renumbered: left at 1, it would be read as a low shelf.
            listening.type = static_cast<std::int32_t> (BiquadShape::lowPass);
            break;
        case BiquadType::highPass:
            listening.type = static_cast<std::int32_t> (BiquadShape::highPass);
            break;
        case BiquadType::lowPassShape:
        case BiquadType::highPassShape:
            break;
        default:
            return passThroughCoefficients;
    }
    return coefficients (listening, sampleRate);
}

void Biquad::smoothTowards (BiquadCoefficients& current, const BiquadCoefficients& target, double k)
{
    for (std::size_t i = 0; i < current.size(); ++i)
    {
        // With k in 0..1, all five move by the same fraction along a straight line; the stable
        // region of a1 and a2 is convex, so coefficients between two stable filters are stable
        // too.
        current[i] += (target[i] - current[i]) * k;
        // The steps alone only approach the target. From 0 to 1 with k = 0.5 the gap after 30
        // calls is 2^-30, about 9.3e-10, and the value snaps.
        if (std::abs (target[i] - current[i]) < 1e-9)
            current[i] = target[i];
    }
}

} // namespace corvane::dsp
