#pragma once

#include <algorithm>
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

    /** Stage times in seconds and the sustain level. */
    struct Settings
    {
        double delay = 0.0, attack = 0.0, hold = 0.0, decay = 0.0;
        double sustain = 1.0;
        double release = 0.0;
    };

    /** A rate that is not above 0 becomes 44100 Hz. */
    void setSampleRate (double rate);
    void reset();
    /** Times in seconds; sustain is clamped to 0..1. */
    void setParameters (double delay, double attack, double hold, double decay, double sustain,
                        double release);
    /** Takes new settings while the voice sounds: an attack goes on from the current level at the
        new rate, a release keeps the fraction of it that was left; other stages keep their
        counters and take the new factors from the next sample. */
    void retime (const Settings& settings);
    void noteOn();
    void noteOff();
    /** Advances one sample and returns the level for it. */
    float next();
    /** What up to count calls of next() return, into out, stopping after the one that ends the
        envelope; how many it wrote. */
    int levels (float* out, int count);

    bool finished() const { return stage == idle; }
    Stage currentStage() const { return stage; }
    double level() const { return value; }
    double sampleRate() const { return rate; }

private:
    static constexpr double silentLevel = 1e-5;

    void recompute();
    void enterStage (Stage next);
    template <typename Step>
    int followStage (float* out, int most, Step step, bool stopsAtSilence);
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
// Inline: it runs once per voice and sample.
inline float Envelope::next()
{
    switch (stage)
    {
        case delayStage:
            if (--samplesLeft < 1)
                enterStage (attackStage);
            break;
        case attackStage:
            value += attackStep;
            if (--samplesLeft <= 0)
            {
                value = 1.0;
                enterStage (holdStage);
            }
            break;
        case holdStage:
            if (--samplesLeft <= 0)
                enterStage (decayStage);
            break;
        case decayStage:
            value = (value - sustainLevel) * decayFactor + sustainLevel;
            if (--samplesLeft < 1)
            {
                value = sustainLevel;
                enterStage (sustainLevel > silentLevel ? sustainStage : idle);
            }
            break;
        case sustainStage:
            value = sustainLevel;
            break;
        case releaseStage:
            value *= releaseFactor;
            if (--samplesLeft < 1 || value < silentLevel)
                enterStage (idle);
            break;
        case idle:
            break;
    }
    value = std::clamp (value, 0.0, 1.0);
    return (float) value;
}
} // namespace corvane::sampler
