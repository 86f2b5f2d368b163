/*
 * Keeps a phase in cycles, moves it by a fixed increment per sample, and turns it into a waveform
 * value on request. Rate, tempo and settings changes all recompute that increment, so stepping
 * needs no division. advance, step and run move the same phase and differ only in what they
 * return.
 */
#include "instruments/dorvik-keys/MotionLfo.h"

#include <algorithm>
#include <cmath>

namespace corvane::keys
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// Floor also brings negatives into range: -0.25 becomes 0.75.
double fraction (double x)
{
    return x - std::floor (x);
}
} // namespace

void MotionLfo::prepare (double sampleRate)
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    position = 0.0;
    randomValue = 0.0;
    updateIncrement();
}

void MotionLfo::reset()
{
    position = 0.0;
    // The generator is not reseeded, so each reset continues the random sequence.
    draw();
}

void MotionLfo::setSettings (const Settings& given)
{
    settings = given;
    settings.rateHz = std::max (settings.rateHz, 0.0);
    // Keeps the division in updateIncrement away from zero.
    settings.beatsPerCycle = std::max (settings.beatsPerCycle, 0.000001);
    settings.phaseOffset = fraction (settings.phaseOffset);
    updateIncrement();
}

void MotionLfo::setTempo (double bpm)
{
    tempo = bpm;
    updateIncrement();
}

void MotionLfo::updateIncrement()
{
    // Beats per minute over beats per cycle is cycles per minute: 120 with 4 beats gives 30, or
    // 0.5 Hz.
    const double hz = settings.tempoSync ? tempo / settings.beatsPerCycle / 60.0 : settings.rateHz;
    increment = hz / rate;
}

float MotionLfo::advance()
{
    step();
    return valueAt (phase());
}

void MotionLfo::step()
{
    const double before = fraction (position + settings.phaseOffset);
    position = fraction (position + increment);
    // A drop in the offset phase marks a new cycle: 0.99 plus 0.02 wraps to 0.01.
    if (before > fraction (position + settings.phaseOffset))
        draw();
}

void MotionLfo::run (double* phases, int n)
{
    // Sums of two phases below 1 wrap by one subtraction, exactly as the floor does, without its call.
    const bool small = increment >= 0.0 && increment < 1.0;
    const auto wrap = [small] (double x) { return small ? (x >= 1.0 ? x - 1.0 : x) : fraction (x); };
    double before = wrap (position + settings.phaseOffset);
    for (int k = 0; k < n; ++k)
    {
        position = wrap (position + increment);
        const double now = wrap (position + settings.phaseOffset);
        if (before > now)
            draw();
        phases[k] = before = now;
    }
}

double MotionLfo::phase() const
{
    return fraction (position + settings.phaseOffset);
}

float MotionLfo::valueAt (double q) const
{
    switch (settings.shape)
    {
        case sine:
            return (float) std::sin (twoPi * q);
        case triangle:
            // Starts at -1, crosses 0 at a quarter, peaks at 1 halfway and falls back.
            return (float) (q < 0.5 ? 4.0 * q - 1.0 : 3.0 - 4.0 * q);
        case risingSaw:
            return (float) (2.0 * q - 1.0);
        case fallingSaw:
            return (float) (1.0 - 2.0 * q);
        case square:
            return q < 0.5 ? 1.0f : -1.0f;
        case randomHold:
            return (float) randomValue;
        default:
            return 0.0f;
    }
}

void MotionLfo::draw()
{
    // A plain linear congruential step: cheap, and the same sequence on every machine.
    randomState = randomState * 1664525u + 1013904223u;
    // The upper 24 bits, 0 to 16777215, scale to -1 up to just below 1.
    randomValue = (double) (randomState >> 8) * (1.0 / 8388608.0) - 1.0;
}
} // namespace corvane::keys
