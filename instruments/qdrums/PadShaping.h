#pragma once

#include <array>
#include <cstdint>

namespace corvane::drums
{
/** What each pad's voice shaping receives; times in ms, damping and transient 0..1. */
struct PadShape
{
    double attackMs = 0.0, decayMs = 2000.0, damping = 0.0, transient = 0.0, cutoffHz = 20000.0,
           resonance = 0.2;
};

/** A pad's chance of sounding, its velocity response and its humanise offset, decided per hit
    from a generator that restarts at every reset. Audio thread. */
class HitGate
{
public:
    struct Decision
    {
        bool sound = false;
        double velocity = 0.0;
        std::int32_t offset = 0; ///< samples
    };

    /** A rate that is not above 0 becomes 48000; the seed gets its lowest bit set. */
    void prepare (double rate, std::uint32_t seed);
    void reset() noexcept { state = seedValue; }
    void setChance (double value);
    void setHumanise (double ms);
    void setVelocityResponse (double value);
    /** Advances the generator two steps, sounding or not. */
    Decision decide (double velocity) noexcept;

private:
    double sampleRate = 48000.0;
    double chance = 1.0;
    double humaniseMs = 0.0;
    double velocityResponse = 1.0;
    std::uint32_t seedValue = 1, state = 1;
};

/** Reshapes a pad's source after each hit: attack fade-in, exponential decay, transient boost, a
    damping low-pass that closes from 18 kHz after each hit, and a resonant low-pass whose corner
    glides in steps of 16 samples. At its neutral settings it leaves the audio untouched. Audio
    thread, allocation-free. */
class PadShaper
{
public:
    /** Clamps each field and derives the coefficients. */
    void setShape (const PadShape& shape);
    void prepare (double rate);
    void reset();
    void trigger() noexcept;
    /** In place on one channel (right null) or two. */
    void process (float* left, float* right, int n);

    bool isActive() const { return active; }
    bool filterRunning() const { return filterOn; }
    const PadShape& currentShape() const { return shape; }

private:
    void computeFilter (double corner);
    bool shapesGain() const;

    PadShape shape;
    double sampleRate = 48000.0;
    double age = 1e9;
    double decayEnv = 1.0, decayCoef = 1.0;
    double transientEnv = 0.0, transientCoef = 0.0;
    double dampCutoff = 18000.0, dampTarget = 18000.0, dampGlide = 0.0;
    std::array<double, 2> dampState {};
    double cutoffTarget = 21600.0, smoothedCutoff = 21600.0, cutoffSmooth = 0.0;
    double k = 1.0, g = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    std::array<double, 4> filterState {};
    bool filterOn = false, dampOn = false, active = false;
};
} // namespace corvane::drums
