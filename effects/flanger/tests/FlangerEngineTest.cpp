/*
 * Drives the flanger engine directly, with noise, impulses and ramps, and compares samples, mostly
 * bit for bit. The usual order is setParameters, prepare, then process in place on one or two
 * channels; setParameters comes first so that the engine starts settled on its targets instead of
 * gliding towards them. Many tests render the same input twice along different routes, such as
 * other block sizes, kernel forms or bypass, and demand equal output. Others recover the delay in
 * samples from the output through the helpers in test and check its range, period or fade.
 */
#include "effects/flanger/FlangerEngine.h"
#include "dsp/simd/tests/KernelForms.h"
#include "effects/flanger/tests/FlangerTestSignals.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace corvane::flanger
{
namespace
{
using test::sampleRate;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Repeatable noise from -0.5 to 0.5: the same seed gives the same samples, so two engines can be
// fed alike by calling it twice. The generator relies on unsigned 32-bit arithmetic wrapping
// round, and dividing by 2 to the power 32 brings x into the range from 0 to 1 before the shift.
std::vector<float> noise (int length, int seed)
{
    std::vector<float> signal ((size_t) length);
    std::uint32_t x = (std::uint32_t) seed * 2654435761u + 1u;
    for (auto& sample : signal)
    {
        x = x * 1664525u + 1013904223u;
        sample = (float) ((double) x / 4294967296.0 - 0.5);
    }
    return signal;
}

struct Output
{
    std::vector<float> left, right;
};

/** Noise through a fresh engine in blocks of blockSize; a mono run passes a null right channel. */
Output run (Settings settings, int length, int blockSize = 512, bool mono = false, double rate = sampleRate)
{
    Engine engine;
    // settings is a copy of the caller's, because setParameters takes a reference and writes the
    // sanitised values back into it.
    engine.setParameters (settings);
    engine.prepare (rate);
    Output out { noise (length, 1), mono ? std::vector<float> ((size_t) length, 7.0f) : noise (length, 2) };
    // The last block is cut to what is left: 3000 samples in blocks of 37 are 81 full blocks and
    // one of 3.
    for (int start = 0; start < length; start += blockSize)
        engine.process (out.left.data() + start, mono ? nullptr : out.right.data() + start,
                        std::min (blockSize, length - start), false);
    return out;
}

TEST (FlangerEngine, BeforePrepareNothingIsTouched)
{
    Engine engine;
    std::vector<float> left { 0.5f, -0.25f, 1.0f }, right { 0.1f, 0.2f, 0.3f };
    const auto leftBefore = left, rightBefore = right;
    // Without prepare both the normal and the bypassed call leave the buffers as they are, with no
    // dry delay applied, although dryDelay already answers with the 240 samples of 48 kHz.
    engine.process (left.data(), right.data(), 3, false);
    engine.process (left.data(), right.data(), 3, true);
    EXPECT_EQ (left, leftBefore);
    EXPECT_EQ (right, rightBefore);
    EXPECT_EQ (engine.peak (0), 0.0);
    EXPECT_EQ (engine.peak (1), 0.0);
    EXPECT_EQ (engine.dryDelay(), 240);
}

TEST (FlangerEngine, SanitisingHoldsEveryFieldInItsRange)
{
    struct Case
    {
        const char* what;
        std::function<void (Settings&)> change;
        std::function<bool (const Settings&)> holds;
    };
    // Two rules are at work. A finite value out of range goes to the nearest limit, so feedback -3
    // becomes -0.95, while a value that is not finite goes to the default: an infinite rate
    // becomes 0.25 Hz, not the highest rate.
    const Case cases[] = {
        { "stages 1 is 2", [] (Settings& s) { s.stages = 1; },
          [] (const Settings& s) { return s.stages == 2; } },
        { "stages 9 is 8", [] (Settings& s) { s.stages = 9; },
          [] (const Settings& s) { return s.stages == 8; } },
        { "NaN manual is 5 ms", [] (Settings& s) { s.manual = nan; },
          [] (const Settings& s) { return s.manual == 5.0; } },
        { "infinite rate is the default",
          [] (Settings& s) { s.rate = std::numeric_limits<double>::infinity(); },
          [] (const Settings& s) { return s.rate == 0.25; } },
        { "feedback beyond 0.95 is held", [] (Settings& s) { s.feedback = -3.0; },
          [] (const Settings& s) { return s.feedback == -0.95; } },
        { "a voicing below 0 is subtle", [] (Settings& s) { s.voicing = -4; },
          [] (const Settings& s) { return s.voicing == 0; } },
        { "an extra waveform beyond random is random", [] (Settings& s) { s.waveExtra = 12; },
          [] (const Settings& s) { return s.waveExtra == 3; } },
        { "a high cut below 500 Hz is 500 Hz", [] (Settings& s) { s.highCut = 10.0; },
          [] (const Settings& s) { return s.highCut == 500.0; } },
    };
    for (const auto& c : cases)
    {
        Settings s;
        c.change (s);
        Engine engine;
        engine.setParameters (s);
        // The check reads the caller's own s, since setParameters corrects the settings in place.
        EXPECT_TRUE (c.holds (s)) << c.what;
    }
}

TEST (FlangerEngine, TheLinesAndTheDryDelayFollowTheRate)
{
    // 48000 × 0.021 is a hair above 1008 in doubles, so the line is 1013 long and 1010 usable.
    Settings s = test::delayProbe();
    // The offset shortens the left base and lengthens the right one. The right sweep would then
    // run past the end of its line, so its longest delay is the usable length and not the peak of
    // the waveform.
    s.manual = 10.0;
    s.stereoOffset = 1.0;
    // One second of 48000 samples holds two whole cycles at 2 Hz, so both extremes are reached
    // even though the first 2000 samples, where the lines are still filling, are left out of the
    // search.
    s.rate = 2.0;
    const auto delays = test::engineDelays (s, 48000);
    const auto longest = *std::max_element (delays[1].begin() + 2000, delays[1].end());
    EXPECT_NEAR (longest, 1010.0, 0.02);
    // The left channel's base is half the manual delay: 5 ms, swinging 1 .. 479 samples.
    EXPECT_NEAR (*std::max_element (delays[0].begin() + 2000, delays[0].end()), 479.0, 0.02);
}

TEST (FlangerEngine, TheDryDelayIsFiveMillisecondsOfTheSanitisedRate)
{
    struct Case
    {
        double rate;
        int dryDelay;
    };
    // Five milliseconds are rounded to the nearest sample: 44100 gives 220.5 and so 221, 22050
    // gives 110.25 and so 110. NaN counts as 48 kHz. The extreme rates are held, with 40 samples
    // being 5 ms at 8 kHz and 1920 being 5 ms at 384 kHz.
    for (const auto& c : { Case { 48000.0, 240 }, Case { 44100.0, 221 }, Case { 22050.0, 110 },
                           Case { nan, 240 }, Case { 1000.0, 40 }, Case { 1e9, 1920 } })
    {
        Engine engine;
        Settings s;
        engine.setParameters (s);
        engine.prepare (c.rate);
        EXPECT_EQ (engine.dryDelay(), c.dryDelay) << c.rate;
        // The dry path really is that long: bypassed, an impulse comes out dryDelay samples later.
        std::vector<float> left (2048, 0.0f), right (2048, 0.0f);
        // The impulse starts at 3, so the longest dry delay brings it out at 1923, still inside
        // the buffer of 2048.
        left[3] = right[3] = 1.0f;
        engine.process (left.data(), right.data(), 2048, true);
        EXPECT_EQ (left[(size_t) (3 + c.dryDelay)], 1.0f) << c.rate;
        EXPECT_EQ (right[(size_t) (3 + c.dryDelay)], 1.0f) << c.rate;
    }
}

TEST (FlangerEngine, MonoTakesTheLeftInputAsBothChannelsAndWritesOnlyTheLeft)
{
    const auto mono = run ({}, 6000, 512, true);
    EXPECT_EQ (mono.right, std::vector<float> (6000, 7.0f));

    Engine engine;
    Settings s;
    engine.setParameters (s);
    engine.prepare (sampleRate);
    // Both channels get the very noise that the mono run had on its left. This reference is one
    // block of 6000 against blocks of 512, so the equality also leans on the output being
    // independent of the block size.
    auto left = noise (6000, 1), right = noise (6000, 1);
    engine.process (left.data(), right.data(), 6000, false);
    EXPECT_EQ (mono.left, left);
}

TEST (FlangerEngine, MonoModeAndNoWidthCollapseTheWetToTheMiddle)
{
    struct Case
    {
        const char* what;
        Settings settings;
        bool same;
    };
    // The two inputs are different noise, and a mix of 1 removes the dry signal that would keep
    // the channels apart. Equal outputs then mean that the wet signal itself was folded to the
    // middle.
    const Case cases[] = {
        { "stereo", test::with ([] (Settings& s) { s.mix = 1.0; }), false },
        { "mono mode",
          test::with (
              [] (Settings& s)
              {
                  s.mix = 1.0;
                  s.stereoMode = 0;
              }),
          true },
        { "no width",
          test::with (
              [] (Settings& s)
              {
                  s.mix = 1.0;
                  s.width = 0.0;
              }),
          true },
        { "cross at full width",
          test::with (
              [] (Settings& s)
              {
                  s.mix = 1.0;
                  s.stereoMode = 2;
              }),
          false },
    };
    for (const auto& c : cases)
    {
        Engine engine;
        auto settings = c.settings;
        engine.setParameters (settings);
        engine.prepare (sampleRate);
        auto left = noise (4096, 9), right = noise (4096, 10);
        engine.process (left.data(), right.data(), 4096, false);
        EXPECT_EQ (left == right, c.same) << c.what;
    }
}

TEST (FlangerEngine, ANotANumberInputIsSilence)
{
    Engine withNaN, withZero;
    // High feedback makes the test strict: a NaN let into the loop would keep coming back and
    // spoil the samples after it.
    Settings s = test::with ([] (Settings& x) { x.feedback = 0.9; });
    for (auto* engine : { &withNaN, &withZero })
    {
        auto copy = s;
        engine->setParameters (copy);
        engine->prepare (sampleRate);
    }
    auto a = noise (4096, 3), b = a, ra = noise (4096, 4), rb = ra;
    a[100] = std::numeric_limits<float>::quiet_NaN();
    ra[200] = std::numeric_limits<float>::infinity();
    b[100] = 0.0f;
    rb[200] = 0.0f;
    withNaN.process (a.data(), ra.data(), 4096, false);
    withZero.process (b.data(), rb.data(), 4096, false);
    // NaN never compares equal, not even to itself, so a single one left in the output fails this
    // as surely as a wrong number would.
    EXPECT_EQ (a, b);
    EXPECT_EQ (ra, rb);
}

TEST (FlangerEngine, ANotANumberManualDelayActsAsFiveMilliseconds)
{
    const auto defaults = run ({}, 4096);
    const auto fromNaN = run (test::with ([] (Settings& s) { s.manual = nan; }), 4096);
    EXPECT_EQ (fromNaN.left, defaults.left);
    EXPECT_EQ (fromNaN.right, defaults.right);
}

TEST (FlangerEngine, OutputDoesNotDependOnTheBlockSize)
{
    const Settings cases[] = {
        {},
        test::with (
            [] (Settings& s)
            {
                s.variant = 1;
                s.feedback = 0.8;
            }),
        test::with (
            [] (Settings& s)
            {
                s.variant = 2;
                s.stages = 8;
                s.waveExtra = 3;
                s.rate = 7.0;
            }),
        test::with (
            [] (Settings& s)
            {
                s.stereoMode = 2;
                s.autoGain = true;
                s.lowCut = 0.0;
            }),
    };
    for (const auto& settings : cases)
    {
        const auto whole = run (settings, 3000, 3000);
        // One-sample blocks make the engine enter process for each sample, 37 leaves a short last
        // block of 3, and 512 leaves one of 440. Equality is exact, so rounding may not depend on
        // where a block ends either.
        for (const int blockSize : { 1, 37, 512 })
        {
            const auto split = run (settings, 3000, blockSize);
            EXPECT_EQ (split.left, whole.left)
                << "variant " << settings.variant << " blocks of " << blockSize;
            EXPECT_EQ (split.right, whole.right)
                << "variant " << settings.variant << " blocks of " << blockSize;
        }
    }
}

TEST (FlangerEngine, BlocksOfAnySizeAgreeWhereTheLfoRestartsItsReckoning)
{
    // The phase is reckoned from a starting point that moves on every LfoPhase::longestCount
    // samples; a block that spans the move must not carry the old reckoning past it. One-sample
    // blocks step the phase one sample at a time.
    const Settings settings = test::with (
        [] (Settings& s)
        {
            s.rate = 9.7;
            s.feedback = 0.8;
        });
    // The extra 4000 samples carry the render past the move, with at least seven whole blocks of
    // 509 behind it. The feedback of 0.8 passes a slip in the delay on to later samples, where the
    // comparison sees it too.
    const int length = LfoPhase::longestCount + 4000;
    const auto stepped = run (settings, length, 1), stretched = run (settings, length, 509);
    EXPECT_EQ (stepped.left, stretched.left);
    EXPECT_EQ (stepped.right, stretched.right);
}

TEST (FlangerEngine, SettledSmoothingIsSkippedExactlyAndWakesOnAChange)
{
    // In blocks of 64 the engine finds its smoothing settled (it starts on its targets) and skips
    // it; in one long block it never checks. Both must give the same samples, also where the taps
    // come within a few samples of the writer (a short comb ringing hard, and the shortest delay at
    // full depth, which sweeps down to one sample).
    // At 8 kHz the dry line is shorter than the stretch the still sweep works through at once;
    // in mono the right line is fed from the left. Every kernel form must agree.
    struct Case
    {
        const char* what;
        Settings settings;
        double rate = sampleRate;
        bool mono = false;
    };
    const Settings shortComb = test::with (
        [] (Settings& s)
        {
            // 0.5 ms is 24 samples at 48 kHz but only 4 at 8 kHz, and the depth takes the tap
            // closer still, so a kernel that reads several samples ahead of what has been written
            // would show up here.
            s.manual = 0.5;
            s.feedback = 0.8;
            s.throughZero = false;
        });
    const Case cases[] = {
        { "defaults", {} },
        { "short comb", shortComb },
        { "shortest delay", test::with (
                                [] (Settings& s)
                                {
                                    // 0.1 ms is 4.8 samples at 48 kHz before the sweep and the
                                    // offset shorten it further.
                                    s.manual = 0.1;
                                    s.depth = 1.0;
                                    s.rate = 10.0;
                                    s.feedback = -0.95;
                                    s.stereoOffset = 1.0;
                                }) },
        { "short comb at 8 kHz", shortComb, 8000.0 },
        { "defaults in mono", {}, sampleRate, true },
        { "cross feedback, all dry, no low cut", test::with (
                                                     [] (Settings& s)
                                                     {
                                                         s.stereoMode = 2;
                                                         s.mix = 0.0;
                                                         s.lowCut = 0.0;
                                                     }) },
    };
    constexpr int length = 16384;
    dsp::simd_test::forEachKernelForm (
        [&]
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.what);
                // Blocks of 64 give the engine 256 chances to find its smoothing settled; a block
                // as long as the signal gives it none after the start.
                const auto still = run (c.settings, length, 64, c.mono, c.rate),
                           moving = run (c.settings, length, length, c.mono, c.rate);
                EXPECT_EQ (still.left, moving.left);
                EXPECT_EQ (still.right, moving.right);
            }
        });

    // Settled, then the feedback moves: the change must be heard, gliding in from the old value.
    const auto render = [] (bool change)
    {
        Engine engine;
        Settings s;
        engine.setParameters (s);
        engine.prepare (sampleRate);
        auto left = noise (8192, 13), right = noise (8192, 14);
        for (int start = 0; start < 8192; start += 64)
        {
            // 4096 is a multiple of 64, so the new feedback arrives exactly between two blocks and
            // the samples before it have to stay identical.
            if (change && start == 4096)
            {
                s.feedback = -0.7;
                engine.setParameters (s);
            }
            engine.process (left.data() + start, right.data() + start, 64, false);
        }
        return left;
    };
    const auto changed = render (true), unchanged = render (false);
    EXPECT_TRUE (std::equal (changed.begin(), changed.begin() + 4096, unchanged.begin()));
    // Looked at 1000 samples, about 21 ms, after the change, because the feedback glides and a
    // repeat must first travel through the delay before it can differ.
    EXPECT_NE (changed[4096 + 1000], unchanged[4096 + 1000]);
}

TEST (FlangerEngine, ProcessingStillOrGlidingAllocatesNothingAndTakesNoLock)
{
    dsp::simd_test::forEachKernelForm (
        []
        {
            Engine engine;
            Settings s;
            engine.setParameters (s);
            engine.prepare (sampleRate);
            auto left = noise (512, 1), right = noise (512, 2);
            // The count starts only here, after the engine is prepared and the noise is made,
            // since those steps may allocate. Everything below belongs to the audio path,
            // setParameters included.
            const testing::CountingScope scope;
            // Prepared on its targets, the engine takes the still sweep from the first block on.
            engine.process (left.data(), right.data(), 512, false);
            engine.process (left.data(), nullptr, 512, true);
            // The new feedback and variant take the engine out of its settled state, so the next
            // block covers the gliding path.
            s.feedback = -0.6;
            s.variant = 2;
            engine.setParameters (s);
            engine.process (left.data(), right.data(), 512, false);
            EXPECT_EQ (scope.counts().allocations, 0);
            EXPECT_EQ (scope.counts().locks, 0);
        });
}

TEST (FlangerEngine, BypassDelaysTheDryByExactlyTheDryDelayAndKeepsTheWetRunning)
{
    Engine bypassed, running;
    for (auto* engine : { &bypassed, &running })
    {
        Settings s;
        engine->setParameters (s);
        engine->prepare (sampleRate);
    }
    auto left = noise (2048, 5), right = noise (2048, 6);
    auto runLeft = left, runRight = right;
    // process works in place, so the input is kept here to compare the delayed output with.
    const auto inLeft = left, inRight = right;
    bypassed.process (left.data(), right.data(), 2048, true);
    running.process (runLeft.data(), runRight.data(), 2048, false);
    for (int i = 0; i < 2048; ++i)
    {
        // The dry line starts empty, which gives 240 zeros; after that the input returns unscaled,
        // so exact equality is right.
        ASSERT_EQ (left[(size_t) i], i < 240 ? 0.0f : inLeft[(size_t) i - 240]) << i;
        ASSERT_EQ (right[(size_t) i], i < 240 ? 0.0f : inRight[(size_t) i - 240]) << i;
    }
    // Leaving bypass continues as if it had never been on.
    auto more = noise (1024, 7), moreRight = noise (1024, 8);
    auto runMore = more, runMoreRight = moreRight;
    bypassed.process (more.data(), moreRight.data(), 1024, false);
    running.process (runMore.data(), runMoreRight.data(), 1024, false);
    // Equal from the first sample on: the wet lines, the sweep and the smoothing must have moved
    // on during bypass just as in the running engine, and leaving bypass may not add a fade.
    EXPECT_EQ (more, runMore);
    EXPECT_EQ (moreRight, runMoreRight);
}

TEST (FlangerEngine, SyncedCycleFollowsTempoAndDivision)
{
    struct Case
    {
        double tempo;
        int division;
        double hz;
    };
    // The cycle is the tempo in beats per second divided by the beats of the division. 120 BPM
    // over two beats gives 1 Hz, 90 BPM over one beat gives 1.5 Hz, and 240 BPM over half a beat
    // gives 8 Hz.
    for (const auto& c : { Case { 120.0, 2, 1.0 }, Case { 90.0, 1, 1.5 }, Case { 240.0, 0, 8.0 } })
    {
        Settings s = test::delayProbe();
        s.sync = true;
        s.rate = 0.1; // ignored while synced
        s.tempo = c.tempo;
        s.division = c.division;
        const auto delays = test::engineDelays (s, 3 * 48000);
        EXPECT_NEAR (test::periodOf (delays[0], 1000), 1.0 / c.hz, 1e-3)
            << c.tempo << " BPM, division " << c.division;
    }
}

TEST (FlangerEngine, RandomToNoneFadesTheHeldValueOutWithoutASquare)
{
    // At 2 Hz the phase wraps at 0.5 s and the held random value is drawn; at 0.6 s the extra
    // waveform is switched off. Against an engine that never had it, what remains of the extra
    // value is (held - sine) times a fade of the 20 ms smoother.
    Settings random = test::delayProbe();
    random.rate = 2.0;
    random.waveExtra = 3;
    // 28800 is 60 blocks of 480, so the switch falls on a block boundary at exactly 0.6 s.
    const int switchAt = 28800, length = 28800 + 4800;
    /** The left delays of a ramp, the extra waveform switched off from switchAt on. */
    const auto delaysSwitchedOff = [&] (Settings settings)
    {
        Engine engine;
        engine.setParameters (settings);
        engine.prepare (sampleRate);
        int done = 0;
        return test::delaysOfRamp (length, 480,
                                   [&] (float* l, float* r, int n)
                                   {
                                       if (done >= switchAt)
                                       {
                                           // settings is the lambda's own copy, so random and
                                           // plain keep their values for the other render. Setting
                                           // 0 again in later blocks changes nothing, and for
                                           // plain the switch itself changes nothing.
                                           settings.waveExtra = 0;
                                           engine.setParameters (settings);
                                       }
                                       engine.process (l, r, n, false);
                                       done += n;
                                   })[0];
    };
    const auto extraDelays = delaysSwitchedOff (random);
    Settings plain = random;
    plain.waveExtra = 0;
    const auto referenceDelays = delaysSwitchedOff (plain);
    const double swing = 5.0 * 48.0 - 1.0; // samples per unit of LFO at full depth
    // Solves the fade for the held value: the difference of the two delays is (held - sine) times
    // swing times fade. With the sine at 0 the reference is 240 samples; an extra delay of 359.5
    // at fade 1 then gives 119.5 / 239 = 0.5.
    const auto extraAt = [&] (int i, double fade)
    {
        const double sine = (referenceDelays[(size_t) i] - 240.0) / swing;
        return sine + (extraDelays[(size_t) i] - referenceDelays[(size_t) i]) / (swing * fade);
    };
    const double held = extraAt (switchAt - 1, 1.0);
    // A held value close to 1 or -1 could not be told from a square, and the check after the
    // switch would prove nothing.
    ASSERT_LT (std::abs (held), 0.9) << "the held value should be no square";
    const double k = 1.0 - std::exp (-1.0 / (sampleRate * 0.02));
    for (int n = 0; n < 4800; n += 96) // the 100 ms after the switch
    {
        // n + 1, because the smoother has already taken one step at the first sample after the
        // switch. At the last point, n = 4704, the fade is about 0.0074, so the tolerance of 0.02
        // there allows only some 0.036 samples of delay error.
        const double fade = std::pow (1.0 - k, n + 1);
        EXPECT_NEAR (extraAt (switchAt + n, fade), held, 0.02) << n << " samples after the switch";
    }
}
} // namespace
} // namespace corvane::flanger
