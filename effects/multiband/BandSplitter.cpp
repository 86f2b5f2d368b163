#include "effects/multiband/BandSplitter.h"

#include "dsp/biquad/BiquadCascade.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace corvane::multiband
{
namespace
{
constexpr double twoPi = 6.283185307179586;

double heldFrequency (double frequency, double sampleRate)
{
    return std::clamp (frequency, 5.0, 0.45 * sampleRate);
}

/** Both channels of a block through two sections in series. */
void runTwo (StereoSection& first, StereoSection& second, double* left, double* right, int n)
{
    dsp::BiquadState* const lefts[] = { &first.channels[0], &second.channels[0] };
    dsp::BiquadState* const rights[] = { &first.channels[1], &second.channels[1] };
    dsp::biquadcascade::runPairedChains<2> (lefts, rights, left, right, n);
}

std::complex<double> response (const dsp::BiquadCoefficients& c, std::complex<double> z1)
{
    const auto z2 = z1 * z1;
    const auto denominator = 1.0 + c[3] * z1 + c[4] * z2;
    if (std::abs (denominator) == 0.0)
        return { std::nan (""), 0.0 };
    return (c[0] + c[1] * z1 + c[2] * z2) / denominator;
}

std::complex<double> lowOf (const CrossoverGroup& g, std::complex<double> z1)
{
    return response (g.low1.coefficients(), z1) * response (g.low2.coefficients(), z1);
}

std::complex<double> highOf (const CrossoverGroup& g, std::complex<double> z1)
{
    return response (g.high1.coefficients(), z1) * response (g.high2.coefficients(), z1);
}
} // namespace

void CrossoverGroup::splitBlock (const double* left, const double* right, int n, double* lowLeft,
                                 double* lowRight, double* highLeft, double* highRight)
{
    std::copy (left, left + n, highLeft);
    std::copy (right, right + n, highRight);
    if (lowLeft != left)
        std::copy (left, left + n, lowLeft);
    if (lowRight != right)
        std::copy (right, right + n, lowRight);
    runTwo (low1, low2, lowLeft, lowRight, n);
    runTwo (high1, high2, highLeft, highRight, n);
}

void CrossoverGroup::allpassBlock (double* left, double* right, int n)
{
    SampleBlock highLeft, highRight;
    splitBlock (left, right, n, left, right, highLeft.data(), highRight.data());
    for (int i = 0; i < n; ++i)
    {
        left[i] += highLeft[(size_t) i];
        right[i] += highRight[(size_t) i];
    }
}

void BandSplitter::splitBlock (const double* left, const double* right, int n, BandBlocks& bands)
{
    SampleBlock belowLeft, belowRight, aboveLeft, aboveRight;
    groups[mid].splitBlock (left, right, n, belowLeft.data(), belowRight.data(), aboveLeft.data(),
                            aboveRight.data());
    groups[highAllpass].allpassBlock (belowLeft.data(), belowRight.data(), n);
    groups[lowAllpass].allpassBlock (aboveLeft.data(), aboveRight.data(), n);
    groups[low].splitBlock (belowLeft.data(), belowRight.data(), n, bands[0][0].data(), bands[0][1].data(),
                            bands[1][0].data(), bands[1][1].data());
    groups[high].splitBlock (aboveLeft.data(), aboveRight.data(), n, bands[2][0].data(), bands[2][1].data(),
                             bands[3][0].data(), bands[3][1].data());
}

void designCrossover (CrossoverGroup& group, double sampleRate, double frequency)
{
    const double w = twoPi * heldFrequency (frequency, sampleRate) / sampleRate;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * std::sqrt (0.5));
    const double a0 = 1.0 + alpha;
    const double a1 = -2.0 * cosW / a0, a2 = (1.0 - alpha) / a0;
    const double lowB0 = (1.0 - cosW) / 2.0 / a0, highB0 = (1.0 + cosW) / 2.0 / a0;
    const dsp::BiquadCoefficients low { lowB0, (1.0 - cosW) / a0, lowB0, a1, a2 };
    const dsp::BiquadCoefficients high { highB0, -(1.0 + cosW) / a0, highB0, a1, a2 };
    group.low1.setCoefficients (low);
    group.low2.setCoefficients (low);
    group.high1.setCoefficients (high);
    group.high2.setCoefficients (high);
}

dsp::BiquadCoefficients designKeyFilter (double sampleRate, double frequency, double q, double gainDb,
                                         int type)
{
    if (type < 1 || type > 3)
        return dsp::passThroughCoefficients;
    const double w = twoPi * heldFrequency (frequency, sampleRate) / sampleRate;
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    if (type == 3)
    {
        const double a = std::pow (10.0, gainDb / 40.0);
        return dsp::Biquad::normalise (1.0 + alpha * a, -2.0 * cosW, 1.0 - alpha * a, 1.0 + alpha / a,
                                       -2.0 * cosW, 1.0 - alpha / a);
    }
    const double sign = type == 1 ? -1.0 : 1.0;
    const double b0 = (1.0 + sign * cosW) / 2.0;
    return dsp::Biquad::normalise (b0, -sign * 2.0 * b0, b0, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha);
}

void designSplitter (BandSplitter& splitter, double sampleRate, const std::array<double, 3>& crossovers)
{
    auto& g = splitter.groups;
    designCrossover (g[BandSplitter::mid], sampleRate, crossovers[1]);
    designCrossover (g[BandSplitter::low], sampleRate, crossovers[0]);
    designCrossover (g[BandSplitter::high], sampleRate, crossovers[2]);
    designCrossover (g[BandSplitter::highAllpass], sampleRate, crossovers[2]);
    designCrossover (g[BandSplitter::lowAllpass], sampleRate, crossovers[0]);
}

void initSplitters (BandSplitter& splitter, double sampleRate, const std::array<double, 3>& crossovers)
{
    splitter = {};
    designSplitter (splitter, sampleRate, crossovers);
}

double sectionMagnitude (const dsp::BiquadCoefficients& c, double frequency, double sampleRate)
{
    return std::abs (response (c, std::polar (1.0, -twoPi * frequency / sampleRate)));
}

std::array<double, 4> bandMagnitudes (const BandSplitter& splitter, double frequency, double sampleRate)
{
    const double w = twoPi * frequency / sampleRate;
    const auto z1 = std::polar (1.0, -w);
    const auto& g = splitter.groups;
    const auto allpassHigh =
        lowOf (g[BandSplitter::highAllpass], z1) + highOf (g[BandSplitter::highAllpass], z1);
    const auto allpassLow =
        lowOf (g[BandSplitter::lowAllpass], z1) + highOf (g[BandSplitter::lowAllpass], z1);
    const auto belowMid = lowOf (g[BandSplitter::mid], z1), aboveMid = highOf (g[BandSplitter::mid], z1);
    return { std::abs (lowOf (g[BandSplitter::low], z1) * allpassHigh * belowMid),
             std::abs (highOf (g[BandSplitter::low], z1) * allpassHigh * belowMid),
             std::abs (lowOf (g[BandSplitter::high], z1) * allpassLow * aboveMid),
             std::abs (highOf (g[BandSplitter::high], z1) * allpassLow * aboveMid) };
}
} // namespace corvane::multiband
