/*
 * Checks the synth engine's pitch, wavetables, voice stealing, envelopes, filter and output limit
 * by rendering notes and inspecting the samples or the voices. A Fixture prepares an engine, and
 * its render continues where the last call stopped, so a note event falls on the sample between
 * two renders. Whole renderings are also compared: with the baseline kernels and with other block
 * sizes exactly, and with PlainEngine, a sample-by-sample model of the same sound, within a small
 * tolerance. A change to the engine's sound therefore has to be made in PlainEngine too.
 */
#include "instruments/qsynth/SynthEngine.h"
#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace corvane::synth
{
namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

/** One plain oscillator straight to the output: no filter, no LFO, an instant envelope. */
VoiceSettings plainSine()
{
    VoiceSettings s;
    // Wave 2 is the sine; 0 is the saw and 1 the square, which are read from tables.
    s.osc1 = { true, 2, 0, 0, 1.0f };
    s.osc2.enabled = false;
    s.filterEnabled = false;
    s.lfoEnabled = false;
    // With no attack and a sustain of 1 the note stays at full level, so the envelope does not
    // disturb pitch or peak measurements.
    s.attack = 0.0f;
    s.decay = 0.1f;
    s.sustain = 1.0f;
    s.release = 0.05f;
    return s;
}

/** The constructed voice with these waves and this filter, its envelope short enough to reach
    sustain within a few thousand samples. */
VoiceSettings shaped (int wave1, int wave2, bool filter, int filterType)
{
    VoiceSettings s;
    s.osc1.wave = wave1;
    s.osc2.wave = wave2;
    s.filterEnabled = filter;
    s.filterType = filterType;
    s.attack = 0.01f;
    return s;
}

struct Fixture
{
    Engine engine;

    explicit Fixture (const VoiceSettings& settings = plainSine())
    {
        // The settings go in before prepare, so that gain and cutoff start at their targets
        // instead of gliding there. PlainEngine starts from the same values.
        engine.setSettings (settings);
        engine.prepare (rate);
    }

    std::vector<float> render (int count)
    {
        std::vector<float> out ((std::size_t) count);
        engine.render (out.data(), count);
        return out;
    }

    // Finds the first active voice playing the note on any channel, or -1 if there is none. A
    // released voice is still found until its envelope ends.
    int voiceOf (int note) const
    {
        for (int i = 0; i < Engine::voiceCount; ++i)
            if (engine.voicePool().at (i).active && engine.voicePool().at (i).note == note)
                return i;
        return -1;
    }
};

/** Frequency from the rising zero crossings, interpolated, over the whole signal. */
double measuredFrequency (const std::vector<float>& signal)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < signal.size(); ++i)
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
        {
            // A straight line between the two samples gives the crossing: from -0.25 to 0.75 it
            // lies -0.25 / -1.0 = 0.25 of a sample after i - 1.
            const double at = (double) (i - 1) + signal[i - 1] / (double) (signal[i - 1] - signal[i]);
            if (first < 0.0)
                first = at;
            else
                ++crossings;
            last = at;
        }
    // The first crossing only starts the measurement, so crossings counts whole periods between
    // first and last. Fewer than two crossings give 0.
    return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}

double peak (const std::vector<float>& signal, std::size_t from = 0)
{
    double p = 0.0;
    for (std::size_t i = from; i < signal.size(); ++i)
        p = std::max (p, (double) std::abs (signal[i]));
    return p;
}

TEST (SynthEngine, NotesAndTheWheelSoundAtTheirPitch)
{
    struct Case
    {
        // The wheel spans two semitones either way around its centre 8192. At 4096 it lowers the
        // pitch by one; its top, 16383, is one step short of the full two.
        int note, wheel;
        double semitonesFromA4;
    };
    for (const auto& c :
         { Case { 69, 8192, 0.0 }, Case { 69, 0, -2.0 }, Case { 69, 16383, 2.0 * 8191.0 / 8192.0 },
           Case { 57, 8192, -12.0 }, Case { 76, 4096, 7.0 - 1.0 } })
    {
        SCOPED_TRACE (testing::Message() << "note " << c.note << " wheel " << c.wheel);
        Fixture f;
        f.engine.pitchWheel (1, c.wheel);
        f.engine.noteOn (c.note, 1, 1.0f);
        const auto out = f.render (48000);
        const double expected = 440.0 * std::pow (2.0, c.semitonesFromA4 / 12.0);
        EXPECT_NEAR (measuredFrequency (out), expected, 0.05);
        // The rendered sound is measured to 0.05 Hz, while the voice's own frequency has to be
        // right to double precision.
        EXPECT_DOUBLE_EQ (f.engine.voice (f.voiceOf (c.note)).frequency1, expected);
    }
}

TEST (SynthEngine, TheTableLevelKeepsEveryHarmonicBelowTheLimitAndTooHighANoteIsSilent)
{
    struct Case
    {
        // A level holds 2^level harmonics, and the limit is 0.45 * 48000 = 21600 Hz. Note 111 at
        // 4978 Hz gets level 2, since 4 * 4978 = 19912 fits and 8 * 4978 does not. Note 113 two
        // octaves up is over the limit with its fundamental alone, so it is silent.
        int note, octave, level;
        bool silent;
    };
    // 98 Hz, 4978 Hz, 20930 Hz and 22351 Hz fundamentals.
    for (const auto& c : { Case { 43, 0, 7, false }, Case { 111, 0, 2, false }, Case { 112, 2, 0, false },
                           Case { 113, 2, 0, true } })
    {
        SCOPED_TRACE (c.note);
        auto settings = plainSine();
        settings.osc1 = { true, 0, c.octave, 0, 1.0f };
        Fixture f (settings);
        f.engine.noteOn (c.note, 1, 1.0f);
        const auto out = f.render (4800);
        const auto& v = f.engine.voice (f.voiceOf (c.note));
        EXPECT_EQ (v.level1, c.level);
        if (!c.silent)
        {
            EXPECT_LT (std::exp2 (v.level1) * v.frequency1, 0.45 * rate);
        }
        EXPECT_EQ (peak (out) == 0.0, c.silent) << peak (out);
    }
}

TEST (SynthEngine, TableLevelsHoldExactlyTheirHarmonics)
{
    Fixture f;
    for (int table = 0; table < 2; ++table)
        for (int level = 0; level < Engine::tableLevels; ++level)
        {
            const float* t = f.engine.table (table, level);
            // The extra sample at the end repeats the first, so interpolation from the last entry
            // can read its neighbour without wrapping the index.
            EXPECT_FLOAT_EQ (t[Engine::tableSize], t[0]);
            const int harmonics = 1 << level;
            // Going up to 200 passes the 128 harmonics of level 7, so the check also finds content
            // that should not be there.
            for (int h = 1; h <= 200; ++h)
            {
                // Correlating the table with a sine of h whole periods and scaling by 2 /
                // tableSize gives the amplitude of harmonic h.
                double sine = 0.0;
                for (int k = 0; k < Engine::tableSize; ++k)
                    sine += t[k] * std::sin (6.283185307179586 * h * k / Engine::tableSize);
                const double amplitude = 2.0 * sine / Engine::tableSize;
                // Table 1 is the square and has odd harmonics only. Its level 1 allows two
                // harmonics but holds just the first, as the second is even.
                const bool present = h <= harmonics && (table == 0 || h % 2 == 1);
                const double expected =
                    present ? (table == 0 ? -2.0 / (3.141592653589793 * h) : 4.0 / (3.141592653589793 * h))
                            : 0.0;
                EXPECT_NEAR (amplitude, expected, 1e-5)
                    << "table " << table << " level " << level << " h " << h;
            }
        }
}

TEST (SynthEngine, ASeventeenthNoteStealsTheOldestVoiceOfAtLeastThirtyMilliseconds)
{
    auto settings = plainSine();
    // A two-second release keeps released voices sounding, so they are there to be stolen further
    // down.
    settings.release = 2.0f;
    Fixture f (settings);
    f.engine.noteOn (40, 1, 1.0f);
    f.render (480); // 10 ms
    // These fifteen notes and note 40 fill all 16 voices.
    for (int note = 41; note < 56; ++note)
        f.engine.noteOn (note, 1, 1.0f);
    f.render (1200); // note 40 is 35 ms old, the others 25 ms
    // The voice is looked up before the next note takes it over; afterwards note 40 can no longer
    // be found.
    const int oldest = f.voiceOf (40);
    f.engine.noteOn (70, 1, 1.0f);
    EXPECT_EQ (f.voiceOf (70), oldest);
    EXPECT_FALSE (f.engine.isNoteHeld (40));
    EXPECT_EQ (f.engine.stealCount(), 1);
    EXPECT_EQ (f.engine.activeVoiceCount(), 16);

    // Once every voice is old enough, a released voice goes first, the quietest of them.
    f.render (4800);
    f.engine.noteOff (50, 1);
    // Note 50 gets 50 ms more of its release than note 45, so it is the quieter of the two when
    // note 71 needs a voice.
    f.render (2400);
    f.engine.noteOff (45, 1);
    f.render (48);
    const int quietest = f.voiceOf (50);
    f.engine.noteOn (71, 1, 1.0f);
    EXPECT_EQ (f.voiceOf (71), quietest);
    EXPECT_NE (f.voiceOf (45), -1);
    EXPECT_TRUE (f.engine.isNoteHeld (41)); // the oldest held voice is spared
    EXPECT_EQ (f.engine.stealCount(), 2);
}

TEST (SynthEngine, TheSameNoteRestartsItsVoiceAndCountsOneSteal)
{
    Fixture f;
    f.engine.noteOn (60, 1, 1.0f);
    f.render (480);
    const int voice = f.voiceOf (60);
    // A note that is already sounding reuses its own voice even though fifteen others are free,
    // and this counts as a steal.
    f.engine.noteOn (60, 1, 0.5f);
    EXPECT_EQ (f.voiceOf (60), voice);
    EXPECT_EQ (f.engine.activeVoiceCount(), 1);
    EXPECT_EQ (f.engine.stealCount(), 1);
    // Nothing has been rendered since the restart, so the phase still shows its reset value.
    EXPECT_DOUBLE_EQ (f.engine.voice (voice).phase1, 0.0);

    Fixture fresh;
    // Sixteen different notes just fill the pool, so no voice is stolen.
    for (int note = 60; note < 76; ++note)
        fresh.engine.noteOn (note, 1, 1.0f);
    EXPECT_EQ (fresh.engine.activeVoiceCount(), 16);
    EXPECT_EQ (fresh.engine.stealCount(), 0);
}

TEST (SynthEngine, FullResonanceStaysStable)
{
    VoiceSettings s;
    s.resonance = 1.0f;
    s.cutoff = 800.0f;
    // Depth 1 over 4 octaves sweeps the cutoff from 800 / 16 = 50 Hz to 800 * 16 = 12800 Hz, so
    // the filter is tested while its coefficients keep changing.
    s.lfoRate = 5.0f;
    s.lfoDepth = 1.0f;
    s.lfoFilter = 4.0f;
    s.attack = 0.002f;
    s.sustain = 1.0f;
    // The low gain keeps the output far from saturation, which would otherwise cap a growing
    // signal and hide it from the comparison below.
    s.outputGain = 0.01f;
    Fixture f (s);
    for (int note : { 36, 48, 60, 72 })
        f.engine.noteOn (note, 1, 1.0f);
    const auto out = f.render (96000);
    // Four notes on a fresh engine are expected in voices 0 to 3.
    for (int i = 0; i < 4; ++i)
    {
        const auto& state = f.engine.voice (i).filterState;
        EXPECT_TRUE (std::isfinite (state[0]) && std::isfinite (state[1]));
        EXPECT_LT (std::abs (state[0]) + std::abs (state[1]), 50.0);
    }
    // The last half second is no louder than the first: nothing grows.
    const auto rms = [&] (std::size_t from)
    {
        double sum = 0.0;
        for (std::size_t i = from; i < from + 24000; ++i)
            sum += out[i] * out[i];
        return std::sqrt (sum / 24000);
    };
    EXPECT_GT (rms (0), 0.0);
    // The second window starts at 72000 and ends with the signal at 96000. The factor of 2 leaves
    // room for the sweep and the notes falling differently in the two windows.
    EXPECT_LT (rms (72000), rms (0) * 2.0);
}

TEST (SynthEngine, ManyLoudVoicesSaturateWithinUnity)
{
    VoiceSettings s;
    // Sixteen voices at gain 2 push the sum well into saturation. The peak has to come near 1
    // without passing it, while one default voice stays below 0.2.
    s.outputGain = 2.0f;
    s.attack = 0.002f;
    Fixture f (s);
    for (int note = 40; note < 56; ++note)
        f.engine.noteOn (note, 1, 1.0f);
    const auto out = f.render (24000);
    EXPECT_LE (peak (out), 1.0);
    EXPECT_GT (peak (out), 0.9);

    Fixture single { VoiceSettings {} };
    single.engine.noteOn (60, 1, 1.0f);
    EXPECT_LT (peak (single.render (24000)), 0.2);
}

TEST (SynthEngine, VelocityZeroRunsItsEnvelopeInSilence)
{
    Fixture f;
    // Velocity 0 starts a note here and does not act as a note off: the voice is active and held
    // but adds nothing to the output.
    f.engine.noteOn (60, 1, 0.0f);
    const auto out = f.render (4800);
    EXPECT_EQ (peak (out), 0.0);
    EXPECT_EQ (f.engine.activeVoiceCount(), 1);
    EXPECT_TRUE (f.engine.isNoteHeld (60));
}

TEST (SynthEngine, ReleasedVoicesEndAndHardNotesOffStopsAtOnce)
{
    Fixture f;
    f.engine.noteOn (60, 1, 1.0f);
    f.engine.noteOn (64, 2, 1.0f);
    f.render (480);
    f.engine.noteOff (60, 1);
    // A note off ends the hold at once, but the voice stays active until its release has run out.
    EXPECT_FALSE (f.engine.isNoteHeld (60));
    EXPECT_EQ (f.engine.activeVoiceCount(), 2);
    f.render (4800); // well past the 50 ms release
    EXPECT_EQ (f.engine.activeVoiceCount(), 1);
    // Channel 0 stands for every channel here, as the note still sounding is on channel 2. With
    // true there is no release, so the next render is silent from its first sample.
    f.engine.allNotesOff (0, true);
    EXPECT_EQ (f.engine.activeVoiceCount(), 0);
    EXPECT_EQ (peak (f.render (480)), 0.0);
}

TEST (SynthEngine, EnvelopeTimesSetWhileNotesSoundReachTheirVoices)
{
    auto s = plainSine();
    s.release = 2.0f;
    Fixture f (s);
    f.engine.noteOn (60, 1, 1.0f);
    f.render (480);
    // The same settings again change nothing; a shorter release then ends the note within it.
    f.engine.setSettings (s);
    // 10 ms is 480 samples, so the voice is over within the 960 rendered below. With the old
    // release of two seconds it would still be active.
    s.release = 0.01f;
    f.engine.setSettings (s);
    f.engine.noteOff (60, 1);
    f.render (960);
    EXPECT_EQ (f.engine.activeVoiceCount(), 0);
}

TEST (SynthEngine, TheWideVoiceKernelSoundsBitForBitAsTheBaseline)
{
    struct Case
    {
        const char* what;
        // The voice count and the number of channels the voices are spread over decide how voices
        // are grouped and how many lanes are left unused.
        int wave1, wave2, filterType, voices, channels;
        bool filter, osc2;
        float envPitch;
        int semitone2 = 0;
        /** The second oscillator tuned a fifth up for a while, then back in tune but out of phase. */
        bool detunedAWhile = false;
    };
    for (const auto& c : { Case { "saw and square, low-pass", 0, 1, 0, 16, 3, true, true, 0.0f },
                           Case { "four groups on one channel", 0, 1, 0, 16, 1, true, true, 0.0f },
                           Case { "three groups, high-pass, spare lanes", 1, 0, 1, 11, 1, true, true, 0.0f },
                           Case { "high-pass, a spare lane", 0, 0, 1, 7, 3, true, true, 0.0f },
                           Case { "two squares in tune, two channels", 1, 1, 0, 13, 2, true, true, 0.0f },
                           Case { "sine and square, unfiltered", 2, 1, 0, 5, 3, false, true, 0.0f },
                           Case { "one oscillator", 1, 0, 0, 3, 3, true, false, 0.0f },
                           Case { "pitch from the envelope", 0, 1, 0, 6, 3, true, true, 7.0f },
                           Case { "second oscillator a fifth down", 0, 1, 0, 16, 1, true, true, 0.0f, -7 },
                           Case { "both saws, the second an octave up", 0, 0, 1, 9, 2, true, true, 0.0f, 12 },
                           Case { "in tune again, out of phase", 1, 0, 0, 12, 1, true, true, 0.0f, 0, true },
                           Case { "two sines, the second a fifth up", 2, 2, 0, 10, 2, true, true, 0.0f, 7 } })
    {
        SCOPED_TRACE (c.what);
        std::vector<float> outputs[2];
        for (int pass = 0; pass < 2; ++pass)
        {
            // The object lives for one pass only, so pass 0 runs with the normal kernels and pass
            // 1 with the baseline. It is made before the Fixture and therefore outlives that
            // pass's engine.
            std::optional<dsp::simd::ScopedBaselineKernels> baseline;
            if (pass == 1)
                baseline.emplace();
            auto s = shaped (c.wave1, c.wave2, c.filter, c.filterType);
            s.osc2.enabled = c.osc2;
            s.envPitch = c.envPitch;
            // Sustained before the end, so that steady groups are compared too.
            s.decay = 0.05f;
            s.release = 0.05f;
            s.outputGain = 0.5f;
            s.osc2.semitone = c.semitone2;
            Fixture f (s);
            for (int v = 0; v < c.voices; ++v)
                f.engine.noteOn (28 + v * 6, 1 + v % c.channels, 0.4f + 0.03f * v);
            // A note too high to sound, and one that ends inside a chunk.
            f.engine.noteOn (127, 1, 1.0f);
            auto& out = outputs[pass];
            if (c.detunedAWhile)
            {
                // While it is a fifth up, the second oscillator's phase runs ahead. Going back to
                // the first tuning makes the frequencies equal again but leaves the phases apart,
                // so the two cannot share one table position.
                s.osc2.semitone = 7;
                f.engine.setSettings (s);
                out = f.render (301);
                s.osc2.semitone = c.semitone2;
                f.engine.setSettings (s);
            }
            const auto first = f.render (1000);
            out.insert (out.end(), first.begin(), first.end());
            f.engine.noteOff (28, 1);
            // Only voices on channel 2 are bent, so cases with several channels go on with
            // different pitch factors side by side.
            f.engine.pitchWheel (2, 12000);
            const auto more = f.render (6000);
            out.insert (out.end(), more.begin(), more.end());
        }
        // Two silent outputs would also be equal, so the comparison counts only if something
        // sounded.
        EXPECT_GT (peak (outputs[0]), 0.01);
        EXPECT_EQ (outputs[0], outputs[1]);
    }
}

/** The engine's sound worked out the plain way, a sample and a voice at a time, for voices that
    all play on channel 1 with the wheels centred and never steal. */
class PlainEngine
{
public:
    PlainEngine (const VoiceSettings& settings, const Engine& prepared)
        : s (settings)
        , engine (prepared)
        , gain (settings.outputGain)
        , cutoff (settings.cutoff)
    {
    }

    void noteOn (int note, float velocity)
    {
        // A repeated note would add a second voice, as nothing is stolen here. Finished voices
        // stay in the list and are skipped by next().
        auto& v = voices.emplace_back();
        v.note = note;
        v.velocity = velocity;
        v.envelope.setSampleRate (rate);
        v.envelope.setParameters (0.0, s.attack, 0.0, s.decay, s.sustain, s.release);
        v.envelope.noteOn();
    }

    void noteOff (int note)
    {
        for (auto& v : voices)
            if (v.note == note)
                v.envelope.noteOff();
    }

    float next()
    {
        // Gain and cutoff close the same fraction of the remaining distance at each sample, with a
        // time constant of 10 ms: after 480 samples about 63 percent is covered.
        const auto glide = (float) (1.0 - std::exp (-1.0 / (rate * 0.01)));
        gain += (s.outputGain - gain) * glide;
        cutoff += (s.cutoff - cutoff) * glide;
        // The LFO is read before its phase moves. The sine starts at 0, while the triangle starts
        // at -1, reaches 1 at phase 0.5 and falls back.
        const double lfo =
            s.lfoWave == 0 ? std::sin (2.0 * pi * lfoPhase) : 1.0 - 4.0 * std::abs (lfoPhase - 0.5);
        lfoPhase += (double) s.lfoRate / rate;
        lfoPhase -= std::floor (lfoPhase);
        // This is the filter's damping: 2 without resonance and 0.2 at full resonance. It never
        // reaches 0, where the filter would ring on without dying away.
        const double k = 2.0 - 1.8 * (double) s.resonance;
        const double octaves = s.lfoEnabled ? lfo * (double) s.lfoDepth * (double) s.lfoFilter : 0.0;
        // The upper limit of 0.4 * rate keeps the argument of tan below at 0.4 * pi or less, clear
        // of pi / 2, where it grows without bound.
        const double f = std::clamp ((double) cutoff * std::exp2 (octaves), 20.0, 0.4 * rate);
        const double g = std::tan (pi * f / rate);
        const double d = 1.0 + g * (g + k);
        double sum = 0.0;
        for (auto& v : voices)
        {
            if (v.envelope.finished())
                continue;
            const double e = v.envelope.next();
            // next() can end the envelope on this very sample. The voice then adds nothing, and
            // its phases and filter state stay where they are.
            if (v.envelope.finished())
                continue;
            // The two reads may be evaluated in either order, since each moves only its own phase.
            const double x = read (s.osc1, v.note, e, v.phase1) + read (s.osc2, v.note, e, v.phase2);
            double y = x;
            if (s.filterEnabled)
            {
                // The band output is solved directly from the input and both states, with no delay
                // in the feedback path. The states must be updated after low is known, because low
                // still needs the old s2.
                const double band = (v.s1 + g * (x - v.s2)) / d;
                const double low = v.s2 + g * band;
                v.s1 = 2.0 * band - v.s1;
                v.s2 = 2.0 * low - v.s2;
                // The high-pass is what remains of the input once the damped band and the low
                // output are taken away.
                y = s.filterType == 0 ? low : x - k * band - low;
            }
            sum += e * y * v.velocity * 0.48;
        }
        // tanh keeps the sum within -1 to 1 however many voices play, and the gain is applied
        // before it, so more gain also means more saturation.
        return (float) std::tanh (gain * sum);
    }

private:
    struct Voice
    {
        int note = 0;
        float velocity = 0.0f;
        sampler::Envelope envelope;
        double phase1 = 0.0, phase2 = 0.0, s1 = 0.0, s2 = 0.0;
    };

    /** The oscillator's sample times its level; moves its phase on. */
    double read (const OscillatorSettings& osc, int note, double e, double& phase) const
    {
        // The pitch is in semitones from A4, note 69. The envelope adds up to envPitch: with 12, a
        // voice at full envelope sounds an octave higher.
        const double pitch = (osc.octave * 12 + osc.semitone + note - 69) + e * (double) s.envPitch;
        const double frequency = 440.0 * std::exp2 (pitch / 12.0);
        int level = 0;
        // Picks the richest table whose harmonics stay below the limit. At 440 Hz, 32 * 440 =
        // 14080 fits under 21600 and 64 * 440 = 28160 does not, so the level is 5.
        while (level < 7 && std::exp2 (level + 1) * frequency < 0.45 * rate)
            ++level;
        double value = 0.0;
        // A disabled or too high oscillator gives 0, but its phase still moves on below, so it
        // comes back in at the right place.
        if (osc.enabled && frequency < 0.45 * rate)
        {
            if (osc.wave == 2)
                value = std::sin (2.0 * pi * phase);
            else
            {
                const float* t = engine.table (osc.wave, level);
                const double position = phase * Engine::tableSize;
                // Holding i at tableSize - 1 means that t[i + 1] reads at most the repeated first
                // sample at the table's end.
                const int i = std::min ((int) position, Engine::tableSize - 1);
                value = t[i] + ((double) t[i + 1] - t[i]) * (position - i);
            }
        }
        phase += frequency / rate;
        phase -= std::floor (phase);
        return value * osc.level;
    }

    VoiceSettings s;
    // Used only for its wavetables. It is held by reference, so the engine has to outlive this
    // object.
    const Engine& engine;
    std::vector<Voice> voices;
    float gain, cutoff;
    double lfoPhase = 0.0;
};

TEST (SynthEngine, SoundsAsThePlainAlgorithmWorksItOut)
{
    struct Case
    {
        const char* what;
        int wave1, wave2, filterType, lfoWave, voices;
        bool filter;
        float envPitch;
    };
    for (const auto& c : { Case { "saw and square, low-pass, sine LFO", 0, 1, 0, 0, 16, true, 0.0f },
                           Case { "square and saw, high-pass, triangle LFO", 1, 0, 1, 1, 11, true, 0.0f },
                           Case { "sine and saw, unfiltered", 2, 0, 0, 0, 6, false, 0.0f },
                           Case { "pitch from the envelope, low-pass", 0, 1, 0, 0, 16, true, -7.0f },
                           Case { "pitch from the envelope, unfiltered sine", 2, 1, 0, 1, 5, false, 12.0f } })
    {
        SCOPED_TRACE (c.what);
        auto s = shaped (c.wave1, c.wave2, c.filter, c.filterType);
        s.osc2.octave = -1;
        s.lfoWave = c.lfoWave;
        s.lfoRate = 6.0f;
        s.lfoDepth = 1.0f;
        s.resonance = 0.8f;
        s.envPitch = c.envPitch;
        s.decay = 0.03f;
        s.release = 0.02f;
        s.outputGain = 0.4f;
        Fixture f (s);
        // The model gets its own notes but reads the tables of the engine under test, so a wrong
        // table would not show up here; the harmonics test covers those.
        PlainEngine plain (s, f.engine);
        for (int v = 0; v < c.voices; ++v)
        {
            f.engine.noteOn (33 + v * 5, 1, 0.3f + 0.04f * v);
            plain.noteOn (33 + v * 5, 0.3f + 0.04f * v);
        }
        std::vector<float> expected;
        // Through attack and decay into sustain, then two voices released, one of them mid-chunk.
        auto out = f.render (3000);
        f.engine.noteOff (38, 1);
        auto more = f.render (77);
        out.insert (out.end(), more.begin(), more.end());
        f.engine.noteOff (33, 1);
        more = f.render (3000);
        out.insert (out.end(), more.begin(), more.end());
        // 6077 is 3000 + 77 + 3000. Each note off comes before the sample with its index, just as
        // the engine gets it between two renders.
        for (int i = 0; i < 6077; ++i)
        {
            if (i == 3000)
                plain.noteOff (38);
            if (i == 3077)
                plain.noteOff (33);
            expected.push_back (plain.next());
        }
        ASSERT_EQ (out.size(), expected.size());
        double worst = 0.0;
        for (std::size_t i = 0; i < out.size(); ++i)
            worst = std::max (worst, (double) std::abs (out[i] - expected[i]));
        // The engine need not round as this double-precision model does, so a small difference is
        // allowed; the peak check rules out near silence.
        EXPECT_LT (worst, 1e-5);
        EXPECT_GT (peak (out), 0.05);
    }
}

TEST (SynthEngine, TheSoundDoesNotDependOnHowItIsCutIntoBlocks)
{
    // Gliding cutoff and gain, a sine LFO, a sine beside a detuned square, voices on two channels.
    auto s = shaped (2, 1, true, 0);
    s.osc2.semitone = 5;
    s.lfoRate = 4.0f;
    s.decay = 0.02f;
    const auto rendered = [&s] (int block)
    {
        auto settings = s;
        Fixture f (settings);
        for (int v = 0; v < 9; ++v)
            f.engine.noteOn (40 + v * 4, 1 + v % 2, 0.5f + 0.05f * v);
        std::vector<float> out;
        const auto renderTo = [&] (int end)
        {
            while ((int) out.size() < end)
            {
                // The last block before a boundary is cut short, so the settings change lands on
                // sample 1500 for every block size. With 64, 23 blocks make 1472 and a block of 28
                // follows.
                const auto more = f.render (std::min (block, end - (int) out.size()));
                out.insert (out.end(), more.begin(), more.end());
            }
        };
        renderTo (1500);
        settings.cutoff = 900.0f;
        settings.outputGain = 0.3f;
        f.engine.setSettings (settings);
        renderTo (4000);
        return out;
    };
    const auto whole = rendered (1500);
    EXPECT_GT (peak (whole), 0.01);
    // The sizes run from single samples through odd lengths to 127 and 129, either side of a power
    // of two. Phases, glides and filter states must carry over exactly, as the outputs are
    // compared without tolerance.
    for (const int block : { 1, 3, 37, 64, 127, 129, 500 })
    {
        SCOPED_TRACE (block);
        EXPECT_EQ (rendered (block), whole);
    }
}

TEST (SynthEngine, OutOfRangeCallsAreIgnored)
{
    Engine unprepared;
    // Before prepare a note is dropped, not kept for later.
    unprepared.noteOn (60, 1, 1.0f);
    EXPECT_EQ (unprepared.activeVoiceCount(), 0);

    Fixture f;
    f.engine.noteOn (128, 1, 1.0f);
    f.engine.noteOn (-1, 1, 1.0f);
    f.engine.noteOn (60, 0, 1.0f);
    f.engine.noteOn (60, 17, 1.0f);
    f.engine.noteOn (60, 1, std::nanf (""));
    EXPECT_EQ (f.engine.activeVoiceCount(), 0);
    // Had channel 0 been taken as channel 1 or as every channel, the wheel at 0 would pull note 69
    // two semitones down to about 392 Hz instead of 440.
    f.engine.pitchWheel (0, 0);
    f.engine.noteOn (69, 1, 1.0f);
    f.render (48);
    EXPECT_DOUBLE_EQ (f.engine.voice (f.voiceOf (69)).frequency1, 440.0);

    Engine odd;
    // A rate that is not a number is replaced by 48000 and does not reach the phase and filter
    // calculations.
    odd.prepare (std::nan (""));
    EXPECT_EQ (odd.sampleRate(), 48000.0);
}
} // namespace
} // namespace corvane::synth
