/*
 * Feeds synthetic tones to the engine and checks its gain, its level and its output against values
 * worked out by hand or against a second engine. Tests of steady behaviour render one second, keep
 * the last quarter and measure each tone's amplitude by correlation. Tests of equivalence run two
 * engines in step on matching input and require equal results, some of them to the bit. An engine
 * is prepared with the rate before it is given settings, and it carries state from sample to
 * sample, so the engines compared must see the same history.
 */
#include "effects/dynamics/deesser/engine/DeEsserEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace corvane::deesser
{
namespace
{
constexpr double rate = 48000.0;

/** The amplitude of the frequency in the signal, by correlation over whole cycles. */
double amplitudeAt (const std::vector<float>& signal, double frequency)
{
    // Whole cycles keep other tones out of the sum: in the 12000 samples kept by render, 200 Hz
    // makes 50 cycles and 7 kHz 1750, so neither leaks into the other. The signal has to hold at
    // least one cycle of the frequency, as the length is the divisor below.
    const int cycles = (int) std::floor (signal.size() * frequency / rate);
    const int length = (int) std::lround (cycles * rate / frequency);
    double re = 0.0, im = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double phase = 2.0 * M_PI * frequency * i / rate;
        re += signal[(size_t) i] * std::cos (phase);
        im += signal[(size_t) i] * std::sin (phase);
    }
    // A sine of amplitude 0.5 sums to 0.5 x 12000 / 2 = 3000, and 2 x 3000 / 12000 gives 0.5 back.
    // Taking the hypotenuse makes the result independent of the tone's phase.
    return 2.0 * std::hypot (re, im) / length;
}

// The phase comes from the sample index, so a signal can be continued from any index without a
// jump.
double sine (double frequency, int i)
{
    return std::sin (2.0 * M_PI * frequency * i / rate);
}

// What render keeps: the left channel, and the extremes of gain and level over the kept samples.
// The starting values, 1 and 0, stand for no reduction and no level.
struct Run
{
    std::vector<float> input, output;
    float smallestGain = 1.0f, largestLevel = 0.0f;
};

/** One second of the signal as both input and key; the last quarter is kept. */
template <typename Signal>
Run render (Engine& engine, Signal signal, bool bypassed = false)
{
    Run run;
    // 48000 samples are run and 12000 kept; the 0.75 s before them let the filters and the gain
    // settle, so the measurements show the steady state.
    const int length = (int) rate, kept = length / 4;
    for (int i = 0; i < length; ++i)
    {
        const float x = (float) signal (i);
        const auto r = engine.processSample (x, x, x, x, bypassed);
        if (i >= length - kept)
        {
            run.input.push_back (x);
            run.output.push_back (r.outputLeft);
            run.smallestGain = std::min (run.smallestGain, r.gain);
            run.largestLevel = std::max (run.largestLevel, r.level);
        }
    }
    return run;
}

// Positive when the output is quieter: 0.5 in and 0.25 out is 6.02 dB.
double lossDb (const Run& run, double frequency)
{
    return 20.0 * std::log10 (amplitudeAt (run.input, frequency) / amplitudeAt (run.output, frequency));
}

// The rate comes first because the limits on the settings depend on it: at 32 kHz the frequency
// stops at 14400 Hz.
Engine prepared (Settings settings)
{
    Engine engine;
    engine.prepare (rate);
    engine.setParameters (settings);
    return engine;
}

TEST (DeEsserEngine, SplitBandLowersTheBandByTheRangeAndLeavesTheLowToneAlone)
{
    Settings bell;
    bell.frequency = 7000.0;
    auto engine = prepared (bell);
    const auto run = render (engine, [] (int i) { return 0.5 * sine (7000.0, i) + 0.3 * sine (200.0, i); });
    EXPECT_NEAR (lossDb (run, 7000.0), 6.0, 0.3) << "15 dB above the threshold, held at the 6 dB range";
    EXPECT_NEAR (lossDb (run, 200.0), 0.0, 0.1);
    // 10^(-6 / 20) = 0.501.
    EXPECT_NEAR (run.smallestGain, 0.5f, 0.01f);
}

TEST (DeEsserEngine, TheReductionIsTheDecibelsOverTheThresholdTimesIntensityUpToTheRange)
{
    // A 7 kHz sine of amplitude 0.5 fills the 7 kHz band: its loudness is its RMS, -9.03 dB.
    const double levelDb = 20.0 * std::log10 (0.5 / std::sqrt (2.0));
    // The level is taken as -9.03 dB. At a threshold of -12 it is 2.97 over, and half of that is
    // 1.48; at -20 it is 10.97 over, and a quarter is 2.74. The third row has the same 2.97 but
    // stops at its range of 2, the fourth lies under its threshold, and the last is only 0.47
    // over.
    struct Case
    {
        double threshold, intensity, range, expectedDb;
    } cases[] = {
        { -12.0, 0.5, 24.0, -(levelDb + 12.0) * 0.5 },
        { -20.0, 0.25, 24.0, -(levelDb + 20.0) * 0.25 },
        { -12.0, 1.0, 2.0, -2.0 },
        { -5.0, 1.0, 24.0, 0.0 },
        { -9.5, 1.0, 24.0, -(levelDb + 9.5) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "threshold " << c.threshold << ", intensity " << c.intensity
                                           << ", range " << c.range);
        Settings s;
        s.frequency = 7000.0;
        s.threshold = c.threshold;
        s.intensity = c.intensity;
        s.range = c.range;
        auto engine = prepared (s);
        const auto run = render (engine, [] (int i) { return 0.5 * sine (7000.0, i); });
        // Two views of one result: the engine's own figure after the last sample, and the deepest
        // gain handed out during the kept quarter.
        EXPECT_NEAR (engine.reductionDb(), c.expectedDb, 0.05);
        EXPECT_NEAR (20.0 * std::log10 (run.smallestGain), c.expectedDb, 0.06);
    }
}

TEST (DeEsserEngine, WideBandLowersEverythingAlike)
{
    // The signal and settings of the split-band test with only this switch changed, so the 200 Hz
    // tone now loses the same 6 dB as the sibilance.
    Settings wide;
    wide.frequency = 7000.0;
    wide.wideBand = true;
    auto engine = prepared (wide);
    const auto run = render (engine, [] (int i) { return 0.5 * sine (7000.0, i) + 0.3 * sine (200.0, i); });
    EXPECT_NEAR (lossDb (run, 7000.0), 6.0, 0.3);
    EXPECT_NEAR (lossDb (run, 200.0), 6.0, 0.3);
}

TEST (DeEsserEngine, NoIntensityOrNoRangeReducesNothing)
{
    struct Case
    {
        const char* what;
        double intensity, range;
    } cases[] = { { "intensity 0", 0.0, 12.0 }, { "range 0", 1.0, 0.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Settings s;
        s.frequency = 7000.0;
        // The tone's RMS is about -3.9 dB, some 76 dB over this threshold, so only the zero
        // intensity or the zero range can hold the gain at 1.
        s.threshold = -80.0;
        s.intensity = c.intensity;
        s.range = c.range;
        auto engine = prepared (s);
        const auto run = render (engine, [] (int i) { return 0.9 * sine (7000.0, i); });
        EXPECT_EQ (run.smallestGain, 1.0f);
        // Exact equality: with no reduction, and mix and trim at their defaults, the samples must
        // come through unaltered and not merely close.
        EXPECT_EQ (run.output, run.input);
    }
}

TEST (DeEsserEngine, TheSibilantDetectorIgnoresALoudKeyWithLittleInTheBand)
{
    // A loud low tone: its band share is about a hundredth, far under the tenth that counts.
    const auto lowTone = [] (int i) { return 0.9 * sine (200.0, i) + 0.05 * sine (6200.0, i); };
    for (const bool sibilant : { true, false })
    {
        SCOPED_TRACE (sibilant ? "Sibilant" : "Level");
        Settings s;
        s.threshold = -80.0;
        // With the plain level detector the 6.2 kHz tone counts by itself: its RMS of -29 dB is 51
        // over the threshold, so the reduction runs to the full 6 dB range.
        s.sibilantDetector = sibilant;
        auto engine = prepared (s);
        const auto run = render (engine, lowTone);
        if (sibilant)
        {
            EXPECT_EQ (run.largestLevel, 0.0f);
            EXPECT_GT (run.smallestGain, 0.9999f) << "only the start's filter ringing is left to release";
        }
        else
            EXPECT_NEAR (run.smallestGain, 0.5f, 0.01f);
    }
}

TEST (DeEsserEngine, NoMixGivesTheInputTimesTheTrimWhateverTheReduction)
{
    Settings s;
    s.threshold = -80.0;
    s.mix = 0.0;
    s.trim = 6.0;
    auto engine = prepared (s);
    // 6 dB is a factor of 1.995. The trim still applies when the mix is 0.
    const double trimGain = std::pow (10.0, 6.0 / 20.0);
    for (int i = 0; i < 4800; ++i)
    {
        const float x = (float) (0.7 * sine (6200.0, i));
        // The right channel is the left one inverted, so a swap or a sum of the channels would
        // show.
        const auto r = engine.processSample (x, -x, x, -x, false);
        ASSERT_NEAR (r.outputLeft, x * trimGain, 1e-6) << i;
        ASSERT_NEAR (r.outputRight, -x * trimGain, 1e-6) << i;
    }
    // The reduction was really at work, so the match above comes from the mix and not from an idle
    // engine.
    EXPECT_LT (engine.reductionDb(), -5.9);
}

TEST (DeEsserEngine, BypassedPassesTheInputExactlyWhileDetectionFollowsTheKey)
{
    // A trim of -12 dB would be plain in the output if bypass let it through.
    Settings s;
    s.trim = -12.0;
    s.threshold = -60.0;
    // Two engines with the same settings and key, run in step; they differ only in the bypass
    // argument.
    auto bypassed = prepared (s), active = prepared (s);
    for (int i = 0; i < 4800; ++i)
    {
        const float x = (float) (0.4 * sine (6200.0, i) + 0.3 * sine (300.0, i));
        const float key = (float) (0.6 * sine (7000.0, i));
        const auto b = bypassed.processSample (x, 0.5f * x, key, key, true);
        const auto a = active.processSample (x, 0.5f * x, key, key, false);
        ASSERT_EQ (b.outputLeft, x) << i;
        // The right input is half the left, so this also tells the channels apart.
        ASSERT_EQ (b.outputRight, 0.5f * x) << i;
        ASSERT_EQ (b.gain, 1.0f) << i;
        // The level and ratio have to match the active engine's sample by sample, although the
        // gain handed out is held at 1.
        ASSERT_EQ (b.level, a.level) << i;
        ASSERT_EQ (b.ratio, a.ratio) << i;
    }
    EXPECT_EQ (bypassed.reductionDb(), active.reductionDb()) << "leaving bypass continues the reduction";
    EXPECT_LT (bypassed.reductionDb(), -5.9);
}

TEST (DeEsserEngine, SettingsAreLimitedToTheirRangesAndNonNumbersTakeTheDefaults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        // The field is a pointer to member, so one loop can set and read back whichever setting a
        // row names.
        double sampleRate;
        double Settings::*field;
        // The frequency's upper limit is the lower of 16000 and 0.45 x the rate: 14400 at 32 kHz,
        // but 16000 at 48 kHz, where 0.45 x the rate is 21600. At 8 kHz the limit is 3600, so the
        // default of 6200 that replaces a non-number is itself limited.
        double given, expected;
    } cases[] = {
        { 32000.0, &Settings::frequency, 16000.0, 14400.0 },
        { 48000.0, &Settings::frequency, 20000.0, 16000.0 },
        { 48000.0, &Settings::frequency, 10.0, 1000.0 },
        { 48000.0, &Settings::frequency, nan, 6200.0 },
        { 8000.0, &Settings::frequency, nan, 3600.0 },
        { 48000.0, &Settings::q, 40.0, 10.0 },
        { 48000.0, &Settings::q, nan, 3.0 },
        { 48000.0, &Settings::attack, -1.0, 0.0 },
        { 48000.0, &Settings::release, 5000.0, 1000.0 },
        { 48000.0, &Settings::threshold, nan, -24.0 },
        { 48000.0, &Settings::range, 30.0, 24.0 },
        { 48000.0, &Settings::intensity, 2.0, 1.0 },
        { 48000.0, &Settings::mix, nan, 1.0 },
        { 48000.0, &Settings::trim, -40.0, -24.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.sampleRate << " Hz, given " << c.given);
        Engine engine;
        engine.prepare (c.sampleRate);
        Settings s;
        s.*(c.field) = c.given;
        engine.setParameters (s);
        // Exact comparison works because limits and defaults are stored as they are, with no
        // arithmetic that rounds.
        EXPECT_EQ (engine.settings().*(c.field), c.expected);
    }
}

// Settings handed again unchanged cost nothing; each field must still be seen when it moves.
TEST (DeEsserEngine, EverySettingTakesEffectWhenItChangesAndTheSameSettingsChangeNothing)
{
    struct Case
    {
        // One row per setting, each changing a single field. A setting added to the engine needs a
        // row here to be covered.
        const char* name;
        void (*change) (Settings&);
    };
    const Case cases[] = {
        { "frequency", [] (Settings& s) { s.frequency = 5000.0; } },
        { "q", [] (Settings& s) { s.q = 1.0; } },
        { "attack", [] (Settings& s) { s.attack = 20.0; } },
        { "release", [] (Settings& s) { s.release = 10.0; } },
        { "threshold", [] (Settings& s) { s.threshold = -50.0; } },
        { "range", [] (Settings& s) { s.range = 3.0; } },
        { "intensity", [] (Settings& s) { s.intensity = 0.5; } },
        { "mix", [] (Settings& s) { s.mix = 0.5; } },
        { "trim", [] (Settings& s) { s.trim = -3.0; } },
        { "wide band", [] (Settings& s) { s.wideBand = true; } },
        { "level detector", [] (Settings& s) { s.sibilantDetector = false; } },
        { "high-pass filter", [] (Settings& s) { s.highPassFilter = true; } },
    };
    // Swelling sibilance under a louder low tone, so the band holds a small share of the key and the
    // reduction moves, above the threshold and short of the range.
    const auto signal = [] (int i)
    { return 0.08 * (0.6 + 0.4 * sine (5.0, i)) * sine (6200.0, i) + 0.6 * sine (300.0, i); };
    // Renders a stretch that starts at the given index, so consecutive calls on one engine form an
    // unbroken signal.
    const auto renderFrom = [&] (Engine& engine, int from, int count)
    {
        std::vector<float> output;
        for (int i = from; i < from + count; ++i)
        {
            const auto x = (float) signal (i);
            output.push_back (engine.processSample (x, x, x, x, false).outputLeft);
        }
        return output;
    };
    Settings defaults;
    // Over the 4800 samples rendered the 6.2 kHz tone swells from an RMS of -29.4 dB to -24.9 and
    // back, about 11 to 15 dB over this threshold, which leaves room under the 24 dB range.
    defaults.threshold = -40.0;
    defaults.range = 24.0;
    auto reference = prepared (defaults);
    // The reference takes its settings once. Its second stretch is what an engine left alone
    // gives, and the cases below are compared with it.
    const auto before = renderFrom (reference, 0, 2400);
    const auto after = renderFrom (reference, 2400, 2400);
    {
        SCOPED_TRACE ("unchanged");
        auto again = prepared (defaults);
        EXPECT_EQ (renderFrom (again, 0, 2400), before);
        // Handing over equal settings in mid-signal must not restart a filter or the gain; either
        // would change the samples that follow.
        again.setParameters (defaults);
        EXPECT_EQ (renderFrom (again, 2400, 2400), after);
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto engine = prepared (defaults);
        // Brings the engine to the state the reference had after its first stretch, so any
        // difference afterwards comes from the changed setting.
        renderFrom (engine, 0, 2400);
        Settings changed = defaults;
        c.change (changed);
        engine.setParameters (changed);
        EXPECT_NE (renderFrom (engine, 2400, 2400), after);
    }
}

TEST (DeEsserEngine, NonFiniteSamplesCountAsSilence)
{
    Settings s;
    s.threshold = -60.0;
    // One engine gets the bad samples, the other gets zeros in their place, and the results must
    // be equal throughout.
    auto poisoned = prepared (s), clean = prepared (s);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 4800; ++i)
    {
        const float x = (float) (0.5 * sine (6200.0, i));
        // Every 97th sample from the first on, 50 in all, with NaN and both infinities spread over
        // the input and the key.
        const bool bad = i % 97 == 0;
        const auto p =
            poisoned.processSample (bad ? nan : x, bad ? inf : x, bad ? -inf : x, bad ? nan : x, false);
        const auto c =
            clean.processSample (bad ? 0.0f : x, bad ? 0.0f : x, bad ? 0.0f : x, bad ? 0.0f : x, false);
        ASSERT_EQ (p.outputLeft, c.outputLeft) << i;
        ASSERT_EQ (p.outputRight, c.outputRight) << i;
        ASSERT_EQ (p.gain, c.gain) << i;
        // A recursive filter that took in one NaN would keep it in its state, so the samples after
        // a bad one matter as much as the bad one itself.
        ASSERT_TRUE (std::isfinite (p.outputLeft)) << i;
    }
}
TEST (DeEsserEngine, AKeyThatIsTheInputGivesWhatAKeyFilterOfItsOwnGives)
{
    // The reference's key differs from the input only in the sign of its zeros, which the filters
    // cannot tell apart once the signal has moved, so it gives the same results while its key filter
    // runs on its own from the first sample.
    struct Case
    {
        const char* name;
        int outsideFrom, outsideTo; // samples keyed by a quieter copy of the input
    };
    // The span is half open, so 0 to 0 is empty. In the second case the key leaves the input at
    // sample 3000 and returns at 9000, so both changes happen while the filters hold a signal.
    const Case cases[] = { { "the input throughout", 0, 0 }, { "an outside key for a while", 3000, 9000 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Settings settings;
        settings.threshold = -40.0;
        // The first engine is handed the input's own bits as its key; the second gets a key of
        // equal value whose zeros may differ in sign.
        Engine shared, own;
        for (auto* engine : { &shared, &own })
        {
            engine->prepare (rate);
            engine->setParameters (settings);
        }
        for (int i = 0; i < 12000; ++i)
        {
            const auto left = (float) (0.5 * sine (6500.0, i) * sine (3.0, i) + 0.2 * sine (300.0, i));
            const auto right = (float) (0.3 * sine (7100.0, i + 17) + 0.1 * sine (200.0, i));
            const bool outside = i >= c.outsideFrom && i < c.outsideTo;
            const float keyLeft = outside ? 0.5f * left : left, keyRight = outside ? 0.5f * right : right;
            const float zero = i % 1000 == 0 ? 0.0f : 1.0f; // zeros now and then, the first sample one
            const auto a =
                shared.processSample (left * zero, right * zero, keyLeft * zero, keyRight * zero, false);
            // A negative zero equals a positive one in a comparison but has other bits. At sample
            // 0 the left input is +0 and this key is -0, so the two already differ there.
            const auto b = own.processSample (left * zero, right * zero, zero == 0.0f ? -0.0f : keyLeft,
                                              zero == 0.0f ? -0.0f : keyRight, false);
            // Compares the bytes of the whole result, which is stricter than equality: it tells -0
            // from +0. It needs a result type without padding, whose bytes would be undefined.
            ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0) << "sample " << i;
        }
    }
}

TEST (DeEsserEngine, ChunksGiveTheBitsOfOneSampleAtATime)
{
    struct Case
    {
        // Each row names a path through the engine: how to change the settings, whether the key
        // comes from outside and whether it runs bypassed.
        const char* name;
        void (*change) (Settings&);
        bool outsideKey, bypassed;
    };
    const Case cases[] = {
        { "split band, sibilant", [] (Settings&) {}, false, false },
        { "wide band, level", [] (Settings& s) { s.wideBand = true, s.sibilantDetector = false; }, false,
          false },
        { "high pass, outside key", [] (Settings& s) { s.highPassFilter = true; }, true, false },
        { "partial reduction",
          [] (Settings& s) { s.intensity = 0.3, s.range = 24.0, s.mix = 0.7, s.trim = 3.0; }, true, false },
        { "bypassed", [] (Settings&) {}, true, true },
    };
    // Lengths that leave every remainder of four and two, and whole chunks.
    const int lengths[] = { 1, 7, Engine::chunkSize, 13, 2, Engine::chunkSize, 3, 30 };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Settings settings;
        settings.threshold = -50.0;
        c.change (settings);
        auto single = prepared (settings), chunked = prepared (settings);
        std::vector<float> left, right, keyLeft, keyRight;
        // The 9 Hz envelope is positive for the first 2667 samples, silent until about 5333 and
        // rising again at the end, so the run covers attack, release and a second attack, and
        // still reduces when it stops.
        for (int i = 0; i < 6000; ++i)
        {
            // A burst of sibilance that comes and goes over a low tone, a poisoned sample now and then.
            const double burst = 0.6 * sine (7000.0, i) * std::max (0.0, sine (9.0, i));
            left.push_back (i % 701 == 5 ? nan : (float) (burst + 0.3 * sine (200.0, i)));
            right.push_back ((float) (0.8 * burst + 0.2 * sine (150.0, i + 11)));
            // Copied from the input just pushed, so that the key has the same bits, the NaN
            // samples included.
            keyLeft.push_back (c.outsideKey ? (float) (0.5 * sine (6100.0, i)) : left.back());
            keyRight.push_back (c.outsideKey ? (float) (0.25 * sine (8300.0, i)) : right.back());
        }
        SampleResult results[Engine::chunkSize];
        // The lengths are used in turn, over and over, so chunk borders fall at changing places in
        // the signal.
        for (int from = 0, n = 0; from < (int) left.size(); ++n)
        {
            // The last chunk is cut to what is left, so no read goes past the 6000 samples.
            const int count = std::min (lengths[n % std::size (lengths)], (int) left.size() - from);
            const auto at = (size_t) from;
            chunked.processChunk (&left[at], &right[at], &keyLeft[at], &keyRight[at], count, c.bypassed,
                                  results);
            // The single-sample engine is then taken over the same stretch, so the two are level
            // again before the next chunk.
            for (int j = 0; j < count; ++j)
            {
                const auto i = at + (size_t) j;
                const auto expected =
                    single.processSample (left[i], right[i], keyLeft[i], keyRight[i], c.bypassed);
                ASSERT_EQ (std::memcmp (&expected, &results[j], sizeof expected), 0) << "sample " << i;
            }
            from += count;
        }
        // The state left behind has to agree as well, not just the results handed out.
        EXPECT_EQ (single.reductionDb(), chunked.reductionDb());
        // Guards the test itself: with no reduction the comparison would say nothing about the
        // gain's arithmetic.
        EXPECT_LT (single.reductionDb(), -0.5) << "the run reduces";
    }
}
} // namespace
} // namespace corvane::deesser
