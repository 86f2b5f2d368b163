#include "dsp/eq/EqEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace corvane::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double floorDb = -300.0;
constexpr double log10Of2 = 0.30102999566398119521373889472449;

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
    if (!std::isfinite (dr) || !std::isfinite (di))
        return { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN() };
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
    for (const auto& band : bands)
        if (band.enabled && !Biquad::isFlat (band.coefficients))
            sets[count++] = band.coefficients;
    // Only the cascade's magnitude counts here. With phi = sin^2 (w / 2), |b0 + b1 z^-1 + b2 z^-2|^2
    // on the unit circle is (b0 + b1 + b2)^2 - 4 (b0 b1 + 4 b0 b2 + b1 b2) phi + 16 b0 b2 phi^2, and
    // the same for the denominator with a0 = 1 (Audio EQ Cookbook, R. Bristow-Johnson): three terms
    // a band, no complex arithmetic, exact even where a pass band's response falls to nothing, and
    // a loop that vectorises.
    std::array<double, autoGainPoints> numerator, denominator;
    numerator.fill (1.0);
    denominator.fill (1.0);
    for (int i = 0; i < count; ++i)
    {
        const double b0 = sets[i][0], b1 = sets[i][1], b2 = sets[i][2], a1 = sets[i][3], a2 = sets[i][4];
        const double n0 = (b0 + b1 + b2) * (b0 + b1 + b2), n1 = -4.0 * (b0 * b1 + 4.0 * b0 * b2 + b1 * b2),
                     n2 = 16.0 * b0 * b2;
        const double d0 = (1.0 + a1 + a2) * (1.0 + a1 + a2), d1 = -4.0 * (a1 + 4.0 * a2 + a1 * a2),
                     d2 = 16.0 * a2;
        for (std::size_t j = 0; j < autoGainPoints; ++j)
        {
            numerator[j] *= n0 + n1 * autoGainPhi[j] + n2 * autoGainPhiSquared[j];
            denominator[j] *= d0 + d1 * autoGainPhi[j] + d2 * autoGainPhiSquared[j];
        }
    }
    // The mean of the 48 levels in dB is the logarithm of the product of their powers, so one
    // logarithm serves them all. Each power is held within +-300 dB (no cascade of these designs
    // comes near the top) and four are multiplied at once; the running product is kept as a
    // mantissa in [1, 2) and a power of two, so that it never overflows.
    constexpr double floorPower = 1e-30, ceilingPower = 1e30;
    constexpr std::uint64_t exponentBits = 0x7ffull << 52, one = 1023ull << 52;
    std::array<double, autoGainPoints> powers;
    for (std::size_t j = 0; j < autoGainPoints; ++j)
    {
        const double power = denominator[j] > 0.0 ? numerator[j] / denominator[j] : 0.0;
        // Not above the floor (rounding may leave a notch's zero a little below 0) or not a number:
        // the floor, as decibels() gives.
        powers[j] = power > floorPower ? std::min (power, ceilingPower) : floorPower;
    }
    double mantissa = 1.0;
    std::int64_t exponent = 0;
    for (std::size_t j = 0; j < autoGainPoints; j += 4)
    {
        mantissa *= (powers[j] * powers[j + 1]) * (powers[j + 2] * powers[j + 3]);
        std::uint64_t bits;
        std::memcpy (&bits, &mantissa, sizeof (bits));
        exponent += static_cast<std::int64_t> ((bits & exponentBits) >> 52) - 1023;
        bits = (bits & ~exponentBits) | one;
        std::memcpy (&mantissa, &bits, sizeof (mantissa));
    }
    const double sumDb = 10.0 * (std::log10 (mantissa) + static_cast<double> (exponent) * log10Of2);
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
    const double f = rate > 0.0 ? frequencyHz / rate : 0.0;
    return decibels (cascadeAt (sets, setCount, unitDelay (f, 1.0), unitDelay (f, 2.0)));
}
} // namespace corvane::dsp
