#include "instruments/qsynth/SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::synth
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double pi = 3.1415926535897932384626433832795;
const double notANumber = std::numeric_limits<double>::quiet_NaN();

/** The highest table level whose top harmonic stays below 0.45 of the rate: level l holds 2^l. */
std::int32_t levelFor (double frequency, double sampleRate)
{
    const double limit = 0.45 * sampleRate;
    std::int32_t level = 0;
    for (std::int32_t l = 7; l >= 1; --l)
        if (std::exp2 ((double) l) * frequency < limit)
        {
            level = l;
            break;
        }
    return level;
}

/** Works out an oscillator's frequency, table level and phase step when its pitch moved. */
void retune (double pitch, double& lastPitch, double& frequency, double& increment, std::int32_t& level,
             double sampleRate)
{
    if (pitch == lastPitch)
        return;
    lastPitch = pitch;
    frequency = 440.0 * std::exp2 (pitch / 12.0);
    level = levelFor (frequency, sampleRate);
    increment = frequency / sampleRate;
}

double advance (double phase, double increment)
{
    phase += increment;
    return phase >= 1.0 ? phase - std::floor (phase) : phase;
}
} // namespace

void Engine::setSettings (const VoiceSettings& newSettings)
{
    settings = newSettings;
    applyEnvelopes();
}

void Engine::applyEnvelopes()
{
    for (auto& v : voices)
        v.envelope.setParameters (0.0, settings.attack, 0.0, settings.decay, settings.sustain,
                                  settings.release);
}

void Engine::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    pool.resize ((std::size_t) voiceCount);
    pool.minimumAge = (std::uint64_t) (0.03 * rate);
    for (auto& v : voices)
    {
        v.envelope.setSampleRate (rate);
        v.pitch1 = v.pitch2 = notANumber;
    }
    for (int level = 0; level < tableLevels; ++level)
    {
        const int harmonics = 1 << level;
        for (int k = 0; k < tableSize; ++k)
        {
            const double x = twoPi * k / tableSize;
            double saw = 0.0, square = 0.0;
            for (int h = 1; h <= harmonics; ++h)
            {
                const double partial = std::sin (h * x) / h;
                saw += partial;
                if ((h & 1) != 0)
                    square += partial;
            }
            tables[0][(std::size_t) level][(std::size_t) k] = (float) (-(2.0 / pi) * saw);
            tables[1][(std::size_t) level][(std::size_t) k] = (float) ((4.0 / pi) * square);
        }
        // The guard point closes the cycle for the interpolation.
        for (auto& t : tables)
            t[(std::size_t) level][tableSize] = t[(std::size_t) level][0];
    }
    prepared = true;
    clearVoices();
    applyEnvelopes();
}

void Engine::reset()
{
    clearVoices();
}

void Engine::clearVoices()
{
    pool.clear();
    clock = 0;
    steals = 0;
    lfoPhase = 0.0;
    bend.fill (0.0f);
    wheel.fill (0.0f);
    smoothedGain = settings.outputGain;
    smoothedCutoff = settings.cutoff;
    for (auto& v : voices)
    {
        v.envelope.reset();
        v.phase1 = v.phase2 = 0.0;
        v.filterState = {};
    }
}

void Engine::noteOn (int note, int channel, float velocity)
{
    if (note < 0 || note > 127 || channel < 1 || channel > 16 || !std::isfinite (velocity) || !prepared)
        return;
    velocity = std::clamp (velocity, 0.0f, 1.0f);
    // The pool takes the same note again, else a free voice, else steals: any voice that was
    // sounding counts as a steal, a retrigger too.
    const int activeBefore = activeVoiceCount();
    const int index = pool.allocate (note, channel, (int) std::lround (velocity * 127.0f), clock, 0);
    if (index < 0)
        return;
    if (activeVoiceCount() == activeBefore)
        ++steals;
    velocities[(std::size_t) index] = velocity;
    auto& v = voices[(std::size_t) index];
    v.envelope.reset();
    v.envelope.noteOn();
    v.phase1 = v.phase2 = 0.0;
    v.filterState = {};
}

void Engine::noteOff (int note, int channel)
{
    pool.release (note, channel);
    for (int i = 0; i < voiceCount; ++i)
    {
        const auto& slot = pool.at (i);
        if (slot.active && slot.note == note && slot.channel == channel)
            voices[(std::size_t) i].envelope.noteOff();
    }
}

void Engine::allNotesOff (int channel, bool hard)
{
    for (int i = 0; i < voiceCount; ++i)
    {
        const auto slot = pool.at (i);
        if (!slot.active || (channel != 0 && slot.channel != channel))
            continue;
        if (hard)
        {
            voices[(std::size_t) i].envelope.reset();
            pool.stop (i);
        }
        else
        {
            noteOff (slot.note, slot.channel);
        }
    }
}

void Engine::pitchWheel (int channel, int value)
{
    if (channel < 1 || channel > 16)
        return;
    bend[(std::size_t) channel - 1] = std::clamp ((float) (value - 8192) / 8192.0f, -1.0f, 1.0f) * 2.0f;
}

void Engine::modWheel (int channel, int value)
{
    if (channel < 1 || channel > 16)
        return;
    wheel[(std::size_t) channel - 1] = std::clamp ((float) value / 127.0f, 0.0f, 1.0f);
}

double Engine::oscillatorSample (const OscillatorSettings& osc, double phase, double frequency,
                                 int level) const
{
    if (frequency >= 0.45 * rate)
        return 0.0;
    if (osc.wave == 2)
        return std::sin (twoPi * phase);
    const auto& t = tables[osc.wave < 1 ? 0 : 1][(std::size_t) level];
    const double position = phase * tableSize;
    const int i = std::clamp ((int) position, 0, tableSize - 1);
    const double a = t[(std::size_t) i];
    return a + ((double) t[(std::size_t) i + 1] - a) * (position - i);
}

void Engine::render (float* out, int count)
{
    const float glide = (float) (1.0 - std::exp (-1.0 / (rate * 0.01)));
    const double damping = 2.0 - 1.8 * (double) settings.resonance;
    const double highest = 0.4 * rate;
    // The filter coefficients of each MIDI channel, worked out once per sample when a voice uses it.
    std::array<double, 16> channelG {}, channelD {};
    std::array<std::uint64_t, 16> channelStamp {};
    channelStamp.fill (std::numeric_limits<std::uint64_t>::max());
    const auto& s = settings;

    for (int n = 0; n < count; ++n)
    {
        smoothedGain += (s.outputGain - smoothedGain) * glide;
        smoothedCutoff += (s.cutoff - smoothedCutoff) * glide;
        const double lfo =
            s.lfoWave == 0 ? std::sin (twoPi * lfoPhase) : 1.0 - 4.0 * std::abs (lfoPhase - 0.5);
        lfoPhase += (double) s.lfoRate / rate;
        lfoPhase -= std::floor (lfoPhase);
        const double lfoOctaves = s.lfoEnabled ? lfo * (double) s.lfoDepth * (double) s.lfoFilter : 0.0;

        double sum = 0.0;
        for (int j = 0; j < voiceCount; ++j)
        {
            const auto& slot = pool.at (j);
            if (!slot.active)
                continue;
            auto& v = voices[(std::size_t) j];
            const double e = v.envelope.next();
            if (v.envelope.finished())
            {
                pool.stop (j);
                continue;
            }
            const int c = slot.channel - 1;
            const double bent = (double) bend[(std::size_t) c] + e * (double) s.envPitch;
            const double p1 = (double) (s.osc1.octave * 12 + s.osc1.semitone + slot.note - 69) + bent;
            retune (p1, v.pitch1, v.frequency1, v.increment1, v.level1, rate);
            double x = 0.0;
            if (s.osc1.enabled)
                x = oscillatorSample (s.osc1, v.phase1, v.frequency1, v.level1) * (double) s.osc1.level;
            v.phase1 = advance (v.phase1, v.increment1);
            const double p2 = (double) (s.osc2.octave * 12 + s.osc2.semitone + slot.note - 69) + bent;
            retune (p2, v.pitch2, v.frequency2, v.increment2, v.level2, rate);
            if (s.osc2.enabled)
                x += oscillatorSample (s.osc2, v.phase2, v.frequency2, v.level2) * (double) s.osc2.level;
            v.phase2 = advance (v.phase2, v.increment2);

            double y = x;
            if (s.filterEnabled)
            {
                if (channelStamp[(std::size_t) c] != clock)
                {
                    const double f = std::clamp (
                        (double) smoothedCutoff *
                            std::exp2 ((double) wheel[(std::size_t) c] * (double) s.wheelFilter + lfoOctaves),
                        20.0, highest);
                    const double g = std::tan (pi * f / rate);
                    channelG[(std::size_t) c] = g;
                    channelD[(std::size_t) c] = 1.0 + g * (g + damping);
                    channelStamp[(std::size_t) c] = clock;
                }
                const double g = channelG[(std::size_t) c];
                auto& st = v.filterState;
                const double band = (st[0] + g * (x - st[1])) / channelD[(std::size_t) c];
                const double low = st[1] + g * band;
                st[0] = 2.0 * band - st[0];
                st[1] = 2.0 * low - st[1];
                y = s.filterType == 0 ? low : x - damping * band - low;
            }
            else
            {
                v.filterState = {};
            }
            const double velocity = (double) velocities[(std::size_t) j];
            sum += e * y * velocity * 0.48;
            pool.setLevel (j, (float) (velocity * e));
        }
        out[n] = (float) std::tanh ((double) smoothedGain * sum);
        ++clock;
    }
}

bool Engine::isNoteHeld (int note) const
{
    for (int i = 0; i < voiceCount; ++i)
    {
        const auto& slot = pool.at (i);
        if (slot.active && slot.held && slot.note == note)
            return true;
    }
    return false;
}

int Engine::activeVoiceCount() const
{
    int active = 0;
    for (int i = 0; i < voiceCount; ++i)
        active += pool.at (i).active ? 1 : 0;
    return active;
}
} // namespace corvane::synth
