#pragma once

#include "dsp/modulation/RaisedCosine.h"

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

using cosineseries::cosTerms;
using cosineseries::polynomial;
using cosineseries::sinTerms;

/** How far the heads' phase moves per frame at a shift, in windows. */
inline double phaseStep (double semitones, double window)
{
    return (1.0 - std::exp2 (semitones / 12.0)) / window;
}

/** The phase one frame on, wrapped to 0..1. */
inline double nextPhase (double phase, double step)
{
    phase += step;
    if (phase > 0.0 && phase < 1.0) // its floor is 0: the usual frame, without a floor on its chain
        return phase;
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
