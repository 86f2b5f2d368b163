/*
 * Runs the envelope as a stage machine driven by a count of samples left and a current level.
 * noteOn and noteOff enter a stage through enterStage, which passes straight through stages of
 * zero length; next() then advances one sample, and levels() does the same for a block with
 * tighter loops. Both must yield identical floats, so a change to the arithmetic of one has to be
 * made in the other. The decay and release factors depend on time and rate, and recompute
 * refreshes them after either changes.
 */
#include "sampler/voices/Envelope.h"

#include <algorithm>
#include <cmath>

namespace corvane::sampler
{
namespace
{
// The factor f for which f^samples = 0.001, a fall of 60 dB. For 480 samples it is about 0.9857.
// Zero samples give 0, which drops the level at once.
double factorFor (std::int64_t samples)
{
    return samples > 0 ? std::pow (0.001, 1.0 / (double) samples) : 0.0;
}
} // namespace

std::int64_t Envelope::samplesFor (double seconds) const
{
    // Past 2^62 samples (190,000 years at the highest rate) a stage is as good as endless, and a
    // larger count would not fit.
    constexpr double longest = 4611686018427387904.0;
    // Zero, negative and NaN times fail the comparison and give 0 samples. So does a positive time
    // under half a sample: 0.00001 s at 48000 Hz is 0.48 and rounds to 0.
    return seconds > 0.0 ? (std::int64_t) std::llround (std::min (seconds * rate, longest)) : 0;
}

void Envelope::setSampleRate (double newRate)
{
    // NaN also fails the comparison and ends up at 44100.
    rate = newRate > 0.0 ? newRate : 44100.0;
    recompute();
    reset();
}

void Envelope::reset()
{
    stage = idle;
    value = 0.0;
    samplesLeft = 0;
}

void Envelope::setParameters (double delay, double attack, double hold, double decay, double sustain,
                              double release)
{
    delayTime = delay;
    attackTime = attack;
    holdTime = hold;
    decayTime = decay;
    // std::clamp would hand a NaN through, and it would then spread into the level, so it is
    // caught first.
    sustainLevel = std::isnan (sustain) ? 1.0 : std::clamp (sustain, 0.0, 1.0);
    releaseTime = release;
    recompute();
    if (stage == attackStage)
    {
        // Only the slope changes here; samplesLeft stays, and next() sets the level to 1 when that
        // count runs out. retime recounts it instead.
        const auto n = samplesFor (attackTime);
        attackStep = n > 0 ? 1.0 / (double) n : 1.0;
    }
}

void Envelope::retime (const Settings& settings)
{
    // Both must be read before the new times are stored, since the fraction of the release still
    // left is measured against the old length.
    const auto oldRelease = samplesFor (releaseTime);
    const auto oldLeft = samplesLeft;
    delayTime = settings.delay;
    attackTime = settings.attack;
    holdTime = settings.hold;
    decayTime = settings.decay;
    sustainLevel = std::isnan (settings.sustain) ? 1.0 : std::clamp (settings.sustain, 0.0, 1.0);
    releaseTime = settings.release;
    recompute();
    if (stage == attackStage)
    {
        const auto n = samplesFor (attackTime);
        attackStep = n > 0 ? 1.0 / (double) n : 1.0;
        // Counts the rest of the climb from the current level: at 0.5 with a new attack of 960
        // samples, 480 remain. A zero attack leaves 0, and the next sample is full level.
        samplesLeft = n > 0 ? (std::int64_t) std::ceil ((1.0 - value) * (double) n - 1e-9) : 0;
    }
    else if (stage == releaseStage)
    {
        const auto newRelease = samplesFor (releaseTime);
        // With 36000 of 48000 samples left and a new length of 24000, 18000 remain. The product is
        // taken in double because two long counts would overflow 64 bits.
        samplesLeft =
            oldRelease < 1
                ? 0
                : (std::int64_t) std::llround ((double) newRelease * (double) oldLeft / (double) oldRelease);
    }
}

void Envelope::recompute()
{
    if (decayFor != decayTime || decayRate != rate)
    {
        decayFactor = factorFor (samplesFor (decayTime));
        decayFor = decayTime;
        decayRate = rate;
    }
    if (releaseFor != releaseTime || releaseRate != rate)
    {
        releaseFactor = factorFor (samplesFor (releaseTime));
        releaseFor = releaseTime;
        releaseRate = rate;
    }
}

void Envelope::noteOn()
{
    // The level is not cleared, so a note retriggered while sounding rises from where it is.
    enterStage (delayStage);
}

void Envelope::noteOff()
{
    // A second noteOff must not restart the release count, and an ended envelope must not come
    // back to life.
    if (stage == idle || stage == releaseStage)
        return;
    enterStage (releaseStage);
}

int Envelope::levels (float* out, int count)
{
    int k = 0;
    bool shortForm = true;
    while (k < count)
    {
        if (stage == sustainStage)
        {
            // Sustain has no count and does not end by itself, so one value serves the rest of the
            // block.
            std::fill (out + k, out + count, next());
            return count;
        }
        // Short of a stage's last sample the level follows one recurrence, which the loop can run
        // without the switch; and where every value stays within 0..1 the clamp changes nothing.
        int done = 0;
        if (shortForm && samplesLeft > 1)
        {
            // Stops one short of the stage's end, because next() makes the change of stage on the
            // last sample. The minimum is taken in 64 bits, as samplesLeft can exceed an int.
            const int most = (int) std::min<std::int64_t> (count - k, samplesLeft - 1);
            switch (stage)
            {
                case delayStage:
                case holdStage:
                    value = std::clamp (value, 0.0, 1.0);
                    std::fill (out + k, out + k + most, (float) value);
                    samplesLeft -= most;
                    done = most;
                    break;
                case attackStage:
                    done = followStage (
                        out + k, most, [step = attackStep] (double v) { return v + step; }, false);
                    break;
                case decayStage:
                    done = followStage (
                        out + k, most,
                        [s = sustainLevel, f = decayFactor] (double v) { return (v - s) * f + s; }, false);
                    break;
                case releaseStage:
                    done = followStage (
                        out + k, most, [f = releaseFactor] (double v) { return v * f; }, true);
                    break;
                default:
                    break;
            }
            // A value outside 0..1 sends the rest of the block through next(), which clamps it.
            shortForm = done > 0 || stage == releaseStage;
        }
        if (done > 0)
        {
            k += done;
            continue;
        }
        // A stage's last sample, a release falling below silence, or an envelope that has ended.
        out[k++] = next();
        // An envelope that was already idle also gets here: it writes a single 0 and returns 1.
        if (stage == idle)
            return k;
    }
    return k;
}

template <typename Step>
int Envelope::followStage (float* out, int most, Step step, bool stopsAtSilence)
{
    // Works on a copy, so a run that has to be thrown away leaves the level and the count
    // untouched.
    double v = value;
    bool inRange = true;
    int i = 0;
    for (; i < most; ++i)
    {
        const double following = step (v);
        // Left before storing, so that next() repeats this step from the last kept level and ends
        // the envelope itself.
        if (stopsAtSilence && following < silentLevel)
            break;
        inRange = inRange & (following >= 0.0) & (following <= 1.0);
        v = following;
        out[i] = (float) v;
    }
    // What was already written to out is overwritten by the caller through next().
    if (!inRange)
        return 0;
    value = v;
    samplesLeft -= i;
    return i;
}

void Envelope::enterStage (Stage next)
{
    stage = next;
    switch (next)
    {
        case delayStage:
            samplesLeft = samplesFor (delayTime);
            if (samplesLeft == 0)
                enterStage (attackStage);
            return;
        case attackStage:
        {
            const auto n = samplesFor (attackTime);
            attackStep = n > 0 ? 1.0 / (double) n : 1.0;
            // (1 - level) / step, computed as a product so a whole count does not round up by one.
            samplesLeft = n > 0 ? (std::int64_t) std::ceil ((1.0 - value) * (double) n - 1e-9) : 0;
            if (samplesLeft <= 0)
            {
                value = 1.0;
                enterStage (holdStage);
            }
            return;
        }
        case holdStage:
            value = 1.0;
            samplesLeft = samplesFor (holdTime);
            if (samplesLeft == 0)
                enterStage (decayStage);
            return;
        case decayStage:
            samplesLeft = samplesFor (decayTime);
            if (samplesLeft == 0)
            {
                value = sustainLevel;
                // A sustain at or below the silent level ends the envelope, so a voice does not
                // stay in use without sounding.
                enterStage (sustainLevel > silentLevel ? sustainStage : idle);
            }
            return;
        case sustainStage:
            samplesLeft = 0;
            return;
        case releaseStage:
            samplesLeft = samplesFor (releaseTime);
            if (samplesLeft == 0)
                enterStage (idle);
            return;
        case idle:
            value = 0.0;
            samplesLeft = 0;
            return;
    }
}

} // namespace corvane::sampler
