/*
 * Splits stereo blocks into four bands through a tree of crossovers, designs the filters of that
 * tree, and computes its magnitude responses. The block routines work on up to 64 samples in local
 * scratch arrays and carry the filter states on from call to call. designSplitter replaces
 * coefficients alone, while initSplitters also clears the states. bandMagnitudes multiplies the
 * responses along the same paths that splitBlock sends the samples through, so a change to the
 * tree has to be made in both.
 */
#include "effects/multiband/BandSplitter.h"

#include "dsp/biquad/BiquadCascade.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>

namespace corvane::multiband
{
namespace
{
constexpr double twoPi = 6.283185307179586;

/** Both channels of a block through two sections in series, first and second of each channel. */
void runTwo (std::array<dsp::Crossover, 2>& channels, dsp::BiquadState dsp::Crossover::*first,
             dsp::BiquadState dsp::Crossover::*second, double* left, double* right, int n)
{
    // The member pointers select the low-pass or the high-pass pair, so one routine serves both
    // outputs of a crossover.
    dsp::BiquadState* const lefts[] = { &(channels[0].*first), &(channels[0].*second) };
    dsp::BiquadState* const rights[] = { &(channels[1].*first), &(channels[1].*second) };
    dsp::biquadcascade::runPairedChains<2> (lefts, rights, left, right, n);
}

// Evaluates the section at z1, the inverse of z: c[0] to c[2] are the numerator, c[3] and c[4] the
// denominator after its leading 1.
std::complex<double> response (const dsp::BiquadCoefficients& c, std::complex<double> z1)
{
    const auto z2 = z1 * z1;
    const auto denominator = 1.0 + c[3] * z1 + c[4] * z2;
    if (std::abs (denominator) == 0.0)
        return { std::nan (""), 0.0 };
    return (c[0] + c[1] * z1 + c[2] * z2) / denominator;
}

// Channel 0 stands for the group, as designSplitter gives both channels the same design.
std::complex<double> lowOf (const CrossoverGroup& g, std::complex<double> z1)
{
    const auto& c = g.channels[0];
    return response (c.lp1.coefficients, z1) * response (c.lp2.coefficients, z1);
}

std::complex<double> highOf (const CrossoverGroup& g, std::complex<double> z1)
{
    const auto& c = g.channels[0];
    return response (c.hp1.coefficients, z1) * response (c.hp2.coefficients, z1);
}
} // namespace

void CrossoverGroup::splitBlock (const double* left, const double* right, int n, double* lowLeft,
                                 double* lowRight, double* highLeft, double* highRight)
{
    // The high outputs are copied first because the low outputs may be the input arrays
    // themselves, as in allpassBlock; filtering the low part would then destroy the input. The
    // high outputs must not overlap the input.
    std::copy (left, left + n, highLeft);
    std::copy (right, right + n, highRight);
    if (lowLeft != left)
        std::copy (left, left + n, lowLeft);
    if (lowRight != right)
        std::copy (right, right + n, lowRight);
    runTwo (channels, &dsp::Crossover::lp1, &dsp::Crossover::lp2, lowLeft, lowRight, n);
    runTwo (channels, &dsp::Crossover::hp1, &dsp::Crossover::hp2, highLeft, highRight, n);
}

void CrossoverGroup::allpassBlock (double* left, double* right, int n)
{
    SampleBlock highLeft, highRight;
    // The low part overwrites the input and the high part goes to scratch, so adding the two
    // leaves the allpass in place.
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
    // With crossovers at 120, 1200 and 5000 Hz, the part below 1200 passes the 5000 Hz allpass
    // before its split at 120, and the part above passes the 120 Hz allpass before its split at
    // 5000.
    groups[highAllpass].allpassBlock (belowLeft.data(), belowRight.data(), n);
    groups[lowAllpass].allpassBlock (aboveLeft.data(), aboveRight.data(), n);
    groups[low].splitBlock (belowLeft.data(), belowRight.data(), n, bands[0][0].data(), bands[0][1].data(),
                            bands[1][0].data(), bands[1][1].data());
    groups[high].splitBlock (aboveLeft.data(), aboveRight.data(), n, bands[2][0].data(), bands[2][1].data(),
                             bands[3][0].data(), bands[3][1].data());
}

dsp::BiquadCoefficients designKeyFilter (double sampleRate, double frequency, double q, double gainDb,
                                         int type)
{
    // Type 0 and unknown types end here, which also keeps the index type - 1 within the three
    // shapes.
    if (type < 1 || type > 3)
        return dsp::passThroughCoefficients;
    const dsp::BiquadShape shapes[] = { dsp::BiquadShape::lowPass, dsp::BiquadShape::highPass,
                                        dsp::BiquadShape::peak };
    return dsp::Biquad::section (shapes[type - 1], frequency, type == 3 ? gainDb : 0.0, q, sampleRate,
                                 dsp::crossoverClamp);
}

void designSplitter (BandSplitter& splitter, double sampleRate, const std::array<double, 3>& crossovers)
{
    const auto low = dsp::Crossover::design (sampleRate, crossovers[0]);
    const auto middle = dsp::Crossover::design (sampleRate, crossovers[1]);
    const auto high = dsp::Crossover::design (sampleRate, crossovers[2]);
    // The outer designs are used twice, for the split on their own side and for the allpass on the
    // other; both uses must stay equal for the phases to match.
    const std::pair<BandSplitter::Group, const dsp::CrossoverDesign*> groups[] = {
        { BandSplitter::mid, &middle },     { BandSplitter::low, &low },
        { BandSplitter::high, &high },      { BandSplitter::highAllpass, &high },
        { BandSplitter::lowAllpass, &low },
    };
    for (const auto& [group, design] : groups)
        for (auto& channel : splitter.groups[group].channels)
            channel.setDesign (*design);
}

void initSplitters (BandSplitter& splitter, double sampleRate, const std::array<double, 3>& crossovers)
{
    // Clearing comes first, since it replaces the coefficients along with the states.
    splitter = {};
    designSplitter (splitter, sampleRate, crossovers);
}

double sectionMagnitude (const dsp::BiquadCoefficients& c, double frequency, double sampleRate)
{
    // The inverse of z on the unit circle is e^(-jw); 12 kHz at a rate of 48 kHz gives w = pi / 2
    // and so -j.
    return std::abs (response (c, std::polar (1.0, -twoPi * frequency / sampleRate)));
}

std::array<double, 4> bandMagnitudes (const BandSplitter& splitter, double frequency, double sampleRate)
{
    const double w = twoPi * frequency / sampleRate;
    const auto z1 = std::polar (1.0, -w);
    const auto& g = splitter.groups;
    // Low and high are added as complex numbers, before any magnitude is taken, because their
    // phases decide the sum.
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
