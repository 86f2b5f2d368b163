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

namespace
{
/** One oscillator's sample at a phase: silent from 0.45 of the rate up, a sine for wave 2, else
    its table read with linear interpolation. */
struct OscillatorRead
{
    const float* table = nullptr; ///< null: sine
    bool silent = false;

    double at (double phase) const
    {
        if (silent)
            return 0.0;
        if (table == nullptr)
            return std::sin (twoPi * phase);
        const double position = phase * Engine::tableSize;
        const int i = std::min ((int) position, Engine::tableSize - 1);
        const double a = table[i];
        return a + ((double) table[i + 1] - a) * (position - i);
    }
};
} // namespace

void Engine::render (float* out, int count)
{
    for (int done = 0; done < count; done += chunkSize)
        renderChunk (out + done, std::min (chunkSize, count - done));
}

void Engine::renderChunk (float* out, int n)
{
    const auto& s = settings;
    const float glide = (float) (1.0 - std::exp (-1.0 / (rate * 0.01)));
    // What every voice shares, sample by sample: the gliding gain and cutoff and the LFO.
    for (int i = 0; i < n; ++i)
    {
        smoothedGain += (s.outputGain - smoothedGain) * glide;
        smoothedCutoff += (s.cutoff - smoothedCutoff) * glide;
        gains[(std::size_t) i] = smoothedGain;
        cutoffs[(std::size_t) i] = smoothedCutoff;
        const double lfo =
            s.lfoWave == 0 ? std::sin (twoPi * lfoPhase) : 1.0 - 4.0 * std::abs (lfoPhase - 0.5);
        lfoPhase += (double) s.lfoRate / rate;
        lfoPhase -= std::floor (lfoPhase);
        lfoOctaves[(std::size_t) i] = s.lfoEnabled ? lfo * (double) s.lfoDepth * (double) s.lfoFilter : 0.0;
        sums[(std::size_t) i] = 0.0;
    }

    const double damping = 2.0 - 1.8 * (double) s.resonance;
    std::uint32_t channelsInUse = 0;
    for (int j = 0; j < voiceCount; ++j)
        if (pool.at (j).active)
            channelsInUse |= 1u << (pool.at (j).channel - 1);
    for (int c = 0; c < 16; ++c)
    {
        if ((channelsInUse & (1u << c)) == 0)
            continue;
        // Voices of one channel share its filter coefficients.
        if (s.filterEnabled)
        {
            const double wheelOctaves = (double) wheel[(std::size_t) c] * (double) s.wheelFilter;
            for (int i = 0; i < n; ++i)
            {
                const double f = std::clamp ((double) cutoffs[(std::size_t) i] *
                                                 std::exp2 (wheelOctaves + lfoOctaves[(std::size_t) i]),
                                             20.0, 0.4 * rate);
                if (f != lastFrequency)
                {
                    lastFrequency = f;
                    lastG = std::tan (pi * f / rate);
                }
                filterG[(std::size_t) i] = lastG;
                filterScale[(std::size_t) i] = 1.0 / (1.0 + lastG * (lastG + damping));
            }
        }
        renderChannel (c, n, damping);
    }

    for (int i = 0; i < n; ++i)
        out[i] = (float) std::tanh ((double) gains[(std::size_t) i] * sums[(std::size_t) i]);
    clock += (std::uint64_t) n;
}

void Engine::renderChannel (int c, int n, double damping)
{
    const auto& s = settings;
    // The channel's voices run side by side, sample by sample, so their filters' chains overlap.
    struct Running
    {
        int index;
        Voice* voice;
        double base1, base2, gain, phase1, phase2, s1, s2, e;
        OscillatorRead read1, read2;
        bool alive;
    };
    std::array<Running, voiceCount> running;
    int m = 0;
    const double bent = (double) bend[(std::size_t) c];
    for (int j = 0; j < voiceCount; ++j)
    {
        const auto& slot = pool.at (j);
        if (!slot.active || slot.channel != c + 1)
            continue;
        auto& v = voices[(std::size_t) j];
        auto& r = running[(std::size_t) m++];
        r.index = j;
        r.voice = &v;
        r.base1 = (double) (s.osc1.octave * 12 + s.osc1.semitone + slot.note - 69) + bent;
        r.base2 = (double) (s.osc2.octave * 12 + s.osc2.semitone + slot.note - 69) + bent;
        r.gain = (double) velocities[(std::size_t) j] * 0.48;
        r.phase1 = v.phase1;
        r.phase2 = v.phase2;
        r.s1 = v.filterState[0];
        r.s2 = v.filterState[1];
        r.e = 0.0;
        r.alive = true;
    }

    const double level1 = (double) s.osc1.level, level2 = (double) s.osc2.level;
    const double envPitch = (double) s.envPitch;
    const bool bends = envPitch != 0.0;
    const auto reader = [this] (const OscillatorSettings& osc, double frequency, int level)
    {
        OscillatorRead read;
        read.silent = !osc.enabled || frequency >= 0.45 * rate;
        if (osc.wave != 2)
            read.table = tables[osc.wave < 1 ? 0 : 1][(std::size_t) level].data();
        return read;
    };
    const auto retuned = [&] (Running& r, double e)
    {
        auto& v = *r.voice;
        retune (r.base1 + e * envPitch, v.pitch1, v.frequency1, v.increment1, v.level1, rate);
        retune (r.base2 + e * envPitch, v.pitch2, v.frequency2, v.increment2, v.level2, rate);
        r.read1 = reader (s.osc1, v.frequency1, v.level1);
        r.read2 = reader (s.osc2, v.frequency2, v.level2);
    };
    // Without the envelope on the pitch, the pitch holds for the whole chunk.
    for (int k = 0; k < m; ++k)
        retuned (running[(std::size_t) k], 0.0);

    const bool filtered = s.filterEnabled;
    const bool lowPass = s.filterType == 0;
    for (int i = 0; i < n; ++i)
    {
        const double g = filterG[(std::size_t) i];
        const double scale = filterScale[(std::size_t) i];
        double sum = 0.0;
        for (int k = 0; k < m; ++k)
        {
            auto& r = running[(std::size_t) k];
            if (!r.alive)
                continue;
            auto& v = *r.voice;
            const double e = v.envelope.next();
            if (v.envelope.finished())
            {
                r.alive = false;
                r.e = 0.0;
                pool.stop (r.index);
                continue;
            }
            if (bends)
                retuned (r, e);
            const double x = r.read1.at (r.phase1) * level1 + r.read2.at (r.phase2) * level2;
            r.phase1 = advance (r.phase1, v.increment1);
            r.phase2 = advance (r.phase2, v.increment2);
            double y = x;
            if (filtered)
            {
                const double band = (r.s1 + g * (x - r.s2)) * scale;
                const double low = r.s2 + g * band;
                r.s1 = 2.0 * band - r.s1;
                r.s2 = 2.0 * low - r.s2;
                y = lowPass ? low : x - damping * band - low;
            }
            sum += e * y * r.gain;
            r.e = e;
        }
        sums[(std::size_t) i] += sum;
    }

    for (int k = 0; k < m; ++k)
    {
        const auto& r = running[(std::size_t) k];
        auto& v = *r.voice;
        v.phase1 = r.phase1;
        v.phase2 = r.phase2;
        v.filterState = filtered ? std::array<double, 2> { r.s1, r.s2 } : std::array<double, 2> {};
        // The level a steal compares: the voice's velocity times its envelope.
        if (r.alive)
            pool.setLevel (r.index, (float) ((double) velocities[(std::size_t) r.index] * r.e));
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
