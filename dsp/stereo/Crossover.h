#pragma once

#include "dsp/biquad/Biquad.h"

#include <limits>
#include <utility>

namespace corvane::dsp
{
/** The frequency clamp of the products' crossovers: 5 Hz .. 0.45 x rate. */
inline constexpr FrequencyClamp crossoverClamp { 5.0, 0.45, std::numeric_limits<double>::infinity() };

/** The two Butterworth sections of a fourth-order Linkwitz-Riley crossover, each run twice in series;
    they share their poles. */
struct CrossoverDesign
{
    BiquadCoefficients lowPass = passThroughCoefficients, highPass = passThroughCoefficients;
};

/** One channel's fourth-order Linkwitz-Riley crossover: two Butterworth low-passes in series beside
    two high-passes. Low and high of the same sample sum to an all-pass. A plain record used by one
    thread; nothing allocates. */
struct Crossover
{
    BiquadState lp1, lp2, hp1, hp2;

    /** The sections at the frequency held by `clamp`; a rate that is not a positive finite number
        gives pass-through sections. */
    static CrossoverDesign design (double sampleRate, double frequencyHz,
                                   FrequencyClamp clamp = crossoverClamp);

    /** Takes the design's coefficients and keeps the states, so that a moved frequency does not click. */
    void setDesign (const CrossoverDesign& sections)
    {
        lp1.coefficients = lp2.coefficients = sections.lowPass;
        hp1.coefficients = hp2.coefficients = sections.highPass;
    }

    /** Audio thread. Low and high of one sample. */
    std::pair<double, double> split (double x)
    {
        return { lp2.process (lp1.process (x)), hp2.process (hp1.process (x)) };
    }

    /** Audio thread. The all-pass: low and high summed. */
    double sum (double x)
    {
        const auto [low, high] = split (x);
        return low + high;
    }

    /** Clears the states and keeps the coefficients. */
    void reset()
    {
        for (auto* section : { &lp1, &lp2, &hp1, &hp2 })
            section->reset();
    }
};
} // namespace corvane::dsp
