#pragma once

#include "dsp/biquad/Biquad.h"

#include <array>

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

/** A fourth-order Linkwitz-Riley crossover: two identical Butterworth low-passes in cascade and
    two identical high-passes. Its low and high outputs sum to an allpass. */
struct CrossoverGroup
{
    StereoSection low1, low2, high1, high2;

    /** Audio thread. n samples of both channels (at most blockLength) into their low and high
        parts, the states kept in registers through the block. */
    void splitBlock (const double* left, const double* right, int n, double* lowLeft, double* lowRight,
                     double* highLeft, double* highRight);

    /** Audio thread. The allpass of the group over a block, in place. */
    void allpassBlock (double* left, double* right, int n);

    /** Audio thread. One sample of channel c into its low and high parts. */
    void split (int c, double x, double& low, double& high)
    {
        low = low2.channels[(size_t) c].process (low1.channels[(size_t) c].process (x));
        high = high2.channels[(size_t) c].process (high1.channels[(size_t) c].process (x));
    }

    /** Audio thread. The allpass of the group: its low and high parts summed. */
    double allpass (int c, double x)
    {
        double low, high;
        split (c, x, low, high);
        return low + high;
    }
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

/** Designs the group's sections for a crossover at the frequency, held to 5 Hz .. 0.45 x rate;
    the states are kept. */
void designCrossover (CrossoverGroup& group, double sampleRate, double frequency);

/** A detector key filter: 0 off (pass-through), 1 low-pass, 2 high-pass, 3 bell of gainDb; the
    frequency held to 5 Hz .. 0.45 x rate. */
dsp::BiquadCoefficients designKeyFilter (double sampleRate, double frequency, double q, double gainDb,
                                         int type);

/** Designs the five groups of the splitter from the crossovers (low, mid, high split) without
    touching its states. */
void designSplitter (BandSplitter& splitter, double sampleRate, const std::array<double, 3>& crossovers);

/** A splitter with cleared states, designed from the crossovers. */
void initSplitters (BandSplitter& splitter, double sampleRate, const std::array<double, 3>& crossovers);

/** The magnitude of one section's response at the frequency. */
double sectionMagnitude (const dsp::BiquadCoefficients& c, double frequency, double sampleRate);

/** The magnitudes of the four band responses of the splitter at one frequency; not a number where
    a section's denominator vanishes. */
std::array<double, 4> bandMagnitudes (const BandSplitter& splitter, double frequency, double sampleRate);
} // namespace corvane::multiband
