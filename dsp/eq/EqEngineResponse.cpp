/*
 * Evaluates biquad cascades at given frequencies, both for callers who want a curve in decibels
 * and for the auto gain target. The curve path designs coefficients from the enabled bands' target
 * settings, multiplies the sections' complex responses and converts the product to decibels,
 * floored at -300. The auto gain path instead sums levels from the coefficients stored in the
 * bands, at points that prepareAutoGainPoints must have laid out for the current sample rate.
 */
#include "dsp/eq/EqEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double floorDb = -300.0;

/** (b0 + b1 z1 + b2 z2) / (1 + a1 z1 + a2 z2), divided with Smith's method so that neither part of
    the denominator overflows when squared (R. L. Smith, CACM 1962). */
std::complex<double> responseAt (const BiquadCoefficients& c, std::complex<double> z1,
                                 std::complex<double> z2)
{
    const double nr = c[0] + c[1] * z1.real() + c[2] * z2.real();
    const double ni = c[1] * z1.imag() + c[2] * z2.imag();
    const double dr = 1.0 + c[3] * z1.real() + c[4] * z2.real();
    const double di = c[3] * z1.imag() + c[4] * z2.imag();
    if (dr == 0.0 && di == 0.0)
        return { 0.0, 0.0 };
    // The NaN carries through the cascade's product, fails the magnitude test in decibels and so
    // ends as the -300 dB floor.
    if (!std::isfinite (dr) || !std::isfinite (di))
        return { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN() };
    // Dividing by the larger part keeps |r| at 1 or below: with dr = 4 and di = 3, r is 0.75 and d
    // is 6.25.
    if (std::abs (dr) >= std::abs (di))
    {
        const double r = di / dr, d = dr + di * r;
        return { (nr + ni * r) / d, (ni - nr * r) / d };
    }
    const double r = dr / di, d = dr * r + di;
    return { (nr * r + ni) / d, (ni * r - nr) / d };
}

std::complex<double> cascadeAt (const BiquadCoefficients* sets, int setCount, std::complex<double> z1,
                                std::complex<double> z2)
{
    // An empty cascade stays at 1, which is 0 dB.
    std::complex<double> h { 1.0, 0.0 };
    for (int i = 0; i < setCount; ++i)
        h *= responseAt (sets[i], z1, z2);
    return h;
}

double decibels (std::complex<double> h)
{
    const double magnitude = std::hypot (h.real(), h.imag());
    return magnitude > 0.0 ? std::max (20.0 * std::log10 (magnitude), floorDb) : floorDb;
}

std::complex<double> unitDelay (double normalisedFrequency, double delays)
{
    return std::polar (1.0, -2.0 * pi * normalisedFrequency * delays);
}

} // namespace

void EqEngine::prepareAutoGainPoints()
{
    // The 16 kHz limit applies from a rate of about 35.6 kHz; at 32 kHz the top is 14.4 kHz, still
    // below Nyquist.
    const double top = std::min (0.45 * sampleRate, 16000.0);
    for (int j = 0; j < autoGainPoints; ++j)
    {
        const double f = 40.0 * std::pow (top / 40.0, j / double (autoGainPoints - 1)) / sampleRate;
        const double phi = std::sin (pi * f) * std::sin (pi * f);
        autoGainPhi[static_cast<std::size_t> (j)] = phi;
        autoGainPhiSquared[static_cast<std::size_t> (j)] = phi * phi;
    }
}

void EqEngine::updateAutoGain()
{
    if (!autoGain)
    {
        autoGainDb.target = 0.0;
        // Measured afresh when it is switched back on.
        autoGainDirty = true;
        return;
    }
    if (!autoGainDirty)
        return;
    autoGainDirty = false;
    BiquadCoefficients sets[bandCount];
    int count = 0;
    // These coefficients are the ones stored in the bands, whereas responseCurve designs its own
    // from the targets.
    for (const auto& band : bands)
        if (band.enabled && !Biquad::isFlat (band.coefficients))
            sets[count++] = band.coefficients;
    const double sumDb =
        eqkernels::summedLevelDb (sets, count, autoGainPhi.data(), autoGainPhiSquared.data());
    // 48 points summing to 96 dB have a mean of 2 dB and give a target of -2 dB; a mean above 12
    // dB stops at -12.
    autoGainDb.target = std::clamp (-sumDb / autoGainPoints, -12.0, 12.0);
}

void EqEngine::responseCurve (const double* frequenciesHz, int frequencyCount, double* outDb,
                              int outCount) const
{
    BiquadCoefficients sets[bandCount];
    int count = 0;
    for (const auto& band : bands)
        if (band.enabled)
        {
            const auto c = Biquad::coefficients (
                bandSettings (band, band.logFrequency.target, band.gain.target, band.logQ.target),
                sampleRate);
            if (!Biquad::isFlat (c))
                sets[count++] = c;
        }
    magnitudeResponse (sets, count, frequenciesHz, frequencyCount, outDb, outCount, sampleRate);
}

void EqEngine::magnitudeResponse (const BiquadCoefficients* sets, int setCount, const double* frequenciesHz,
                                  int frequencyCount, double* outDb, int outCount, double rate)
{
    const int count = std::min (frequencyCount, outCount);
    for (int i = 0; i < count; ++i)
        outDb[i] = responseDb (sets, setCount, frequenciesHz[i], rate);
}

std::complex<double> EqEngine::bandResponse (const BiquadCoefficients& coefficients,
                                             double normalisedFrequency)
{
    return responseAt (coefficients, unitDelay (normalisedFrequency, 1.0),
                       unitDelay (normalisedFrequency, 2.0));
}

double EqEngine::responseDb (const BiquadCoefficients* sets, int setCount, double frequencyHz, double rate)
{
    // A zero, negative or NaN rate reads as 0 Hz, so no division by it takes place.
    const double f = rate > 0.0 ? frequencyHz / rate : 0.0;
    return decibels (cascadeAt (sets, setCount, unitDelay (f, 1.0), unitDelay (f, 2.0)));
}
} // namespace corvane::dsp
