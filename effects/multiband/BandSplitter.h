#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/stereo/Crossover.h"

#include <array>
#include <tuple>

namespace corvane::multiband
{
/** One second-order section run on two channels with the same coefficients. */
struct StereoSection
{
    std::array<dsp::BiquadState, 2> channels;

    void setCoefficients (const dsp::BiquadCoefficients& c)
    {
        channels[0].coefficients = channels[1].coefficients = c;
    }
    const dsp::BiquadCoefficients& coefficients() const { return channels[0].coefficients; }
};

/** A fourth-order Linkwitz-Riley crossover on both channels with the same coefficients. Its low
    and high outputs sum to an allpass. */
struct CrossoverGroup
{
    std::array<dsp::Crossover, 2> channels;

    /** Audio thread. n samples of both channels (at most blockLength) into their low and high
        parts, the states kept in registers through the block. */
    void splitBlock (const double* left, const double* right, int n, double* lowLeft, double* lowRight,
                     double* highLeft, double* highRight);

    /** Audio thread. The allpass of the group over a block, in place. */
    void allpassBlock (double* left, double* right, int n);

    /** Audio thread. One sample of channel c into its low and high parts. */
    void split (int c, double x, double& low, double& high)
    {
        std::tie (low, high) = channels[(size_t) c].split (x);
    }

    /** Audio thread. The allpass of the group: its low and high parts summed. */
    double allpass (int c, double x) { return channels[(size_t) c].sum (x); }
};

/** The most samples a block routine takes at once. */
inline constexpr int blockLength = 64;

/** One channel's block of samples. */
using SampleBlock = std::array<double, blockLength>;
/** Both channels of a block of each of the four bands. */
using BandBlocks = std::array<std::array<SampleBlock, 2>, 4>;

/** The four-band tree: split at the mid crossover, then each side allpassed at the other side's
    crossover, so that both halves carry the same phase, and split at its own. */
struct BandSplitter
{
    enum Group
    {
        mid,
        low,
        high,
        highAllpass,
        lowAllpass
    };
    std::array<CrossoverGroup, 5> groups;

    /** Audio thread. One sample of channel c into the bands low, low-mid, high-mid and high. */
    void split (int c, double x, std::array<double, 4>& bands)
    {
        double below, above;
        groups[mid].split (c, x, below, above);
        below = groups[highAllpass].allpass (c, below);
        above = groups[lowAllpass].allpass (c, above);
        groups[low].split (c, below, bands[0], bands[1]);
        groups[high].split (c, above, bands[2], bands[3]);
    }

    /** Audio thread. n samples (at most blockLength) of both channels into the four bands. */
    void splitBlock (const double* left, const double* right, int n, BandBlocks& bands);
};

/** A detector key filter: 0 off (pass-through), 1 low-pass, 2 high-pass, 3 bell of gainDb; the
    frequency held to 5 Hz .. 0.45 x rate. */
dsp::BiquadCoefficients designKeyFilter (double sampleRate, double frequency, double q, double gainDb,
                                         int type);

/** Designs the five groups of the splitter from the crossovers (low, mid, high split), each held to
    5 Hz .. 0.45 x rate, without touching its states. */
void designSplitter (BandSplitter& splitter, double sampleRate, const std::array<double, 3>& crossovers);

/** A splitter with cleared states, designed from the crossovers. */
void initSplitters (BandSplitter& splitter, double sampleRate, const std::array<double, 3>& crossovers);

/** The magnitude of one section's response at the frequency. */
double sectionMagnitude (const dsp::BiquadCoefficients& c, double frequency, double sampleRate);

/** The magnitudes of the four band responses of the splitter at one frequency; not a number where
    a section's denominator vanishes. */
std::array<double, 4> bandMagnitudes (const BandSplitter& splitter, double frequency, double sampleRate);
} // namespace corvane::multiband
