/*
 * Drives the vocoder engine sample by sample, mostly at 48 kHz, and checks what can be read from
 * outside it: filter coefficients, band levels, voices, carrier and output. Settings usually go in
 * before prepare, then come notes and samples; a band count changed on a running engine starts a
 * crossfade instead of switching at once. Small helpers turn the readings into numbers with known
 * answers, such as a centre frequency, a carrier pitch or the distance between two renders. Each
 * test builds its own engines, so no state passes between tests. The last one plays the same
 * scripts through the wide and the plain kernels and compares them.
 */
#include "effects/vocoder/engine/VocoderEngine.h"

#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace corvane::vocoder
{
namespace
{
constexpr double pi = 3.141592653589793;

/** The centre and Q a band-pass of the bank was designed at, read back from its coefficients. */
struct Design
{
    double centre, q;
};

Design designOf (const Engine::BandBank::Filters& filters, int band, double rate)
{
    const auto i = (std::size_t) band;
    // With a2 = (1 - alpha) / (1 + alpha), 1 + a2 equals 2 / (1 + alpha), so this recovers the
    // factor the coefficients were divided by: an alpha of 0.25 gives a2 = 0.6 and 2 / 1.6 = 1.25.
    // Multiplying a1 by it leaves -2 cos w.
    const double onePlusAlpha = 2.0 / (1.0 + filters.a2[i]);
    const double w = std::acos (-filters.a1[i] * onePlusAlpha / 2.0);
    const double alpha = onePlusAlpha - 1.0;
    // The coefficients hold the centre as an angle per sample, so the rate must be the one the
    // bank was prepared at. The Q comes from alpha = sin w / (2 Q).
    return { w * rate / (2.0 * pi), std::sin (w) / (2.0 * alpha) };
}

/** Settings applied before prepare, as the processor does, at 48 kHz. */
void prepareWith (Engine& engine, const Engine::Settings& settings)
{
    // In this order the asked band count is active from the first sample; on a running engine the
    // same change would begin a crossfade.
    engine.setSettings (settings);
    engine.prepare (48000.0);
}

Engine::Settings quietSine()
{
    // A steady tone whose zero crossings can be counted: noise at -80 dB, no stereo spread, and
    // the pitch not taken from the modulator.
    Engine::Settings s;
    s.wave = 0;
    s.stereo = 0.0;
    s.noise = -80.0;
    s.brightness = 1.0;
    s.pitchTracking = false;
    return s;
}

/** The carrier's left channel over `samples` samples, with a silent modulator. */
std::vector<float> carrierOf (Engine& engine, int samples)
{
    std::vector<float> out ((std::size_t) samples);
    for (auto& x : out)
        x = engine.processSample ({ 0.0f, 0.0f }, { 0.0f, 0.0f }, true, false).carrier[0];
    return out;
}

/** Rising zero crossings per second: the frequency of a clean periodic signal. */
double frequencyOf (const std::vector<float>& signal, double rate)
{
    // The first crossing opens the span and is not counted, since n crossings enclose n - 1
    // periods. Crossings at 100, 200 and 300 give 2 periods over 200 samples, 480 Hz at 48 kHz.
    // Fewer than two give 0.
    int first = -1, last = -1, crossings = 0;
    for (std::size_t i = 1; i < signal.size(); ++i)
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
        {
            if (first < 0)
                first = (int) i;
            else
                ++crossings;
            last = (int) i;
        }
    return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}

TEST (VocoderEngine, BandCountsRoundToWholeBanksOfEight)
{
    // The nearest multiple of eight wins and ties go up: 20 / 8 = 2.5 becomes 3 banks, 19 / 8 =
    // 2.375 becomes 2. 40 is held to 32.
    const std::pair<int, int> cases[] = {
        { 12, 16 }, { 5, 8 }, { 40, 32 }, { 24, 24 }, { 19, 16 }, { 20, 24 }
    };
    for (const auto& [asked, expected] : cases)
    {
        Engine engine;
        Engine::Settings s;
        s.bands = asked;
        // There is no prepare here: the count is rounded as the settings are taken in.
        engine.setSettings (s);
        EXPECT_EQ (engine.settings().bands, expected) << asked;
    }
}

TEST (VocoderEngine, BandsSpanTheRangeLogarithmicallyWithMeetingSkirts)
{
    struct Case
    {
        double rate;
        int bands;
        double lowest, highest, q;
    };
    // The 48 kHz rows fit a range of 20 Hz to 20 kHz cut into equal ratios, each centre half a
    // step inside its band. For 16 bands a step is 1000^(1/16) = 1.54, so the lowest centre is 20
    // * 1.54^0.5 = 24.82 Hz. The 44.1 kHz rows fit a top of 19845 Hz, 0.45 of the rate.
    const Case cases[] = {
        { 44100.0, 8, 30.78, 12893.0, 1.124 },
        { 44100.0, 32, 22.28, 17817.0, 4.629 },
        { 48000.0, 16, 24.82, 16117.0, 2.298 },
        { 48000.0, 24, 23.10, 17319.0, 3.462 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bands);
        Engine engine;
        Engine::Settings s;
        s.bands = c.bands;
        engine.setSettings (s);
        engine.prepare (c.rate);
        const auto& bank = engine.activeBank();
        ASSERT_EQ (bank.count, c.bands);
        const auto low = designOf (bank.modulator, 0, c.rate),
                   high = designOf (bank.modulator, c.bands - 1, c.rate);
        EXPECT_NEAR (low.centre, c.lowest, c.lowest * 0.01);
        EXPECT_NEAR (high.centre, c.highest, c.highest * 0.002);
        // The Q is the centre over the distance between edges half a step either side; for 16
        // bands that is 1 / (1.241 - 0.806), about 2.30.
        EXPECT_NEAR (low.q, c.q, 0.01);
        // Equal ratios from band to band.
        const double ratio = designOf (bank.modulator, 1, c.rate).centre / low.centre;
        EXPECT_NEAR (high.centre / designOf (bank.modulator, c.bands - 2, c.rate).centre, ratio, 1e-6);
        // No formant shift: the carrier bands sit on the modulator's.
        EXPECT_NEAR (designOf (bank.carrier, 3, c.rate).centre, designOf (bank.modulator, 3, c.rate).centre,
                     1e-6);
    }
}

TEST (VocoderEngine, AtNinetySixKilohertzTheBandsAreThoseOfFortyEight)
{
    Engine at48, at96;
    at48.prepare (48000.0);
    at96.prepare (96000.0);
    // The same centre is half the angle per sample at twice the rate, so each bank is read back
    // with its own rate.
    for (int band = 0; band < 24; ++band)
        EXPECT_NEAR (designOf (at96.activeBank().modulator, band, 96000.0).centre,
                     designOf (at48.activeBank().modulator, band, 48000.0).centre, 1e-6)
            << band;
}

TEST (VocoderEngine, BandwidthScalesQAndFormantShiftsTheCarrierBands)
{
    Engine engine;
    Engine::Settings s;
    s.bands = 16;
    s.bandwidth = 0.5;
    s.formant = 1.0;
    prepareWith (engine, s);
    const auto& bank = engine.activeBank();
    // Half the bandwidth doubles the Q of 2.298 that 16 bands have at 48 kHz.
    EXPECT_NEAR (designOf (bank.modulator, 4, 48000.0).q, 4.60, 0.02);
    // A formant of 1 doubles the carrier's centres and leaves the modulator's alone. Band 4 lies
    // near 140 Hz, so its double is still far below the top of the range.
    EXPECT_NEAR (designOf (bank.carrier, 4, 48000.0).centre,
                 2.0 * designOf (bank.modulator, 4, 48000.0).centre, 1e-6);
}

TEST (VocoderEngine, ABandChangeCrossfadesOverTwentyMillisecondsWithoutAStep)
{
    Engine engine;
    Engine::Settings s;
    s.bands = 8;
    s.externalCarrier = true;
    s.autoGain = false;
    prepareWith (engine, s);
    const auto input = [] (int n)
    {
        const float x = (float) (0.5 * std::sin (2.0 * pi * 220.0 * n / 48000.0));
        return std::array<float, 2> { x, x };
    };
    float previous = 0.0f, steadyStep = 0.0f;
    int n = 0;
    for (; n < 9600; ++n)
    {
        const float out = engine.processSample (input (n), input (n), true, false).out[0];
        // The largest step is taken from the second half of the run, so that the filters' onset
        // does not loosen the bound used below.
        if (n > 4800)
            steadyStep = std::max (steadyStep, std::abs (out - previous));
        previous = out;
    }
    s.bands = 32;
    engine.setSettings (s);
    ASSERT_TRUE (engine.crossfading());
    float fadeStep = 0.0f;
    int fadeLength = 0;
    // The cap ends the loop if the fade never finishes, and the length check then fails.
    while (engine.crossfading() && fadeLength < 5000)
    {
        const auto& result = engine.processSample (input (n), input (n), true, false);
        // On the first pass previous is still the last sample before the change, so a jump at the
        // switch itself is caught too.
        fadeStep = std::max (fadeStep, std::abs (result.out[0] - previous));
        previous = result.out[0];
        ++fadeLength;
        ++n;
        // The old count is reported during the fade; the sample that completes it already reports
        // the new one.
        if (engine.crossfading())
            EXPECT_EQ (result.bandCount, 8);
        else
            EXPECT_EQ (result.bandCount, 32);
    }
    // 20 ms at 48 kHz is 0.02 * 48000 = 960 samples.
    EXPECT_EQ (fadeLength, 960);
    EXPECT_EQ (engine.activeBank().count, 32);
    // The fade may step half as far again as the steady tone did; the small constant keeps the
    // bound usable when that step is tiny.
    EXPECT_LT (fadeStep, 1.5f * steadyStep + 1e-4f);
}

TEST (VocoderEngine, FreezeHoldsTheLevelsAndResamplesThemOntoANewCount)
{
    Engine engine;
    Engine::Settings s;
    s.bands = 16;
    prepareWith (engine, s);
    // A rising chirp gives every band a different level.
    double phase = 0.0;
    Engine::SampleResult last;
    for (int n = 0; n < 24000; ++n)
    {
        phase += 2.0 * pi * (50.0 + 400.0 * n / 24000.0) / 48000.0;
        const float x = (float) (0.3 * std::sin (phase));
        last = engine.processSample ({ 0.0f, 0.0f }, { x, x }, true, false);
    }
    s.freeze = true;
    engine.setSettings (s);
    // The modulator is silent from here on, so the levels read now must come from the hold, not
    // from the input.
    const auto held = engine.processSample ({ 0.0f, 0.0f }, { 0.0f, 0.0f }, true, false);
    EXPECT_TRUE (held.freezeActive);
    for (int n = 0; n < 4800; ++n)
        engine.processSample ({ 0.0f, 0.0f }, { 0.9f, -0.9f }, true, false);
    const auto stillHeld = engine.processSample ({ 0.0f, 0.0f }, { 0.0f, 0.0f }, true, false);
    // Equality is exact, because even a slow release over the 4800 samples between would show.
    for (int band = 0; band < 16; ++band)
        EXPECT_EQ (stillHeld.bandLevels[(std::size_t) band], held.bandLevels[(std::size_t) band]) << band;

    s.bands = 8;
    engine.setSettings (s);
    Engine::SampleResult after;
    // The last pass completes the fade, so the result kept is the first to report the new bank.
    while (engine.crossfading())
        after = engine.processSample ({ 0.0f, 0.0f }, { 0.0f, 0.0f }, true, false);
    ASSERT_EQ (after.bandCount, 8);
    // New band i reads the old at (i + 0.5) * 2 - 0.5, halfway between old bands 2i and 2i + 1.
    for (int band = 0; band < 8; ++band)
    {
        // Band 0 reads position 0.5, the mean of old bands 0 and 1; band 7 reads 14.5, the mean of
        // 14 and 15.
        const float expected = 0.5f * (held.bandLevels[(std::size_t) (2 * band)] +
                                       held.bandLevels[(std::size_t) (2 * band + 1)]);
        EXPECT_NEAR (after.bandLevels[(std::size_t) band], expected, 1e-6f) << band;
    }
    // Slots at and past the band count read zero, not levels left over from the larger bank.
    EXPECT_EQ (after.bandLevels[8], 0.0f);
}

TEST (VocoderEngine, RobotPlaysCThreePlusTheTranspositionWhateverKeyIsHeld)
{
    const std::pair<int, double> cases[] = { { 60, 0.0 }, { 91, 0.0 }, { 30, 7.0 }, { 72, -12.0 } };
    for (const auto& [key, transpose] : cases)
    {
        Engine engine;
        auto s = quietSine();
        s.character = 1;
        s.transpose = transpose;
        prepareWith (engine, s);
        engine.noteOn (1, key, 1.0f);
        // 130.81 Hz is MIDI note 48. A transposition of 7 gives 196.00 Hz and one of -12 gives
        // 65.41 Hz, whatever the key. The tolerance of 0.2 % is far inside a semitone, which is
        // about 6 %.
        const double expected = 130.8127826502993 * std::exp2 (transpose / 12.0);
        EXPECT_NEAR (frequencyOf (carrierOf (engine, 48000), 48000.0), expected, expected * 0.002)
            << key << " " << transpose;
    }
}

TEST (VocoderEngine, HeldKeysAreSnappedToTheScaleWhenScaleFollowIsOn)
{
    struct Case
    {
        int scale;
        double transpose, expectedNote;
    };
    // Key 61 lifted by a fraction: the nearest allowed note of each scale.
    const Case cases[] = { { 2, 0.4, 61.0 }, { 0, 0.4, 62.0 }, { 1, 2.3, 63.0 }, { 0, 4.3, 65.0 } };
    for (const auto& c : cases)
    {
        Engine engine;
        auto s = quietSine();
        s.scaleFollow = true;
        s.scale = c.scale;
        s.transpose = c.transpose;
        prepareWith (engine, s);
        // Snapping follows the transposition: 61 + 0.4 = 61.4 goes to 61 in scale 2 but to 62 in
        // scale 0, which does not hold 61. Likewise 61 + 2.3 = 63.3 goes to 63 in scale 1.
        engine.noteOn (1, 61, 1.0f);
        const double expected = 440.0 * std::exp2 ((c.expectedNote - 69.0) / 12.0);
        EXPECT_NEAR (frequencyOf (carrierOf (engine, 24000), 48000.0), expected, expected * 0.003)
            << c.transpose;
    }
}

TEST (VocoderEngine, WithoutAKeyMidiFollowIsSilentAndTrackingWithoutPitchIsNoiseOnly)
{
    {
        Engine engine;
        auto s = quietSine();
        // Noise at full level shows that the silence comes from the missing key and not from a low
        // noise setting.
        s.noise = 0.0;
        prepareWith (engine, s);
        for (float x : carrierOf (engine, 4800))
            ASSERT_EQ (x, 0.0f);
    }
    {
        Engine engine;
        Engine::Settings s;
        s.pitchTracking = true;
        // -20 dB is an amplitude of 0.1, the noise peak the bounds below are worked from.
        s.noise = -20.0;
        prepareWith (engine, s);
        const auto carrier = carrierOf (engine, 4800);
        double energy = 0.0;
        for (float x : carrier)
            energy += (double) x * x;
        const double rms = std::sqrt (energy / (double) carrier.size());
        // Uniform noise of peak 0.1 has an RMS of 0.058; the brightness filter takes a little off.
        EXPECT_GT (rms, 0.02);
        EXPECT_LT (rms, 0.06);
    }
}

TEST (VocoderEngine, ATrackedPitchEndsAFifthOfASecondAfterTheLastDetection)
{
    Engine engine;
    Engine::Settings s;
    s.midiFollow = false;
    prepareWith (engine, s);
    // The sample counter is passed by reference, so the sine's phase runs on from one call to the
    // next.
    const auto feed = [&engine] (int samples, double amplitude, int& n)
    {
        for (int i = 0; i < samples; ++i, ++n)
        {
            const float x = (float) (amplitude * std::sin (2.0 * pi * 220.0 * n / 48000.0));
            engine.processSample ({ 0.0f, 0.0f }, { x, x }, true, false);
        }
    };
    int n = 0;
    feed (24000, 0.5, n);
    EXPECT_NEAR (engine.trackedPitch(), 220.0, 2.0);
    // The analysis frame (window plus longest lag) still holds the tone for 35 ms after it stops,
    // and the first failed analysis comes soon after; the pitch must outlast it.
    feed (7200, 0.0, n);
    EXPECT_NEAR (engine.trackedPitch(), 220.0, 2.0);
    // The silence now totals 300 ms. A hold of 200 ms, even counted from a detection 35 ms after
    // the tone stopped, is over by then, while the 150 ms checked above lay inside it. Zero stands
    // for no pitch.
    feed (7200, 0.0, n);
    EXPECT_EQ (engine.trackedPitch(), 0.0);
}

TEST (VocoderEngine, TheGateAtZeroDecibelsClosesTheBandsAndTheSibilance)
{
    Engine engine;
    Engine::Settings s;
    s.gate = 0.0;
    s.externalCarrier = true;
    s.autoGain = false;
    s.sibilance = 1.0;
    prepareWith (engine, s);
    Engine::SampleResult result;
    for (int n = 0; n < 4800; ++n)
    {
        // A peak of 0.9 is -0.9 dB, just below the 0 dB threshold. The carrier gets the same loud
        // signal, so a silent output cannot be put down to a missing carrier.
        const float x = (n % 2 == 0) ? 0.9f : -0.9f;
        result = engine.processSample ({ x, x }, { x, x }, true, false);
    }
    for (float level : result.bandLevels)
        EXPECT_EQ (level, 0.0f);
    EXPECT_EQ (result.out[0], 0.0f);
}

TEST (VocoderEngine, InvalidModulatorMixAndBypassDecideWhatIsHeard)
{
    struct Case
    {
        double mix, output;
        bool valid, bypass;
        float expected; ///< times the input
    };
    // An invalid modulator silences the wet path but leaves the dry one: 6 dB is a gain of
    // 10^(6/20) = 1.995. Bypass passes the input at unity, ignoring both the mix and the 6 dB of
    // output gain.
    const Case cases[] = {
        { 1.0, 0.0, false, false, 0.0f },
        { 0.0, 6.0, false, false, 1.9952623f },
        { 0.0, -6.0, true, false, 0.5011872f },
        { 1.0, 6.0, true, true, 1.0f },
    };
    for (const auto& c : cases)
    {
        Engine engine;
        Engine::Settings s;
        s.mix = c.mix;
        s.output = c.output;
        prepareWith (engine, s);
        // Checking starts with the first samples, so mix and output must be in force at once; a
        // ramp up to them would exceed the tolerance.
        for (int n = 0; n < 2000; ++n)
        {
            const float x = 0.3f * (float) std::sin (0.05 * n);
            const auto& result = engine.processSample ({ x, -x }, { x, x }, c.valid, c.bypass);
            ASSERT_NEAR (result.out[0], c.expected * x, 1e-6f) << c.mix << " " << n;
            ASSERT_NEAR (result.out[1], -c.expected * x, 1e-6f) << c.mix << " " << n;
        }
    }
}

TEST (VocoderEngine, VoicesFollowPedalAndChannelMessages)
{
    struct Step
    {
        int kind; ///< 0 note-on, 1 note-off, 2 controller
        int a, b;
        bool soundingAfter;
    };
    // A note-on of velocity 0 ends the note. Controller 64 is the pedal, down at 127 and up at 63;
    // while down it keeps a released key sounding. Controller 120 silences a held key despite the
    // pedal, 123 ends held notes, and 121 resets the pedal and so drops the key it was keeping.
    const std::vector<std::vector<Step>> scripts {
        { { 0, 60, 100, true }, { 0, 60, 0, false } },
        { { 2, 64, 127, false }, { 0, 60, 100, true }, { 1, 60, 0, true }, { 2, 64, 63, false } },
        { { 2, 64, 127, false }, { 0, 60, 100, true }, { 2, 120, 0, false } },
        { { 0, 60, 100, true }, { 2, 123, 0, false } },
        { { 2, 64, 127, false }, { 0, 60, 100, true }, { 1, 60, 0, true }, { 2, 121, 0, false } },
    };
    for (std::size_t script = 0; script < scripts.size(); ++script)
    {
        Engine engine;
        engine.prepare (48000.0);
        for (const auto& step : scripts[script])
        {
            if (step.kind == 0)
                engine.noteOn (3, step.a, (float) step.b / 127.0f);
            else if (step.kind == 1)
                engine.noteOff (3, step.a);
            else
                engine.controller (3, step.a, step.b);
            // No samples are processed, so a voice's level has to change with the message itself
            // and not through an envelope.
            bool sounding = false;
            for (int v = 0; v < Engine::voiceCount; ++v)
                sounding = sounding || engine.voice (v).level > 0.0f;
            EXPECT_EQ (sounding, step.soundingAfter) << script << " " << step.kind << " " << step.a;
        }
    }
}

TEST (VocoderEngine, MessagesOutsideTheChannelOrRangeAreIgnored)
{
    Engine engine;
    Engine::Settings s;
    s.midiChannel = 2;
    prepareWith (engine, s);
    engine.noteOn (1, 60, 1.0f);
    engine.noteOn (0, 60, 1.0f);
    engine.noteOn (2, 128, 1.0f);
    // A NaN velocity fails every ordered comparison, so a plain range test written the wrong way
    // round would let it in. It would then fail the equality with zero below.
    engine.noteOn (2, 60, std::nanf (""));
    for (int v = 0; v < Engine::voiceCount; ++v)
        EXPECT_EQ (engine.voice (v).level, 0.0f);
    engine.noteOn (2, 60, 0.5f);
    // The first valid note lands in voice 0, so the ignored ones took no voice.
    EXPECT_EQ (engine.voice (0).level, 0.5f);
    // A change of channel ends every voice.
    s.midiChannel = 0;
    engine.setSettings (s);
    EXPECT_EQ (engine.voice (0).level, 0.0f);
}

TEST (VocoderEngine, NonFiniteInputCountsAsSilence)
{
    Engine engine;
    Engine::Settings s;
    s.externalCarrier = true;
    prepareWith (engine, s);
    const float nan = std::nanf (""), inf = std::numeric_limits<float>::infinity();
    for (int n = 0; n < 4800; ++n)
    {
        const auto& result = engine.processSample ({ nan, inf }, { -inf, nan }, true, false);
        ASSERT_TRUE (std::isfinite (result.out[0]) && std::isfinite (result.out[1])) << n;
    }
    // Recursive filters keep a NaN in their state for good. Ordinary input afterwards shows that
    // none got in.
    for (int n = 0; n < 480; ++n)
    {
        const float x = 0.5f * (float) std::sin (0.1 * n);
        const auto& result = engine.processSample ({ x, x }, { x, x }, true, false);
        ASSERT_TRUE (std::isfinite (result.out[0]) && std::isfinite (result.out[1])) << n;
    }
}

/** Every output of a crossfading engine playing the given keys over a noisy modulator, with a
    stretch of non-finite input in the middle. */
std::vector<float> renderOf (const Engine::Settings& settings, const std::vector<int>& keys)
{
    Engine engine;
    prepareWith (engine, settings);
    for (const int key : keys)
        engine.noteOn (1, key, 0.8f);
    auto changed = settings;
    // The cases here start from 32 bands and go to 16, so both counts and the fade between them
    // are rendered.
    changed.bands = settings.bands == 32 ? 16 : 32;
    std::vector<float> out;
    // A fixed seed gives both renders the same noise, and unsigned arithmetic wraps by definition.
    std::uint32_t noise = 12345u;
    const float nan = std::nanf (""), inf = std::numeric_limits<float>::infinity();
    for (int n = 0; n < 2400; ++n)
    {
        // The fade takes 960 samples, so it ends before the non-finite stretch begins at 1200.
        if (n == 100)
            engine.setSettings (changed);
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits convert to float exactly, giving noise from 0 up to 0.1 on a sine of
        // about 382 Hz.
        float x = 0.3f * (float) std::sin (0.05 * n) + (float) (noise >> 8) / 16777216.0f * 0.1f;
        if (n >= 1200 && n < 1210)
            x = n % 2 == 0 ? nan : -inf;
        const auto& r = engine.processSample ({ x, -x }, { x, 0.5f * x }, true, false);
        out.insert (out.end(), { r.out[0], r.out[1], r.carrier[0], r.carrier[1] });
        out.insert (out.end(), r.bandLevels.begin(), r.bandLevels.end());
    }
    return out;
}

/** The largest difference between two renders, or infinity when one is finite where the other is not. */
double largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return std::numeric_limits<double>::infinity();
    double largest = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (std::isfinite (a[i]) != std::isfinite (b[i]))
            return std::numeric_limits<double>::infinity();
        // Where both values are NaN, so is the difference, and std::max then returns its first
        // argument. With the arguments swapped the NaN would replace the largest difference so
        // far.
        largest = std::max (largest, std::abs ((double) a[i] - (double) b[i]));
    }
    return largest;
}

// Rows may leave out trailing fields, which then take these defaults.
struct KernelCase
{
    int wave, character;
    std::vector<int> keys;
    double detune = 0.3, stereo = 0.8, transpose = 0.0;
};

Engine::Settings settingsOf (const KernelCase& c)
{
    Engine::Settings s;
    s.wave = c.wave;
    s.character = c.character;
    s.detune = c.detune;
    s.stereo = c.stereo;
    s.transpose = c.transpose;
    s.scaleFollow = true;
    // An empty key list selects the tracked pitch instead of MIDI, so a row without keys still has
    // a pitch source.
    s.pitchTracking = c.keys.empty();
    s.midiFollow = !c.keys.empty();
    s.bands = 32;
    return s;
}

std::vector<float> baselineRenderOf (const KernelCase& c)
{
    // The object must be named: a temporary would end at the semicolon, before the render. As a
    // local it lasts until the returned vector is complete.
    dsp::simd::ScopedBaselineKernels baseline;
    return renderOf (settingsOf (c), c.keys);
}

// The wide kernels run the band filters and the triangle's recurrence by fused multiply-adds, the
// uncut triangle in single precision, so they agree with the plain loops within rounding only. The
// recurrence's error grows with the harmonic and where its cosine is near one, so the table holds
// the lowest and highest notes, every unison spread, character and wave, and lane counts that fill
// vectors and ones that leave a remainder.
TEST (VocoderEngine, TheWideKernelsStayWithinRoundingOfTheBaseline)
{
    // Without these instructions there is no wide render to set against the plain one.
    if (!dsp::simd::hasAvx2Fma())
        GTEST_SKIP() << "no AVX2 with FMA";
    // Transposition asks for notes beyond the MIDI range: key 0 at -24 and key 127 at +24 mean -24
    // and 151. Rows with character 1 play the fixed robot note whatever their key.
    const KernelCase cases[] = {
        { 2, 2, { 48, 51, 54, 57, 60, 63, 66, 69 } },
        { 2, 2, { 60 } },
        { 2, 0, { 40, 52, 64 } },
        { 2, 2, { 100, 112, 127 } },
        { 2, 2, { 79 }, 0.5 },
        { 2, 3, {} },
        { 2, 1, { 30 }, 1.0, 1.0 },
        { 2, 0, { 0, 1, 2 }, 0.0, 0.0, -24.0 },
        { 2, 2, { 0, 24 }, 1.0, 1.0, -24.0 },
        { 2, 3, { 0, 127 }, 0.7, 0.3 },
        { 2, 2, { 120, 127 }, 1.0, 1.0, 24.0 },
        { 2, 0, { 127 }, 0.0, 0.0, 24.0 },
        { 0, 2, { 48, 55, 62 } },
        { 1, 0, { 45, 57 } },
        { 3, 1, { 60, 64 } },
        { 3, 2, { 0, 127 }, 1.0 },
    };
    // 1e-5 of full scale is below -100 dB.
    constexpr double tolerance = 1.0e-5;
    for (const auto& c : cases)
    {
        // The arguments may be evaluated in either order, because the plain kernels are in force
        // only inside baselineRenderOf.
        const double difference = largestDifference (renderOf (settingsOf (c), c.keys), baselineRenderOf (c));
        EXPECT_LE (difference, tolerance) << c.wave << " " << c.character << " " << c.keys.size() << " keys";
    }
}

} // namespace
} // namespace corvane::vocoder
