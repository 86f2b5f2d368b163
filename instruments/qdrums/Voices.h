#pragma once

#include "sampler/voices/Envelope.h"

#include <array>
#include <cstdint>

namespace corvane::drums
{
/** The white noise of the voices and the hit gates: a 32-bit linear congruential generator. */
struct Noise
{
    std::uint32_t state = 0;

    /** The next uniform number in [0, 1). */
    double uniform() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) * (1.0 / 16777216.0);
    }
    /** The next sample in [-1, 1). */
    double sample() noexcept { return 2.0 * uniform() - 1.0; }
};

/** A state-variable filter in trapezoidal form with low-, band- and high-pass outputs. */
class Svf
{
public:
    struct Outputs
    {
        double low, band, high;
    };

    void prepare (double sampleRate);
    /** The frequency clamped to 5 Hz .. 0.2 × rate and Q to 0.05..20; the states stay. */
    void set (double frequency, double q);
    Outputs process (double x) noexcept
    {
        const double t = x - s2;
        const double band = a1 * s1 + a2 * t;
        const double low = s2 + a2 * s1 + a3 * t;
        s1 = 2.0 * band - s1;
        s2 = 2.0 * low - s2;
        return { low, band, x - k * band - low };
    }
    void clear() noexcept { s1 = s2 = 0.0; }

private:
    double sampleRate = 48000.0, g = 0.0, k = 1.0, a1 = 0.0, a2 = 0.0, a3 = 0.0, s1 = 0.0, s2 = 0.0;
};

/** A one-pole low-pass; x minus its output is the matching high-pass. */
class OnePole
{
public:
    void prepare (double sampleRate);
    void setCutoff (double frequency);
    double process (double x) noexcept
    {
        state += (x - state) * coefficient;
        return state;
    }
    void clear() noexcept { state = 0.0; }

private:
    double sampleRate = 48000.0, coefficient = 0.0, state = 0.0;
};

/** A synthesised one-shot drum voice: a hit restarts it and it plays to the end of its envelopes.
    Audio thread, except prepare. */
class DrumSource
{
public:
    virtual ~DrumSource() = default;
    /** A rate that is not above 0 becomes 48000; clears the state as reset does. */
    virtual void prepare (double sampleRate) = 0;
    virtual void reset() = 0;
    /** The velocity is clamped to 0..1. */
    virtual void trigger (double velocity) = 0;
    /** The tuning ratio 2^(semitones / 12); this version ignores it. */
    virtual void setTune (double semitones) { (void) semitones; }
    virtual bool isActive() const = 0;
    /** Writes n samples; n zeros while inactive. */
    virtual void render (float* out, int n) = 0;
};

/** What the tunable voices share: the rate and the tuning ratio. */
class TunedSource : public DrumSource
{
public:
    void setTune (double semitones) override;

protected:
    double sampleRate = 48000.0;
    double tuning = 1.0;
};

/** A sine whose pitch falls from 28 semitones above its frequency, softly driven, with a click. */
class KickVoice final : public TunedSource
{
public:
    void prepare (double rate) override;
    void reset() override;
    void trigger (double velocity) override;
    bool isActive() const override { return !amplitude.finished() || !click.finished(); }
    void render (float* out, int n) override;

    double frequency = 50.0, sweep = 28.0, sweepTimeMs = 45.0, clickAmount = 0.35, drive = 0.2,
           decayMs = 320.0;

private:
    sampler::Envelope amplitude, click;
    OnePole clickFilter;
    double sweepValue = 0.0, sweepCoef = 0.0, phase = 0.0, velocity = 0.0;
};

/** Two detuned sines and band-passed noise. */
class SnareVoice final : public TunedSource
{
public:
    void prepare (double rate) override;
    void reset() override;
    void trigger (double velocity) override;
    bool isActive() const override { return !toneEnvelope.finished() || !noiseEnvelope.finished(); }
    void render (float* out, int n) override;

    double tone = 185.0, balance = 0.6, noiseBand = 2400.0, toneDecayMs = 110.0, noiseDecayMs = 180.0;

private:
    sampler::Envelope toneEnvelope, noiseEnvelope;
    Svf filter;
    OnePole highPass;
    Noise noise;
    double phase1 = 0.0, phase2 = 0.0, velocity = 0.0;
};

/** Six free-running square waves, band-passed then high-passed. */
class HatVoice final : public TunedSource
{
public:
    explicit HatVoice (double decay = 55.0)
        : decayMs (decay)
    {
    }
    void setDecay (double ms);
    void prepare (double rate) override;
    void reset() override;
    void trigger (double velocity) override;
    bool isActive() const override { return !envelope.finished(); }
    void render (float* out, int n) override;

    double pitchFactor = 1.0, filter = 7200.0;

private:
    double decayMs;
    sampler::Envelope envelope;
    Svf bandPass, highPass;
    std::array<double, 6> phases {};
    double velocity = 0.0;
};

/** Three noise bursts 9 ms apart over a noise tail, through one band-pass; ignores the tune. */
class ClapVoice final : public DrumSource
{
public:
    void prepare (double rate) override;
    void reset() override;
    void trigger (double velocity) override;
    bool isActive() const override { return !tail.finished() || !burst.finished() || burstIndex < 3; }
    void render (float* out, int n) override;

    double filter = 1050.0, spacingMs = 9.0, tailMs = 240.0;

private:
    double sampleRate = 48000.0;
    sampler::Envelope burst, tail;
    Svf bandPass;
    Noise noise;
    std::uint32_t counter = 0, spacingSamples = 0;
    int burstIndex = 3;
    double velocity = 0.0, burstAmplitude = 0.0;
};

/** A sine with a short falling pitch start and a breath of band-passed noise. */
class TomVoice final : public TunedSource
{
public:
    explicit TomVoice (double hz = 120.0)
        : frequency (hz)
    {
    }
    void prepare (double rate) override;
    void reset() override;
    void trigger (double velocity) override;
    bool isActive() const override { return !amplitude.finished() || !noiseEnvelope.finished(); }
    void render (float* out, int n) override;

    double frequency, sweep = 7.0, noiseAmount = 0.25, decayMs = 280.0;

private:
    sampler::Envelope amplitude, noiseEnvelope;
    Svf bandPass;
    Noise noise;
    double sweepValue = 0.0, sweepCoef = 0.0, phase = 0.0, velocity = 0.0;
};
} // namespace corvane::drums
