/*
 * Mixes sine-based voices into one mono sample per nextSample call. prepare turns the envelope and
 * glide times into per-sample steps; note events then only claim a voice or close its gate.
 * nextSample moves the envelopes and frees a voice once its release has run out. Bend is held per
 * channel, so it shifts all of a channel's voices together.
 */
#include "instruments/qbass/FallbackSynth.h"

#include <algorithm>
#include <cmath>

namespace corvane::qbass
{
namespace
{
constexpr double twoPi = 6.283185307179586;
}

void FallbackSynth::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    bendGlide = (float) (1.0 - std::exp (-1.0 / (0.005 * rate)));
    // Linear ramp: at 48000 Hz a full attack takes 192 samples and a release from full level 4320.
    attackStep = (float) (1.0 / (0.004 * rate));
    releaseStep = (float) (1.0 / (0.09 * rate));
    decayFactor = (float) std::exp (-1.0 / (0.25 * rate));
    reset();
}

void FallbackSynth::reset()
{
    for (auto& v : voices)
        v = {};
    currentBend.fill (0.0f);
    targetBend.fill (0.0f);
}

bool FallbackSynth::anyActive() const
{
    return std::any_of (voices.begin(), voices.end(), [] (const Voice& v) { return v.active; });
}

void FallbackSynth::noteOn (int note, int channel, int velocity)
{
    if (note < 0 || note >= 128 || channel < 1 || channel > 16 || velocity <= 0)
        return;
    auto chosen =
        std::find_if (voices.begin(), voices.end(),
                      [&] (const Voice& v) { return !v.active || (v.note == note && v.channel == channel); });
    // With no match, the voice with the lowest stamp, the oldest note, is cut off without a
    // release.
    if (chosen == voices.end())
        chosen = std::min_element (voices.begin(), voices.end(),
                                   [] (const Voice& a, const Voice& b) { return a.stamp < b.stamp; });
    *chosen = {};
    chosen->active = chosen->gate = true;
    chosen->note = note;
    chosen->channel = channel;
    chosen->velocityGain = (float) std::clamp (velocity, 1, 127) / 127.0f;
    chosen->stamp = ++stampCounter;
}

void FallbackSynth::noteOff (int note, int channel)
{
    for (auto& v : voices)
        if (v.active && v.note == note && v.channel == channel)
            v.gate = false;
}

void FallbackSynth::allNotesOff()
{
    for (auto& v : voices)
        v.gate = false;
}

void FallbackSynth::setBend (int channel, int value)
{
    if (channel < 1 || channel > 16)
        return;
    const int v = std::clamp (value, 0, 16383) - 8192;
    // The halves differ by one step, so each has its own divisor: 0 gives -2 semitones, 8192 gives
    // 0 and 16383 gives exactly +2.
    targetBend[(std::size_t) (channel - 1)] = v < 0 ? 2.0f * (float) v / 8192.0f : 2.0f * (float) v / 8191.0f;
}

float FallbackSynth::nextSample()
{
    for (std::size_t c = 0; c < currentBend.size(); ++c)
        currentBend[c] += (targetBend[c] - currentBend[c]) * bendGlide;
    double sum = 0.0;
    for (auto& v : voices)
    {
        if (!v.active)
            continue;
        if (v.gate)
        {
            v.level = std::min (v.level + attackStep, 1.0f);
            // Decay waits for the attack to finish, then falls to a sustain floor of 0.7.
            if (v.level >= 1.0f)
                v.decay = std::max (v.decay * decayFactor, 0.7f);
        }
        else
        {
            v.level -= releaseStep;
            if (v.level <= 0.0f)
            {
                v = {};
                continue;
            }
        }
        const double w =
            twoPi * 440.0 * std::pow (2.0, (v.note - 69 + currentBend[(std::size_t) (v.channel - 1)]) / 12.0);
        const double p = v.phase;
        // The partial weights add up to 1.5, so the factor 2/3 keeps their sum within -1 to 1.
        sum += (std::sin (p) + 0.35 * std::sin (2.0 * p) + 0.15 * std::sin (3.0 * p)) * (2.0 / 3.0) *
               v.velocityGain * v.level * v.decay * 0.3;
        v.phase += w / rate;
        // Wrapping by a whole turn is seamless for the partials too, as they use integer multiples
        // of the phase.
        if (v.phase >= twoPi)
            v.phase -= twoPi;
    }
    return (float) sum;
}
} // namespace corvane::qbass
