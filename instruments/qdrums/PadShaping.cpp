/*
 * Decides whether and how hard a pad hit sounds, and shapes the pad's samples in place. HitGate
 * draws two pseudo-random numbers per decision, one for the chance and one for the timing offset.
 * PadShaper turns a shape into coefficients in setShape, restarts its envelopes in trigger, and in
 * process applies gain, then damping, then the low-pass filter. The coefficients depend on the
 * sample rate, so prepare sets the rate first and then applies the stored shape again.
 */
#include "instruments/qdrums/PadShaping.h"

#include <algorithm>
#include <cmath>

namespace corvane::drums
{
namespace
{
constexpr double pi = 3.1415926535897932384626433832795;
constexpr double restingAge = 1e9;
constexpr bool noDecay (double ms)
{
    return ms >= 1999.5;
}
constexpr bool noFilter (double hz)
{
    return hz >= 19999.5;
}
} // namespace

void HitGate::prepare (double rate, std::uint32_t seed)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    // Setting the lowest bit keeps the state from starting at 0; seeds 6 and 7 therefore give the
    // same sequence.
    seedValue = state = seed | 1u;
}

void HitGate::setChance (double value)
{
    chance = std::clamp (value, 0.0, 1.0);
}

void HitGate::setHumanise (double ms)
{
    // The comparison also turns a NaN into 0.
    humaniseMs = ms > 0.0 ? ms : 0.0;
}

void HitGate::setVelocityResponse (double value)
{
    velocityResponse = std::clamp (value, 0.0, 1.0);
}

HitGate::Decision HitGate::decide (double velocity) noexcept
{
    // Both numbers are drawn before any early return, so every decision advances the generator
    // equally and a change of chance does not shift the numbers of later hits.
    const std::uint32_t first = state * 1664525u + 1013904223u;
    // Two steps of the generator at once.
    const std::uint32_t next = state * 389569705u + 1196435762u;
    state = next;
    // The upper 24 bits give a value from 0 up to, but not including, 1.
    const double u1 = (double) (first >> 8) * (1.0 / 16777216.0);
    const double u2 = (double) (next >> 8) * (1.0 / 16777216.0);

    Decision decision;
    if (chance >= 1.0)
        decision.sound = true;
    else if (chance <= 0.0)
        return decision;
    else
        decision.sound = chance > u1;
    if (!decision.sound)
        return decision;
    // The response blends between full velocity and the played one: 0.25 with a velocity of 0.4
    // gives 0.1 + 0.75 = 0.85.
    decision.velocity = velocityResponse * std::clamp (velocity, 0.0, 1.0) + (1.0 - velocityResponse);
    // The offset may be negative. With 10 ms at 48000 Hz it lies within 480 samples either way; a
    // u2 of 0.75 gives +240.
    if (humaniseMs > 0.0)
        decision.offset = (std::int32_t) std::round ((2.0 * u2 - 1.0) * humaniseMs * 0.001 * sampleRate);
    return decision;
}

bool PadShaper::shapesGain() const
{
    return shape.attackMs > 0.0 || !noDecay (shape.decayMs) || shape.transient > 0.0;
}

void PadShaper::setShape (const PadShape& given)
{
    // A NaN becomes the value that leaves its stage neutral: the lower limit here, but the upper
    // one for decay and cutoff.
    const auto clampOr = [] (double v, double lo, double hi)
    { return std::isnan (v) ? lo : std::clamp (v, lo, hi); };
    shape.attackMs = clampOr (given.attackMs, 0.0, 100.0);
    shape.decayMs = std::isnan (given.decayMs) ? 2000.0 : std::clamp (given.decayMs, 20.0, 2000.0);
    shape.damping = clampOr (given.damping, 0.0, 1.0);
    shape.transient = clampOr (given.transient, 0.0, 1.0);
    shape.cutoffHz = std::isnan (given.cutoffHz) ? 20000.0 : std::clamp (given.cutoffHz, 20.0, 20000.0);
    shape.resonance = clampOr (given.resonance, 0.0, 1.0);

    // The exponent is ln 1000, so the envelope falls to a thousandth (-60 dB) over the decay time:
    // 4800 samples for 100 ms at 48000 Hz.
    decayCoef = std::exp (-6.907755 / (shape.decayMs * 0.001 * sampleRate));
    transientCoef = std::exp (-1.0 / (sampleRate * 0.006));
    dampGlide = std::exp (-1.0 / (sampleRate * 0.09));
    // Falls geometrically from 18000 Hz at damping 0 to 150 Hz at 1; 0.5 gives about 1643 Hz.
    dampTarget = 18000.0 * std::pow (1.0 / 120.0, shape.damping);
    // k is the reciprocal of the filter's Q, which runs from 0.6 to 10; a resonance of 0.5 gives
    // 2.95.
    k = 1.0 / (0.6 + 9.4 * shape.resonance * shape.resonance);
    cutoffTarget = noFilter (shape.cutoffHz) ? 0.45 * sampleRate : shape.cutoffHz;
    // Opening the cutoff does not switch a running filter off here, which would click; process
    // does so once the corner has glided up.
    filterOn = filterOn || !noFilter (shape.cutoffHz);
    dampOn = shape.damping > 0.0;
    active = shapesGain() || filterOn || dampOn;
}

void PadShaper::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    smoothedCutoff = 0.45 * sampleRate;
    // One step covers 16 samples, matching the update interval in process, for a time constant of
    // 10 ms.
    cutoffSmooth = 1.0 - std::exp (-16.0 / (sampleRate * 0.01));
    setShape (shape);
    reset();
}

void PadShaper::reset()
{
    transientEnv = 0.0;
    age = restingAge;
    decayEnv = 1.0;
    dampCutoff = 18000.0;
    dampState.fill (0.0);
    filterState.fill (0.0);
    // Takes the cutoff at once, without a glide, and computes the coefficients for it below.
    smoothedCutoff = noFilter (shape.cutoffHz) ? 0.45 * sampleRate : shape.cutoffHz;
    filterOn = !noFilter (shape.cutoffHz);
    active = shapesGain() || filterOn || dampOn;
    computeFilter (smoothedCutoff);
}

// The damping and filter states are left alone, so the tail of the previous hit runs on into the
// new one.
void PadShaper::trigger() noexcept
{
    age = 0.0;
    decayEnv = 1.0;
    transientEnv = 1.0;
    dampCutoff = 18000.0;
}

void PadShaper::computeFilter (double corner)
{
    // The upper limit keeps the tangent clear of its pole at half the sample rate.
    g = std::tan (pi * std::clamp (corner, 20.0, 0.45 * sampleRate) / sampleRate);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void PadShaper::process (float* left, float* right, int n)
{
    if (!active)
    {
        age = std::min (restingAge, age + n);
        return;
    }
    const bool gain = shapesGain();
    const bool decays = !noDecay (shape.decayMs);
    const double attackSamples = shape.attackMs * 0.001 * sampleRate;
    double dampAlpha = 1.0 - std::exp (-2.0 * pi * dampCutoff / sampleRate);
    // The damping corner moves once per 16 samples, so the per-sample factor is raised to that
    // power.
    const double dampGlide16 = std::pow (dampGlide, 16.0);
    float* channels[2] = { left, right };
    const int channelCount = right != nullptr ? 2 : 1;

    for (int i = 0; i < n; ++i)
    {
        if ((i & 15) == 0)
        {
            if (filterOn)
            {
                smoothedCutoff += (cutoffTarget - smoothedCutoff) * cutoffSmooth;
                computeFilter (smoothedCutoff);
                // The glide only approaches its target, so 97 % of it counts as open: about 20952
                // Hz at 48000 Hz. Clearing the state lets a later filter start from zero.
                if (noFilter (shape.cutoffHz) && smoothedCutoff > 0.45 * sampleRate * 0.97)
                {
                    filterOn = false;
                    filterState.fill (0.0);
                    active = gain || dampOn;
                }
            }
            if (dampOn)
            {
                dampCutoff = (dampCutoff - dampTarget) * dampGlide16 + dampTarget;
                dampAlpha = 1.0 - std::exp (-2.0 * pi * dampCutoff / sampleRate);
            }
        }
        // The gain is worked out once per frame and shared by both channels, so the envelopes
        // advance at the same speed in mono and stereo.
        double G = 1.0;
        if (gain)
        {
            if (attackSamples > 0.0 && age < attackSamples)
                G = age / attackSamples;
            if (decays)
            {
                G *= decayEnv;
                decayEnv *= decayCoef;
                // Cut to zero before the value shrinks into slow denormal numbers.
                if (decayEnv < 1e-9)
                    decayEnv = 0.0;
            }
            if (shape.transient > 0.0)
            {
                // At full transient the first sample after a trigger is tripled, as 1 + 2 * 1 * 1.
                G *= 1.0 + 2.0 * shape.transient * transientEnv;
                transientEnv *= transientCoef;
                if (transientEnv < 1e-9)
                    transientEnv = 0.0;
            }
        }
        age = std::min (restingAge, age + 1.0);
        for (int c = 0; c < channelCount; ++c)
        {
            double x = channels[c][i] * G;
            if (dampOn)
            {
                auto& s = dampState[(std::size_t) c];
                s += dampAlpha * (x - s);
                x = s;
            }
            if (filterOn)
            {
                // Each channel owns two neighbouring integrator states, 0 and 1 for left, 2 and 3
                // for right. Both outputs must be computed from the old states before these are
                // updated.
                auto& s1 = filterState[(std::size_t) (2 * c)];
                auto& s2 = filterState[(std::size_t) (2 * c + 1)];
                const double t = x - s2;
                const double bp = a1 * s1 + a2 * t;
                const double lp = s2 + a2 * s1 + a3 * t;
                s1 = 2.0 * bp - s1;
                s2 = 2.0 * lp - s2;
                x = lp;
            }
            channels[c][i] = (float) x;
        }
    }
}
} // namespace corvane::drums
