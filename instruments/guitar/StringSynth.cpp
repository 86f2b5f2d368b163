/*
 * Plays plucked strings as bursts of noise circulating in delay lines, one line per voice. noteOn
 * picks a voice and fills one period of its line with filtered noise; renderSample then reads,
 * damps and writes back one sample per sounding voice and returns the clamped sum. The release
 * methods only clear a flag, and renderSample does the fading and frees the voice. prepare has to
 * run first, since it sizes the lines that the rest indexes.
 */
#include "instruments/guitar/StringSynth.h"

#include <algorithm>
#include <cmath>

namespace corvane::guitar
{
void StringSynth::prepare (double rate)
{
    sampleRate = rate > 0.0 && std::isfinite (rate) ? rate : 48000.0;
    // A 5 ms time constant for the bend glide: at 48000 Hz each sample closes about 0.42 % of the
    // remaining distance.
    bendCoefficient = 1.0 - std::exp (-1.0 / (sampleRate * 0.005));
    // The lines share one length, which lineLength relies on when it asks only the first voice:
    // 48000 / 30 + 8 = 1608 samples.
    for (auto& voice : voices)
        voice.line.assign ((std::size_t) ((int) (sampleRate / 30.0) + 8), 0.0f);
    allOff();
}

int StringSynth::activeVoices() const
{
    return (int) std::count_if (voices.begin(), voices.end(), [] (const Voice& v) { return v.active; });
}

bool StringSynth::isPlaying (int note, int channel) const
{
    return std::any_of (voices.begin(), voices.end(),
                        [=] (const Voice& v) { return v.active && v.note == note && v.channel == channel; });
}

void StringSynth::noteOn (int note, int channel, int velocity, double brightness, double mute)
{
    if (note < 0 || note > 127 || channel < 1 || channel > 16 || velocity < 1 || voices[0].line.empty())
        return;
    Voice* chosen = nullptr;
    for (auto& voice : voices)
        if (!voice.active || (voice.note == note && voice.channel == channel))
        {
            chosen = &voice;
            break;
        }
    // With all voices busy the lowest serial, the one plucked longest ago, is taken over.
    if (chosen == nullptr)
        chosen = &*std::min_element (voices.begin(), voices.end(),
                                     [] (const Voice& a, const Voice& b) { return a.serial < b.serial; });
    auto& voice = *chosen;
    voice.active = true;
    voice.held = true;
    voice.note = note;
    voice.channel = channel;
    voice.gain = (float) std::clamp (velocity, 1, 127) / 127.0f;
    voice.serial = ++serialCounter;
    voice.phase = 0;
    voice.state = 0.0f;
    voice.age = 0;
    voice.envelope = 1.0f;
    voice.damping = (float) std::clamp (0.4 + brightness * 0.58 - mute * 0.35, 0.05, 0.99);
    voice.feedback = (float) (0.9965 - mute * 0.063);
    const int length = lineLength();
    // Note 69 at 48000 Hz gives 48000 / 440 = 109 samples; note 22 would need 1647 and is held to
    // 1607, the longest period a 1608-sample line allows.
    voice.period =
        std::clamp ((int) (sampleRate / (440.0 * std::pow (2.0, (note - 69) / 12.0))), 2, length - 1);

    auto x = (std::uint32_t) ((std::uint32_t) (note * 7919) + (std::uint32_t) voice.serial) ^ 0x9E3779B9u;
    const float amount = (float) ((voice.gain * 0.5 + 0.5) * brightness * 0.7 + 0.25);
    float s = 0.0f;
    // The whole line is cleared, not just one period, because a downward bend reads past
    // voice.period and would find the previous pluck there.
    std::fill (voice.line.begin(), voice.line.end(), 0.0f);
    for (int i = 0; i < voice.period; ++i)
    {
        x = x * 1664525u + 1013904223u;
        const float noise = (float) ((double) (std::int32_t) x * (1.0 / 2147483648.0));
        s += (noise - s) * amount;
        voice.line[(std::size_t) i] = s;
    }
}

void StringSynth::releaseNote (int note, int channel)
{
    for (auto& voice : voices)
        if (voice.active && voice.held && voice.note == note && voice.channel == channel)
            voice.held = false;
}

void StringSynth::releaseAll()
{
    for (auto& voice : voices)
        voice.held = false;
}

void StringSynth::allOff()
{
    for (auto& voice : voices)
    {
        voice.active = false;
        voice.held = false;
        std::fill (voice.line.begin(), voice.line.end(), 0.0f);
    }
    bend.fill (0.0);
    bendTarget.fill (0.0);
    // The plucks' noise is seeded by the serial: silenced, the synth plays on as a fresh one would.
    serialCounter = 0;
}

void StringSynth::setBendTarget (int value)
{
    const int b = std::clamp (value, 0, 16383) - 8192;
    // The wheel has 8192 steps below centre and 8191 above, so each side has its own divisor: 0
    // gives -2 semitones, 16383 gives +2.
    bendTarget[0] = 2.0 * b / (b < 0 ? 8192.0 : 8191.0);
}

float StringSynth::renderSample()
{
    for (std::size_t c = 0; c < bend.size(); ++c)
        bend[c] += (bendTarget[c] - bend[c]) * bendCoefficient;
    const int length = lineLength();
    const auto lifetime = (std::int64_t) (12.0 * sampleRate);
    float sum = 0.0f;
    for (auto& voice : voices)
    {
        if (!voice.active)
            continue;
        const double e = bend[(std::size_t) (voice.channel - 1)];
        int period = voice.period;
        // The bend value is in semitones: the full wheel moves a tone, as the pack's does.
        if (std::abs (e) > 0.0001)
            period = std::clamp ((int) (voice.period / std::pow (2.0, e / 12.0)), 2, length - 1);
        const auto p = (std::uint64_t) period;
        // The period can change with the bend between samples, so the stored phase is wrapped
        // again before it indexes the line.
        const auto r = (std::size_t) (voice.phase % p);
        const auto r2 = (std::size_t) ((voice.phase + 1) % p);
        const float y = voice.line[r];
        voice.state += ((y + voice.line[r2]) * 0.5f - voice.state) * voice.damping;
        voice.line[r] = voice.state * voice.feedback;
        voice.phase = r2;
        if (!voice.held)
        {
            // From 1 the envelope falls below 0.002 after about 7765 samples, 0.16 s at 48000 Hz.
            voice.envelope *= 0.9992f;
            if (voice.envelope < 0.002f)
            {
                voice.active = false;
                continue;
            }
        }
        voice.age += 1;
        if (voice.age < lifetime)
            sum += y * voice.gain * voice.envelope * 0.5f;
        else
            voice.active = false;
    }
    return std::clamp (sum, -1.5f, 1.5f);
}
} // namespace corvane::guitar
