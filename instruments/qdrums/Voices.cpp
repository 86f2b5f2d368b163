/*
 * Synthesises the drum sounds sample by sample and sets up the filters they share. prepare comes
 * first: it derives envelopes, sweep factors and fixed cutoffs from the sample rate and then
 * resets the voice. trigger restarts the envelopes, and render reads the pitch, filter and mix
 * settings once per block, so a change to them is heard from the next block. Decay times, the
 * kick's sweep time and the clap's spacing are read in prepare instead; only the hat can change
 * its decay without it, through setDecay.
 */
#include "instruments/qdrums/Voices.h"

#include <algorithm>
#include <cmath>

namespace corvane::drums
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double pi = 3.1415926535897932384626433832795;

double usableRate (double rate)
{
    // Testing for above 0 also sends NaN to the fallback.
    return rate > 0.0 ? rate : 48000.0;
}

/** Attack, then an exponential fall to silence over the decay; times in seconds. */
void setOneShot (sampler::Envelope& envelope, double rate, double attack, double decay)
{
    envelope.setSampleRate (rate);
    envelope.setParameters (0.0, attack, 0.0, decay, 0.0, 0.0);
}

// A single subtraction is enough only while the phase moves by less than a full turn per sample.
double wrapRadians (double phase)
{
    return phase >= twoPi ? phase - twoPi : phase;
}

/** 0.001 ^ (1 / samples), at least one sample: the factor that falls 60 dB over them. */
double sixtyDbFactor (double samples)
{
    // The minimum also prevents a division by zero. For 2160 samples, which is 45 ms at 48000 Hz,
    // the factor is about 0.9968.
    return std::pow (0.001, 1.0 / std::max (samples, 1.0));
}
} // namespace

void Svf::prepare (double rate)
{
    sampleRate = usableRate (rate);
    // Gives process usable coefficients before a voice sets its own. The rate must be stored
    // first, as set clamps against it.
    set (std::min (0.2 * sampleRate, 1000.0), 0.7);
    clear();
}

void Svf::set (double frequency, double q)
{
    const double f = std::clamp (frequency, 5.0, 0.2 * sampleRate);
    k = 1.0 / std::clamp (q, 0.05, 20.0);
    // The clamp keeps the angle at or below 0.2 pi, where g is about 0.73, well away from the
    // point at half the rate where the tangent grows without bound.
    g = std::tan (pi * f / sampleRate);
    a1 = 1.0 / (1.0 + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

void OnePole::prepare (double rate)
{
    // The coefficient is not recomputed here, so setCutoff has to follow each prepare.
    sampleRate = usableRate (rate);
    state = 0.0;
}

void OnePole::setCutoff (double frequency)
{
    const double f = std::clamp (frequency, 1.0, 0.45 * sampleRate);
    // The part of the remaining distance to the input that each sample covers: 2200 Hz at 48000 Hz
    // gives about 0.25.
    coefficient = 1.0 - std::exp (-twoPi * f / sampleRate);
}

void TunedSource::setTune (double semitones)
{
    // 12 semitones give a ratio of 2, and -12 give 0.5.
    tuning = std::pow (2.0, semitones / 12.0);
}

// Kick -------------------------------------------------------------------------------------------

void KickVoice::prepare (double rate)
{
    sampleRate = usableRate (rate);
    setOneShot (amplitude, sampleRate, 0.0004, decayMs / 1000.0);
    setOneShot (click, sampleRate, 0.0, 0.006);
    clickFilter.prepare (sampleRate);
    clickFilter.setCutoff (2200.0);
    sweepTimeMs = std::max (sweepTimeMs, 1.0);
    sweepCoef = sixtyDbFactor (sweepTimeMs * 0.001 * sampleRate);
    reset();
}

void KickVoice::reset()
{
    amplitude.reset();
    click.reset();
    clickFilter.clear();
    sweepValue = 0.0;
    phase = 0.0;
    velocity = 0.0;
}

void KickVoice::trigger (double v)
{
    velocity = std::clamp (v, 0.0, 1.0);
    amplitude.noteOn();
    click.noteOn();
    // The sweep starts again at full height and the phase at 0, so each hit begins at the same
    // point of the sine.
    sweepValue = 1.0;
    phase = 0.0;
}

void KickVoice::render (float* out, int n)
{
    if (!isActive())
    {
        std::fill (out, out + n, 0.0f);
        return;
    }
    // The extra frequency ratio at the start of the sweep. 28 semitones give about 4.04, so a 50
    // Hz kick starts near 252 Hz and falls to 50 Hz as sweepValue fades.
    const double a = std::pow (2.0, sweep / 12.0) - 1.0;
    const double d = std::clamp (drive, 0.0, 1.0);
    const double c = std::clamp (clickAmount, 0.0, 1.0);
    const double step = twoPi * frequency * tuning / sampleRate;
    for (int i = 0; i < n; ++i)
    {
        const double s = sweepValue;
        sweepValue *= sweepCoef;
        phase = wrapRadians (phase + step * (1.0 + a * s));
        const double body = amplitude.next() * std::sin (phase) * velocity;
        // Mixes the clean sine with a saturated copy. A drive of 0.2 gives 80 % clean and 20 % of
        // a tanh fed at 2.2 times the level.
        double y = d > 0.0 ? std::tanh ((1.0 + 6.0 * d) * body) * d + (1.0 - d) * body : body;
        if (c > 0.0)
        {
            const double k = click.next() * velocity;
            // Subtracting the low-passed click leaves its high part, so the click adds little to
            // the low end.
            y += (k - clickFilter.process (k)) * c * 0.7;
        }
        out[i] = (float) y;
    }
}

// Snare ------------------------------------------------------------------------------------------

namespace
{
// Reloading these seeds on each trigger gives every hit of a voice the same noise sequence.
constexpr std::uint32_t snareSeed = 2654435769u, clapSeed = 439041101u, tomSeed = 38177487u;
}

void SnareVoice::prepare (double rate)
{
    sampleRate = usableRate (rate);
    setOneShot (toneEnvelope, sampleRate, 0.0003, toneDecayMs / 1000.0);
    setOneShot (noiseEnvelope, sampleRate, 0.0002, noiseDecayMs / 1000.0);
    filter.prepare (sampleRate);
    highPass.prepare (sampleRate);
    highPass.setCutoff (180.0);
    reset();
}

void SnareVoice::reset()
{
    toneEnvelope.reset();
    noiseEnvelope.reset();
    filter.clear();
    noise.state = snareSeed;
    highPass.clear();
    phase1 = phase2 = 0.0;
    velocity = 0.0;
}

void SnareVoice::trigger (double v)
{
    velocity = std::clamp (v, 0.0, 1.0);
    toneEnvelope.noteOn();
    noiseEnvelope.noteOn();
    noise.state = snareSeed;
    phase1 = phase2 = 0.0;
}

void SnareVoice::render (float* out, int n)
{
    if (!isActive())
    {
        std::fill (out, out + n, 0.0f);
        return;
    }
    // The balance moves along a quarter circle, so the squares of the two gains add up to 1: 0.6
    // gives about 0.59 for the tone and 0.81 for the noise.
    const double theta = std::clamp (balance, 0.0, 1.0) * pi / 2.0;
    const double toneGain = std::cos (theta), noiseGain = std::sin (theta);
    filter.set (noiseBand, 0.7);
    const double w1 = twoPi * tone * tuning / sampleRate;
    const double w2 = 1.48 * w1;
    for (int i = 0; i < n; ++i)
    {
        phase1 = wrapRadians (phase1 + w1);
        phase2 = wrapRadians (phase2 + w2);
        const double body =
            (0.3 * std::sin (phase2) + 0.7 * std::sin (phase1)) * toneEnvelope.next() * velocity;
        const double b = filter.process (noise.sample()).band;
        // Removes what remains below about 180 Hz from the noise band, leaving the low range to
        // the sines.
        const double h = b - highPass.process (b);
        out[i] = (float) (noiseEnvelope.next() * h * velocity * noiseGain * 1.6 + body * toneGain);
    }
}

// Hat --------------------------------------------------------------------------------------------

void HatVoice::setDecay (double ms)
{
    // Kept so that a later prepare uses the same decay. The attack passed below has to match the
    // one in prepare, or the sound would change between the two.
    decayMs = ms;
    envelope.setParameters (0.0, 0.0001, 0.0, ms / 1000.0, 0.0, 0.0);
}

void HatVoice::prepare (double rate)
{
    sampleRate = usableRate (rate);
    setOneShot (envelope, sampleRate, 0.0001, decayMs / 1000.0);
    bandPass.prepare (sampleRate);
    highPass.prepare (sampleRate);
    reset();
}

void HatVoice::reset()
{
    envelope.reset();
    bandPass.clear();
    highPass.clear();
    phases.fill (0.0);
    velocity = 0.0;
}

void HatVoice::trigger (double v)
{
    velocity = std::clamp (v, 0.0, 1.0);
    // The oscillator phases are left running, so successive hits start at different points of the
    // waves.
    envelope.noteOn();
}

void HatVoice::render (float* out, int n)
{
    if (!isActive())
    {
        std::fill (out, out + n, 0.0f);
        return;
    }
    static constexpr std::array<double, 6> ratios { 1.0, 1.4471, 1.617, 1.9265, 2.5028, 2.6637 };
    const double r = std::clamp (pitchFactor * tuning, 0.25, 4.0);
    // The limits sit just under the 0.2 × rate clamp in Svf::set. With the default 7200 at 48000
    // Hz, the band-pass is held at 9120 instead of 10080, while the high-pass stays at 7200.
    bandPass.set (std::min (0.19 * sampleRate, 1.4 * filter), 0.9);
    highPass.set (std::min (0.18 * sampleRate, filter), 0.6);
    std::array<double, 6> increments {};
    for (std::size_t o = 0; o < 6; ++o)
        increments[o] = 263.0 * r * ratios[o] / sampleRate;
    for (int i = 0; i < n; ++i)
    {
        double sum = 0.0;
        for (std::size_t o = 0; o < 6; ++o)
        {
            phases[o] += increments[o];
            if (phases[o] >= 1.0)
                phases[o] -= 1.0;
            // Phases count turns from 0 to 1: the first half of each is +1, the second half -1.
            sum += phases[o] < 0.5 ? 1.0 : -1.0;
        }
        const double h = highPass.process (bandPass.process (sum / 6.0).band).high;
        out[i] = (float) (envelope.next() * h * velocity * 1.8);
    }
}

// Clap -------------------------------------------------------------------------------------------

void ClapVoice::prepare (double rate)
{
    sampleRate = usableRate (rate);
    setOneShot (burst, sampleRate, 0.0, 0.0035);
    setOneShot (tail, sampleRate, 0.0, tailMs / 1000.0);
    bandPass.prepare (sampleRate);
    // Limited to 1 to 40 ms and written back to the setting. The default 9 ms is about 432 samples
    // at 48000 Hz.
    spacingMs = std::clamp (spacingMs, 1.0, 40.0);
    spacingSamples = (std::uint32_t) (spacingMs * 0.001 * sampleRate);
    reset();
}

void ClapVoice::reset()
{
    burst.reset();
    tail.reset();
    bandPass.clear();
    noise.state = clapSeed;
    counter = 0;
    velocity = 0.0;
    burstAmplitude = 0.0;
    // 3 means that no burst is waiting. A lower value would make isActive report an idle voice as
    // playing.
    burstIndex = 3;
}

void ClapVoice::trigger (double v)
{
    counter = 0;
    // The first burst starts right here, so the index names the next one that render has to start.
    burstIndex = 1;
    velocity = burstAmplitude = std::clamp (v, 0.0, 1.0);
    burst.noteOn();
    tail.noteOn();
    noise.state = clapSeed;
}

void ClapVoice::render (float* out, int n)
{
    if (!isActive())
    {
        std::fill (out, out + n, 0.0f);
        return;
    }
    bandPass.set (filter, 1.6);
    for (int i = 0; i < n; ++i)
    {
        // With 432 samples of spacing, the second burst starts at sample 432 with 0.78 of the
        // velocity and the third at 864 with 0.56.
        if (burstIndex < 3 && counter >= (std::uint32_t) burstIndex * spacingSamples)
        {
            burstAmplitude = (1.0 - 0.22 * burstIndex) * velocity;
            burst.noteOn();
            ++burstIndex;
        }
        else if (burstIndex >= 3 && burst.finished() && tail.finished())
        {
            // The sound ended inside the block, and the caller still expects n samples, so the
            // rest is filled with zeros.
            std::fill (out + i, out + n, 0.0f);
            return;
        }
        const double u = noise.uniform();
        ++counter;
        // The tail and the bursts scale the same random number, so only one is drawn per sample.
        const double x = (2.0 * u - 1.0) * (tail.next() * velocity * 0.45 + burst.next() * burstAmplitude);
        out[i] = (float) (bandPass.process (x).band * 2.2);
    }
}

// Tom --------------------------------------------------------------------------------------------

void TomVoice::prepare (double rate)
{
    sampleRate = usableRate (rate);
    setOneShot (amplitude, sampleRate, 0.0004, decayMs / 1000.0);
    setOneShot (noiseEnvelope, sampleRate, 0.0, 0.028);
    bandPass.prepare (sampleRate);
    // The pitch fall is fixed at 26 ms, or 1248 samples at 48000 Hz.
    sweepCoef = sixtyDbFactor (0.026 * sampleRate);
    reset();
}

void TomVoice::reset()
{
    amplitude.reset();
    noiseEnvelope.reset();
    bandPass.clear();
    noise.state = tomSeed;
    sweepValue = 0.0;
    phase = 0.0;
    velocity = 0.0;
}

void TomVoice::trigger (double v)
{
    velocity = std::clamp (v, 0.0, 1.0);
    amplitude.noteOn();
    noiseEnvelope.noteOn();
    phase = 0.0;
    sweepValue = 1.0;
    noise.state = tomSeed;
}

void TomVoice::render (float* out, int n)
{
    if (!isActive())
    {
        std::fill (out, out + n, 0.0f);
        return;
    }
    // The default 7 semitones give about 0.5, so a 120 Hz tom starts near 180 Hz.
    const double a = std::pow (2.0, sweep / 12.0) - 1.0;
    const double g = std::clamp (noiseAmount, 0.0, 1.0);
    // The noise band follows the tuned pitch at six times its frequency, 720 Hz for a 120 Hz tom,
    // up to the limit set by the rate.
    bandPass.set (std::min (0.18 * sampleRate, 6.0 * frequency * tuning), 0.8);
    const double step = twoPi * frequency * tuning / sampleRate;
    for (int i = 0; i < n; ++i)
    {
        const double s = sweepValue;
        sweepValue *= sweepCoef;
        phase = wrapRadians (phase + step * (1.0 + a * s));
        const double body = amplitude.next() * std::sin (phase) * velocity;
        if (g > 0.0)
        {
            const double e = noiseEnvelope.next();
            out[i] = (float) (e * velocity * bandPass.process (noise.sample()).band * g * 0.6 + body);
        }
        else
        {
            out[i] = (float) body;
        }
    }
}
} // namespace corvane::drums
