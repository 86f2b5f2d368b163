#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

// What PitchShifter and PitchShifterBank both work out per frame, so their voices stay the same.
namespace corvane::dsp::shifterheads
{
constexpr double twoPi = 6.28318530717958647692;
/** Heads at a quarter and three quarters of the window, equally weighted. */
constexpr double startPhase = 0.25;
/** A target shift below this, in semitones, fades the shifted signal out. */
constexpr double silentShift = 1e-6;

/** A rate that is not finite counts as 48000, others are clamped to 8000..384000. */
inline double sanitisedRate (double sampleRate)
{
    return std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 384000.0) : 48000.0;
}

/** The heads' 40 ms window, in whole samples. */
inline double windowFor (double rate)
{
    return std::ceil (rate * 40.0 / 1000.0);
}

/** The shift's and wet amount's 20 ms glide coefficient. */
inline double glideFor (double rate)
{
    return 1.0 - std::exp (-1.0 / (rate * 0.02));
}

/** Semitones clamped to an octave either way; 0 when not finite. */
inline double clampedShift (double semitones)
{
    return std::isfinite (semitones) ? std::clamp (semitones, -12.0, 12.0) : 0.0;
}

inline float finiteOrZero (float x)
{
    return std::isfinite (x) ? x : 0.0f;
}

inline double wetTarget (double targetShift)
{
    return std::abs (targetShift) > silentShift ? 1.0 : 0.0;
}

// Taylor series of sin and cos to the x^15 and x^16 terms: for 0 <= x <= pi / 4 the first term
// left out is below 5e-17 (Abramowitz and Stegun 4.3.65, 4.3.66). Coefficients of x^0, x^2, ...
constexpr double sinTerms[] = { 1.0,
                                -1.0 / 6.0,
                                1.0 / 120.0,
                                -1.0 / 5040.0,
                                1.0 / 362880.0,
                                -1.0 / 39916800.0,
                                1.0 / 6227020800.0,
                                -1.0 / 1307674368000.0 };
constexpr double cosTerms[] = { 1.0,
                                -1.0 / 2.0,
                                1.0 / 24.0,
                                -1.0 / 720.0,
                                1.0 / 40320.0,
                                -1.0 / 3628800.0,
                                1.0 / 479001600.0,
                                -1.0 / 87178291200.0,
                                1.0 / 20922789888000.0 };

template <std::size_t count>
inline double polynomial (const double (&terms)[count], double x2)
{
    double sum = terms[count - 1];
    for (std::size_t i = count - 1; i-- > 0;)
        sum = sum * x2 + terms[i];
    return sum;
}

/** 0.5 - 0.5 cos(2 pi p) for 0 <= p <= 1, as sin^2(pi p) folded into the first octant: a library
    cosine would be a third of the frame step, and this also keeps its precision near p = 0. */
inline double raisedCosine (double p)
{
    constexpr double pi = twoPi / 2.0;
    const double q = p <= 0.5 ? p : 1.0 - p; // exact (Sterbenz)
    const double x = pi * (q <= 0.25 ? q : 0.5 - q);
    const double s = q <= 0.25 ? x * polynomial (sinTerms, x * x) : polynomial (cosTerms, x * x);
    return s * s;
}
/** How far the heads' phase moves per frame at a shift, in windows. */
inline double phaseStep (double semitones, double window)
{
    return (1.0 - std::exp2 (semitones / 12.0)) / window;
}

/** The phase one frame on, wrapped to 0..1. */
inline double nextPhase (double phase, double step)
{
    phase += step;
    phase -= std::floor (phase);
    return phase >= 1.0 ? 0.0 : phase; // a tiny negative phase rounds up to 1 once its floor is taken away
}

/** Where a head reads: two neighbouring samples and the fraction between them. */
struct Tap
{
    std::size_t whole, next;
    double fraction;
};

/** The tap samplesBack behind the writer of a ring of length samples. */
inline Tap tapBehind (std::size_t writeIndex, double samplesBack, std::size_t length)
{
    double position = (double) writeIndex - samplesBack;
    if (position < 0.0)
        position += (double) length;
    // Not negative here, so truncation is the floor; lines stay far below the int range. A position
    // a hair below 0 rounds up to the length once it is added, which is the line's start.
    auto whole = (std::size_t) (int) position;
    const double fraction = position - (double) whole;
    if (whole == length)
        whole = 0;
    return { whole, whole + 1 == length ? 0 : whole + 1, fraction };
}

/** The head at a phase, in a line of length samples written at writeIndex. */
inline Tap tapAt (std::size_t writeIndex, double phase, double window, std::size_t length)
{
    return tapBehind (writeIndex, phase * window + 2.0, length);
}

/** A line's sample between a tap's two, the line's samples lying stride floats apart. */
inline double read (const float* line, std::size_t stride, const Tap& tap)
{
    const double a = line[tap.whole * stride], b = line[tap.next * stride];
    return a + (b - a) * tap.fraction;
}

/** The other head stands half a window away. */
inline double secondPhase (double phase)
{
    return phase < 0.5 ? phase + 0.5 : phase - 0.5;
}

} // namespace corvane::dsp::shifterheads
