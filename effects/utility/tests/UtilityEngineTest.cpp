/*
 * Drives the engine directly with generated noise, sines and impulses and holds the output against
 * formulas, a second engine or recorded hashes. Most tests take a settled engine from
 * preparedEngine and push a copy of the signal through run, which can change the settings once at
 * a block's start. Tests that depend on block lengths, on the kernel in use or on several changes
 * call process themselves. The engine keeps its state between blocks, so a signal has to go
 * through in order.
 */
#include "effects/utility/UtilityEngine.h"
#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace corvane::utility
{
namespace
{
constexpr double rate = 48000.0;
constexpr int fadeSamples = 480; // 10 ms at 48 kHz

using Settings = Engine::Settings;

// Both channels must keep the same length: size() reads the left one alone, and run() uses it for
// both.
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (int count = 0)
        : left ((size_t) count, 0.0f)
        , right ((size_t) count, 0.0f)
    {
    }
    int size() const { return (int) left.size(); }
};

// Each draw from [0, 1) is mapped to [-amplitude, amplitude). The channels take turns on one
// generator, so they differ from each other, while the same seed repeats the same signal.
Stereo noise (int count, int seed, float amplitude = 0.5f)
{
    Stereo s (count);
    juce::Random random (seed);
    for (int i = 0; i < count; ++i)
    {
        s.left[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * amplitude;
        s.right[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * amplitude;
    }
    return s;
}

// Both sines start at phase zero, so equal frequencies with equal amplitudes make a mono signal,
// and with opposite amplitudes a pure side signal.
Stereo sines (int count, double leftHz, double rightHz, float leftAmplitude, float rightAmplitude)
{
    Stereo s (count);
    for (int i = 0; i < count; ++i)
    {
        s.left[(size_t) i] = leftAmplitude * (float) std::sin (2.0 * M_PI * leftHz * i / rate);
        s.right[(size_t) i] = rightAmplitude * (float) std::sin (2.0 * M_PI * rightHz * i / rate);
    }
    return s;
}

// The reset comes after the settings so that the first sample already runs at their values and not
// on a ramp towards them. Tests that compare from index 0 rely on this.
Engine preparedEngine (const Settings& settings)
{
    Engine engine;
    engine.prepare (rate, 512);
    engine.setSettings (settings, rate);
    engine.reset();
    return engine;
}

/** The signal through the engine in blocks of 256, settings changed before the block holding `at`. */
Stereo run (Engine& engine, Stereo signal, const Settings* later = nullptr, int at = 0)
{
    for (int start = 0; start < signal.size(); start += 256)
    {
        const int count = std::min (256, signal.size() - start);
        // The change takes effect at the start of the block, which can be earlier than `at`: 24000
        // lies in the block from 23808, while 2048 is itself a block start. The signal was taken
        // by value, so the caller still has the input to compare with.
        if (later != nullptr && start <= at && at < start + count)
            engine.setSettings (*later, rate);
        engine.process (signal.left.data() + start, signal.right.data() + start, count);
    }
    return signal;
}

// The range is half open, from `from` up to but not including `to`. An empty range divides by 1
// and gives 0.
double rms (const std::vector<float>& samples, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) samples[(size_t) i] * samples[(size_t) i];
    return std::sqrt (sum / std::max (to - from, 1));
}

// The peak is a magnitude, so negative samples count as well; an empty range gives 0.
float largest (const std::vector<float>& samples, int from = 0)
{
    float peak = 0.0f;
    for (size_t i = (size_t) from; i < samples.size(); ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

// The comparison allows 1e-6 and does not ask for equal bits, because even at the defaults the
// samples pass through arithmetic that rounds.
TEST (UtilityEngine, DefaultsPassTheSignalWithinSplitRounding)
{
    auto engine = preparedEngine ({});
    const auto input = noise (2048, 1);
    const auto output = run (engine, input);
    for (int i = 0; i < input.size(); ++i)
    {
        ASSERT_NEAR (output.left[(size_t) i], input.left[(size_t) i], 1e-6f) << i;
        ASSERT_NEAR (output.right[(size_t) i], input.right[(size_t) i], 1e-6f) << i;
    }
}

// The comparison with zero is exact on purpose. Taken as a plain decibel value, -100 dB is a
// factor of 0.00001 and would leave about 0.000005 of a 0.5 peak, so the bottom of the range has
// to be a true zero gain.
TEST (UtilityEngine, GainAndTrimAtMinusOneHundredSilence)
{
    Settings quietGain, quietTrim;
    quietGain.gainDb = -100.0f;
    quietTrim.outputTrimDb = -100.0f;
    for (const auto& settings : { quietGain, quietTrim })
    {
        auto engine = preparedEngine (settings);
        const auto output = run (engine, noise (1024, 2));
        EXPECT_EQ (largest (output.left), 0.0f);
        EXPECT_EQ (largest (output.right), 0.0f);
    }
}

TEST (UtilityEngine, PanLawsGiveTheirCentreGainsOnTheSignal)
{
    // The centre gains are 1, the root of one half, two to the power of -0.75 and one half, which
    // is about 0, -3, -4.5 and -6 dB. Law 9 does not exist and has to behave like law 0.
    const struct
    {
        int law;
        float centre;
    } laws[] = { { 0, 1.0f }, { 1, 0.70710678f }, { 2, 0.59460356f }, { 3, 0.5f }, { 9, 1.0f } };
    for (const auto& row : laws)
    {
        Settings s;
        s.panLaw = row.law;
        auto engine = preparedEngine (s);
        const auto output = run (engine, sines (512, 440.0, 440.0, 0.5f, 0.5f));
        for (int i = 0; i < output.size(); i += 37)
        {
            const float in = 0.5f * (float) std::sin (2.0 * M_PI * 440.0 * i / rate);
            EXPECT_NEAR (output.left[(size_t) i], in * row.centre, 1e-5f) << row.law;
            EXPECT_NEAR (output.right[(size_t) i], in * row.centre, 1e-5f) << row.law;
        }
    }
    // Fully right under "-3 dB": the left gain is cos (pi / 2).
    const auto right = Engine::panGains (1, 1.0f);
    // Pi / 2 has no exact float, so the cosine may leave a tiny remainder where zero is meant.
    EXPECT_NEAR (right.left, 0.0f, 1e-6f);
    EXPECT_NEAR (right.right, 1.0f, 1e-6f);
}

// Width scales the side alone. With left 0.4 and right 0.2 the mid is 0.3 and the side 0.1: width
// 0 gives 0.3 on both channels, and width 2 gives 0.5 and 0.1.
TEST (UtilityEngine, WidthZeroGivesTheMidAndTwoDoublesTheSide)
{
    const auto input = noise (1024, 3);
    for (const float width : { 0.0f, 2.0f })
    {
        Settings s;
        s.width = width;
        auto engine = preparedEngine (s);
        const auto output = run (engine, input);
        for (int i = 0; i < input.size(); ++i)
        {
            const float mid = (input.left[(size_t) i] + input.right[(size_t) i]) * 0.5f;
            const float side = (input.left[(size_t) i] - input.right[(size_t) i]) * 0.5f * width;
            ASSERT_NEAR (output.left[(size_t) i], mid + side, 1e-6f) << width;
            ASSERT_NEAR (output.right[(size_t) i], mid - side, 1e-6f) << width;
        }
    }
}

TEST (UtilityEngine, MonoBelowTakesTheSideOutOfTheBassOnly)
{
    // A first-order high pass at 120 Hz lets 1 / sqrt (10) of a 40 Hz tone through, which is -10
    // dB, the middle of the first row's range. At 1000 Hz the side has to stay almost whole.
    const struct
    {
        double hz;
        double lowDb, highDb;
    } rows[] = { { 40.0, -11.0, -9.0 },
                 { 1000.0, -0.15, 0.1 } }; // the shared split's high band sits 0.14 dB low
    for (const auto& row : rows)
    {
        Settings s;
        s.monoBelowHz = 120.0f;
        auto engine = preparedEngine (s);
        // All side: the right channel is the left inverted.
        const auto output = run (engine, sines (48000, row.hz, row.hz, 0.5f, -0.5f));
        std::vector<float> side ((size_t) output.size());
        for (int i = 0; i < output.size(); ++i)
            side[(size_t) i] = (output.left[(size_t) i] - output.right[(size_t) i]) * 0.5f;
        // The level is taken over the second half, after the filters have settled; it holds 20
        // whole cycles at 40 Hz and 500 at 1000 Hz. The reference is the RMS of a sine with
        // amplitude 0.5, about 0.354.
        const double db = 20.0 * std::log10 (rms (side, 24000, 48000) / (0.5 / std::sqrt (2.0)));
        EXPECT_GT (db, row.lowDb) << row.hz;
        EXPECT_LT (db, row.highDb) << row.hz;
    }
}

TEST (UtilityEngine, ListenSideOfAMonoSignalIsSilentAndSwapUndoesReversedRouting)
{
    Settings side;
    // Listen 5 is "Side", half the difference of the channels, which is nothing for equal
    // channels.
    side.listen = 5;
    auto engine = preparedEngine (side);
    const auto mono = sines (1024, 300.0, 300.0, 0.5f, 0.5f);
    const auto silent = run (engine, mono);
    EXPECT_LT (largest (silent.left), 1e-6f);
    EXPECT_LT (largest (silent.right), 1e-6f);

    Settings swapped;
    // Route 4 feeds the channels in as R / L and listen 6 swaps them on the way out, so the two
    // exchanges cancel. The noise differs between channels, so one exchange without the other
    // would fail.
    swapped.inputRoute = 4;
    swapped.listen = 6;
    auto swapper = preparedEngine (swapped);
    const auto input = noise (1024, 4);
    const auto output = run (swapper, input);
    for (int i = 0; i < input.size(); ++i)
    {
        ASSERT_NEAR (output.left[(size_t) i], input.left[(size_t) i], 1e-6f) << i;
        ASSERT_NEAR (output.right[(size_t) i], input.right[(size_t) i], 1e-6f) << i;
    }
}

// The impulse of 1.0 is at 0 dB, 6 dB over the threshold. The reported reduction has to be -6 dB
// for each ceiling, so the ceiling's own gain must not be counted in it.
TEST (UtilityEngine, AFullScalePeakUnderAMinusSixThresholdReducesBySixDecibels)
{
    for (const float ceilingDb : { -0.1f, -3.0f, -9.0f })
    {
        Settings s;
        s.limiter = true;
        s.limThresholdDb = -6.0f;
        s.limCeilingDb = ceilingDb;
        auto engine = preparedEngine (s);
        Stereo impulse (512);
        impulse.left[100] = 1.0f;
        run (engine, impulse);
        // The impulse lies in the first of the two blocks and the value is read after the second,
        // so the reduction has to outlast a block until it is cleared.
        EXPECT_NEAR (engine.blockReductionDb(), -6.0f, 0.05f) << ceilingDb;
        engine.clearBlockReduction();
        EXPECT_EQ (engine.blockReductionDb(), 0.0f);
    }
}

TEST (UtilityEngine, NoSampleLeavesTheSettledLimiterAboveTheCeiling)
{
    Stereo impulses (4096);
    // The right channel mirrors the left, with hits at 4095, 3794 and so on. As 4095 is not a
    // multiple of 301, the hits of the two channels never coincide, and the limiter meets peaks
    // that are on one side only. The first one comes at index 0, before the limiter has any past.
    for (int i = 0; i < impulses.size(); i += 301)
        impulses.left[(size_t) i] = impulses.right[(size_t) (impulses.size() - 1 - i)] = 1.8f;
    const struct
    {
        const char* name;
        Stereo input;
    } inputs[] = { { "noise", noise (4096, 5, 1.5f) }, { "impulses", impulses } };
    for (const auto& row : inputs)
    {
        Settings s;
        s.limiter = true;
        s.limThresholdDb = -12.0f;
        s.limCeilingDb = -3.0f;
        // With 6 dB of gain the 1.8 impulses reach about 3.6, far over the threshold of about
        // 0.25.
        s.gainDb = 6.0f;
        auto engine = preparedEngine (s);
        const auto output = run (engine, row.input);
        // -3 dB is about 0.708. The factor 1.00001 in the checks leaves room for float rounding
        // only.
        const float ceiling = std::pow (10.0f, -3.0f * 0.05f);
        EXPECT_LE (largest (output.left), ceiling * 1.00001f) << row.name;
        EXPECT_LE (largest (output.right), ceiling * 1.00001f) << row.name;
        // The lower bound, about 0.64, keeps a limiter that merely mutes or leaves the signal at
        // its threshold from passing.
        EXPECT_GT (largest (output.left), ceiling * 0.9f) << row.name;
    }
}

TEST (UtilityEngine, SoftClipPassesQuietSamplesAndStaysBelowOne)
{
    // Up to a magnitude of 0.7 the rows ask for the exact input. 0.8 may already be bent a little,
    // and the huge input must end near 1 without overflowing; a NaN would fail both comparisons.
    const struct
    {
        float in, low, high;
    } rows[] = { { 0.0f, 0.0f, 0.0f },    { 0.5f, 0.5f, 0.5f },  { -0.7f, -0.7f, -0.7f },
                 { 0.8f, 0.79f, 0.8f },   { 2.0f, 0.99f, 1.0f }, { -50.0f, -1.0f, -0.99f },
                 { 1.0e30f, 0.99f, 1.0f } };
    for (const auto& row : rows)
    {
        EXPECT_GE (softClip (row.in), row.low) << row.in;
        EXPECT_LE (softClip (row.in), row.high) << row.in;
    }
    // The curve must never fall as the input rises. Equal neighbours are allowed, since near 1 the
    // steps become smaller than a float can show.
    for (float x = 0.0f; x < 20.0f; x += 0.01f)
        ASSERT_LE (softClip (x), softClip (x + 0.01f)) << x;
}

// The auto gain has to undo the -12 dB of gain, so the output's level is compared with the input's
// and the ratio should be 1. The signal is one second of noise, two seconds of silence and a tenth
// of a second of noise again.
TEST (UtilityEngine, AutoGainHoldsItsLevelThroughSilence)
{
    Settings s;
    s.autoGain = true;
    s.gainDb = -12.0f;
    auto engine = preparedEngine (s);
    auto signal = noise (48000, 6, 0.2f);
    signal.left.resize (48000 + 96000, 0.0f);
    signal.right.resize (48000 + 96000, 0.0f);
    const auto tail = noise (4800, 7, 0.2f);
    signal.left.insert (signal.left.end(), tail.left.begin(), tail.left.end());
    signal.right.insert (signal.right.end(), tail.right.begin(), tail.right.end());
    const auto input = signal;
    const auto output = run (engine, signal);
    // The level is matched before the silence and, held, straight after it.
    EXPECT_NEAR (rms (output.left, 40000, 48000) / rms (input.left, 40000, 48000), 1.0, 0.1);
    // The second noise begins at 48000 + 96000 = 144000. Only its first 480 samples are measured,
    // so a gain that drifted during the silence shows before it has had long to find its level
    // again.
    const int back = 144000;
    EXPECT_NEAR (rms (output.left, back, back + 480) / rms (input.left, back, back + 480), 1.0, 0.1);
}

// The settings change at 2048, a block start, so the fade's first sample is known exactly. The
// 24000 samples after it give the output trim half a second to move from -6 dB to unity.
TEST (UtilityEngine, BypassFxFadesTheStagesOutInTenMillisecondsAndTrimsToUnity)
{
    Settings on;
    on.dcFilter = on.softClip = on.limiter = on.autoGain = true;
    on.limThresholdDb = -12.0f;
    on.outputTrimDb = -6.0f;
    auto engine = preparedEngine (on);
    auto bypassed = on;
    bypassed.bypassFx = true;
    const int at = 2048;
    const auto input = sines (2048 + 24000, 100.0, 170.0, 0.9f, 0.7f);
    const auto output = run (engine, input, &bypassed, at);

    // Within the fade the limiter still shapes the output; once it is over both channels are the
    // input under one common gain (the trim moving), which reaches unity.
    const auto shaped = [&] (int i)
    {
        // Multiplying each output by the other channel's input tests for a common gain without
        // dividing by an input near zero. With inputs 0.8 and 0.4 and a gain of one half, the
        // outputs 0.4 and 0.2 give 0.16 both times, and the difference is zero whatever the gain
        // is.
        const double l = output.left[(size_t) i] * (double) input.right[(size_t) i];
        const double r = output.right[(size_t) i] * (double) input.left[(size_t) i];
        return std::abs (l - r);
    };
    // The first range stops 20 samples before the fade's end, where little of the stages is left,
    // and the second starts one sample after it, so the last step of the fade is in neither.
    double during = 0.0, after = 0.0;
    for (int i = at; i < at + fadeSamples - 20; ++i)
        during = std::max (during, shaped (i));
    for (int i = at + fadeSamples + 1; i < input.size(); ++i)
        after = std::max (after, shaped (i));
    EXPECT_GT (during, 1e-3);
    EXPECT_LT (after, 1e-6);
    for (int i = input.size() - 256; i < input.size(); ++i)
        ASSERT_NEAR (output.left[(size_t) i], input.left[(size_t) i], 1e-4f) << i;
}

TEST (UtilityEngine, TheIdlePathMatchesTheFullChain)
{
    Settings idle;
    idle.gainDb = -3.0f;
    idle.pan = 0.2f;
    idle.width = 1.3f;
    idle.listen = 3;
    // A limiter that never acts keeps the other engine on the full chain with the same output.
    auto full = idle;
    full.limiter = true;
    full.limThresholdDb = full.limCeilingDb = 0.0f;
    auto fast = preparedEngine (idle), reference = preparedEngine (full);
    // Width 1.3 can raise a 0.4 peak to 0.52 at most, and -3 dB brings that to about 0.37 before
    // the pan, well below the limiter's threshold of 0 dB.
    const auto input = noise (4096, 8, 0.4f);
    const auto a = run (fast, input), b = run (reference, input);
    // Without these two checks both engines could take the same path and the comparison would
    // prove nothing.
    EXPECT_TRUE (fast.idle());
    EXPECT_FALSE (reference.idle());
    for (int i = 0; i < input.size(); ++i)
    {
        ASSERT_NEAR (a.left[(size_t) i], b.left[(size_t) i], 1e-6f) << i;
        ASSERT_NEAR (a.right[(size_t) i], b.right[(size_t) i], 1e-6f) << i;
    }
}

TEST (UtilityEngine, TheIdlePathGivesTheSameBitsOnEveryKernel)
{
    if (!dsp::simd::hasAvx2())
        GTEST_SKIP() << "no AVX2 here: only the baseline kernel runs";
    Settings idle;
    idle.gainDb = -3.0f;
    idle.pan = 0.2f;
    idle.width = 1.3f;
    idle.outputTrimDb = -1.5f;
    const auto input = noise (2000, 9, 0.4f);
    auto wide = preparedEngine (idle), plain = preparedEngine (idle);
    Stereo a = input, b = input;
    // Blocks of odd lengths reach every tail of the eight-wide loop.
    for (int start = 0, count = 1; start < input.size(); start += count, count = count % 23 + 5)
    {
        // The lengths run 1, 6, 11, 16, 21, 26, 8, 13, 18, 23, 5 and on, which covers each
        // remainder from 0 to 7 after groups of eight. The last block is cut to what is left.
        const int n = std::min (count, input.size() - start);
        wide.process (a.left.data() + start, a.right.data() + start, n);
        // The guard is made after the wide engine's call and ends with this pass of the loop, so
        // the plain engine alone runs on the baseline kernels. Moved above that call, it would
        // make both engines run the same code.
        const dsp::simd::ScopedBaselineKernels baseline;
        plain.process (b.left.data() + start, b.right.data() + start, n);
    }
    ASSERT_TRUE (wide.idle());
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

// Folds the bits of each sample into one number, the left channel first and then the right. The
// multiplication after every xor makes the order count, and its unsigned overflow wraps by
// definition. Bits are hashed and not values, so a change in the last digit of a single sample
// gives another hash.
std::uint64_t hashOf (const Stereo& signal)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const auto* channel : { &signal.left, &signal.right })
        for (const float x : *channel)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &x, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
        }
    return hash;
}

TEST (UtilityEngine, EveryStageKeepsTheRoundingsOfTheChainBeforeSettledStepsWereSkipped)
{
    // Recorded before settled smoothers and fades skipped their steps (the first) and before the
    // settled limiter and auto gain shared a pass (the second): stages switched and settings
    // changed between blocks, and a quieter stretch the clip leaves alone.
    struct Change
    {
        // Must be a multiple of 256: the loop compares it with block starts for equality, so a
        // value in between would never be applied. 12032, for example, is the start of block 47.
        int at;
        void (*apply) (Settings&);
    };
    const struct
    {
        const char* name;
        void (*initial) (Settings&);
        std::vector<Change> changes;
        std::uint64_t hash;
    } cases[] = {
        { "every stage",
          [] (Settings& s)
          {
              s.gainDb = -2.0f;
              s.pan = 0.2f;
              s.width = 1.2f;
              s.monoBelowHz = 120.0f;
              s.dcFilter = s.softClip = s.limiter = s.autoGain = true;
              s.limThresholdDb = -6.0f;
              s.outputTrimDb = -1.0f;
          },
          { { 12032, [] (Settings& s) { s.gainDb = 1.0f; } },
            { 16128, [] (Settings& s) { s.outputTrimDb = -3.0f; } },
            { 20992, [] (Settings& s) { s.softClip = false; } },
            { 25088, [] (Settings& s) { s.limThresholdDb = -9.0f; } },
            { 29952, [] (Settings& s) { s.softClip = true; } } },
          0x22ae40e73198b501ull },
        { "limiter and auto gain switched",
          [] (Settings& s)
          {
              s.gainDb = 3.0f;
              s.autoGain = true;
              s.limThresholdDb = -4.0f;
              s.limReleaseMs = 30.0f;
          },
          { { 6144, [] (Settings& s) { s.limiter = true; } },
            { 14080, [] (Settings& s) { s.outputTrimDb = 2.0f; } },
            { 19968, [] (Settings& s) { s.autoGain = false; } },
            { 26112, [] (Settings& s) { s.limiter = false; } },
            { 30976, [] (Settings& s) { s.autoGain = s.limiter = true; } },
            { 40960, [] (Settings& s) { s.bypassFx = true; } } },
          0x6db3081d3008cdd2ull },
    };
    for (const auto& c : cases)
        for (const bool baseline : { false, true })
        {
            // Stays empty on the first round, which uses the kernels the machine offers. On the
            // second it holds the guard until the end of the round, so preparing and every block
            // run on the baseline kernels. Both rounds must reach the same hash.
            std::optional<dsp::simd::ScopedBaselineKernels> forced;
            if (baseline)
                forced.emplace();
            Settings s;
            c.initial (s);
            auto engine = preparedEngine (s);
            auto signal = noise (48000, 12, 0.9f);
            // The last quarter drops from a peak of 0.9 to 0.27, which also lets the limiter and
            // the auto gain react to a falling level.
            for (int i = 36000; i < 48000; ++i)
            {
                signal.left[(size_t) i] *= 0.3f;
                signal.right[(size_t) i] *= 0.3f;
            }
            for (int start = 0; start < signal.size(); start += 256)
            {
                // The changes add up in `s`, each working on what the earlier ones left.
                for (const auto& change : c.changes)
                    if (change.at == start)
                        change.apply (s);
                // Called before every block, changed or not, so the hash also covers setting the
                // same values again.
                engine.setSettings (s, rate);
                engine.process (signal.left.data() + start, signal.right.data() + start,
                                std::min (256, signal.size() - start));
            }
            const auto hash = hashOf (signal);
            // A mismatch prints the new hash in hex, the form the table is written in.
            EXPECT_EQ (hash, c.hash) << c.name << (baseline ? ", baseline kernels " : " ") << std::hex
                                     << hash;
        }
}

// A click is a jump between neighbouring samples, so the largest step of the output is held
// against the largest step of the input. For the left sine, 90 Hz at 0.8, that is about 0.0094,
// and the limit is 2.5 times as much, as a stage may also change the level.
TEST (UtilityEngine, SwitchingAStageOnAfterIdleBlocksIsClickFree)
{
    const struct
    {
        const char* name;
        void (*on) (Settings&);
    } stages[] = {
        { "dcFilter", [] (Settings& s) { s.dcFilter = true; } },
        { "softClip", [] (Settings& s) { s.softClip = true; } },
        { "limiter",
          [] (Settings& s)
          {
              s.limiter = true;
              s.limThresholdDb = -6.0f;
          } },
        { "autoGain", [] (Settings& s) { s.autoGain = true; } },
    };
    const auto input = sines (48000, 90.0, 130.0, 0.8f, 0.6f);
    float inputStep = 0.0f;
    for (int i = 1; i < input.size(); ++i)
        inputStep = std::max (inputStep, std::abs (input.left[(size_t) i] - input.left[(size_t) i - 1]));
    for (const auto& stage : stages)
    {
        Settings s;
        s.gainDb = -2.0f;
        auto engine = preparedEngine (s);
        auto later = s;
        stage.on (later);
        // The change lands at 23808, the start of the block that holds 24000. The range measured
        // below starts before it and runs about 6000 samples past it.
        const auto output = run (engine, input, &later, 24000);
        float step = 0.0f;
        for (int i = 23000; i < 30000; ++i)
            step = std::max (step, std::abs (output.left[(size_t) i] - output.left[(size_t) i - 1]));
        EXPECT_LT (step, 2.5f * inputStep) << stage.name;
    }
}

TEST (UtilityEngine, TheDelayHoldsEveryLengthUpToItsLineInAnyBlocks)
{
    // Lines of a second plus the prepared block and one: 48513 samples here.
    const int line = 48000 + 512 + 1;
    // The signal is longer than the line, so even the longest delay, 48512, leaves more than 11000
    // delayed samples to compare.
    const auto input = noise (60000, 10);
    for (const int delay : { 0, 1, 97, 256, 1000, line - 1, line + 5000 })
    {
        Settings s;
        s.delaySamples = delay;
        auto engine = preparedEngine (s);
        auto signal = input;
        for (int start = 0, size = 97; start < signal.size(); start += size, size = size == 97 ? 4099 : 97)
        {
            // The blocks alternate between 97 and 4099 samples. The longer one is over the 512
            // given to prepare, so the engine has to cope with more than it was prepared for.
            const int count = std::min (size, signal.size() - start);
            engine.process (signal.left.data() + start, signal.right.data() + start, count);
        }
        // A delay past the line is held at its last length: 53513 becomes 48512. Before the first
        // delayed sample arrives the output is silence.
        const int d = std::min (delay, line - 1);
        for (int i = 0; i < signal.size(); ++i)
            ASSERT_NEAR (signal.left[(size_t) i], i < d ? 0.0f : input.left[(size_t) (i - d)], 1e-6f)
                << delay << " at " << i;
    }
}

TEST (UtilityEngine, ADelaySetAfterIdleBlocksAtZeroReadsThePastInput)
{
    // Idle blocks at delay 0 write the lines themselves; the change comes after their write position
    // has wrapped past the lines' end, so both halves of a wrapped write are read back.
    const int line = 48000 + 512 + 1;
    const auto input = noise (70000, 13);
    // 10000 reads back across the first wrap.
    for (const int delay : { 1, 61, 4099, 10000, line - 1 })
    {
        Settings s;
        auto engine = preparedEngine (s);
        auto signal = input;
        int changedAt = -1;
        for (int start = 0, size = 61; start < signal.size(); start += size, size = size == 61 ? 509 : 61)
        {
            if (changedAt < 0 && start >= 55000)
            {
                // Makes sure the blocks so far took the idle path; otherwise the test would not
                // show that this path writes the lines.
                ASSERT_TRUE (engine.idle());
                s.delaySamples = delay;
                engine.setSettings (s, rate);
                changedAt = start;
            }
            engine.process (signal.left.data() + start, signal.right.data() + start,
                            std::min (size, signal.size() - start));
        }
        for (int i = 0; i < signal.size(); ++i)
        {
            // The change comes at 55290, the first block start from 55000 on, and has to act at
            // once, without a glide. The longest delay then reads from 55290 - 48512 = 6778, so
            // the index into the input is never negative.
            const int from = i < changedAt ? i : i - delay;
            ASSERT_NEAR (signal.left[(size_t) i], input.left[(size_t) from], 1e-6f) << delay << " at " << i;
            ASSERT_NEAR (signal.right[(size_t) i], input.right[(size_t) from], 1e-6f) << delay << " at " << i;
        }
    }
}

// The limiter is on so that its threshold takes part in the sound. The settings read back must
// hold the replaced values; a NaN left there would fail, since it equals nothing.
TEST (UtilityEngine, NonFiniteSettingsFallBackToTheirDefaults)
{
    Settings s;
    s.gainDb = s.width = s.pan = s.limThresholdDb = s.outputTrimDb = std::numeric_limits<float>::quiet_NaN();
    s.limiter = true;
    auto engine = preparedEngine (s);
    const auto output = run (engine, noise (1024, 9));
    for (int i = 0; i < output.size(); ++i)
        ASSERT_TRUE (std::isfinite (output.left[(size_t) i]) && std::isfinite (output.right[(size_t) i]))
            << i;
    EXPECT_EQ (engine.settings().gainDb, 0.0f);
    EXPECT_EQ (engine.settings().width, 1.0f);
}
} // namespace
} // namespace corvane::utility
