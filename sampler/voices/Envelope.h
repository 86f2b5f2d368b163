#pragma once

#include <cstdint>

namespace corvane::sampler
{
/** The six-stage amplitude envelope of a voice: delay, a linear attack from the current level,
    hold, exponential decay and release over a fixed 60 dB span, and sustain. A stage of zero
    length is skipped within the same sample. Audio thread after setSampleRate. */
class Envelope
{
public:
    enum Stage : int
    {
        idle = 0,
        delayStage,
        attackStage,
        holdStage,
        decayStage,
        sustainStage,
        releaseStage
    };

    /** A rate that is not above 0 becomes 44100 Hz. */
    void setSampleRate (double rate);
    void reset();
    /** Times in seconds; sustain is clamped to 0..1. */
    void setParameters (double delay, double attack, double hold, double decay, double sustain,
                        double release);
    void noteOn();
    void noteOff();
    /** Advances one sample and returns the level for it. */
    float next();

    bool finished() const { return stage == idle; }
    Stage currentStage() const { return stage; }
    double level() const { return value; }
    double sampleRate() const { return rate; }

private:
    void recompute();
    void enterStage (Stage next);
    std::int64_t samplesFor (double seconds) const;

    double rate = 44100.0;
    double delayTime = 0.0, attackTime = 0.0, holdTime = 0.0, decayTime = 0.0, releaseTime = 0.0;
    double sustainLevel = 1.0;
    Stage stage = idle;
    double value = 0.0;
    std::int64_t samplesLeft = 0;
    double attackStep = 1.0;
    double decayFactor = 0.0, releaseFactor = 0.0;
    // The time and rate each factor was last computed for; negative forces a recompute.
    double decayFor = -1.0, decayRate = -1.0, releaseFor = -1.0, releaseRate = -1.0;
};
} // namespace corvane::sampler
