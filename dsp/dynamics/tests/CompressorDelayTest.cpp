/*
 * Measures the delay CompressorEngine puts on its audio by feeding it signals whose output frames
 * reveal their input frames. Most tests bypass the engine, and one also runs it at ratio 1, so
 * that the output is the delayed input and can be compared exactly. The delay is set either by the
 * lookahead parameter or, after setExternalLatency (true), by the owner through setActiveDelay, at
 * once or with a crossfade. The last test compresses for real and compares whole outputs between
 * sample rates.
 */
#include "dsp/dynamics/CompressorEngine.h"
#include "dsp/dynamics/tests/CompressorTestSignals.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace corvane::dsp
{
namespace
{
using namespace testsignals;
using Parameters = CompressorEngine::Parameters;

/** Where a single impulse at frame 0 comes out of a bypassed engine. */
std::size_t impulseDelay (CompressorEngine& engine, std::size_t frames)
{
    Stereo audio (frames);
    audio.left[0] = audio.right[0] = 1.0f;
    processInBlocks (engine, audio, 256);
    for (std::size_t i = 0; i < frames; ++i)
        if (audio.left[i] != 0.0f)
            return i;
    // Nothing came out: the run's length fails the comparison, as long as callers pass more frames
    // than the delay they expect.
    return frames;
}

Parameters bypassed (double lookaheadMs = 0.0)
{
    Parameters p;
    p.bypass = true;
    p.lookahead = lookaheadMs;
    return p;
}

/** x[i] = i + 1 on both channels: every frame tells which input frame it came from. */
Stereo ramp (std::size_t frames)
{
    Stereo audio (frames);
    // Starting at 1 keeps the first frame distinct from the zeros of an empty line, and whole
    // numbers this small are exact in float.
    for (std::size_t i = 0; i < frames; ++i)
        audio.left[i] = audio.right[i] = (float) (i + 1);
    return audio;
}

TEST (CompressorDelay, LookaheadDelaysByItsSamplesWithinTheLine)
{
    struct Case
    {
        double rate, lookaheadMs;
        int expectedSamples;
    };
    // The expected count is rate * ms / 1000 at the rate in effect: 44100 Hz and 0.01 ms make
    // 0.441 of a sample, which counts as 0, and a NaN rate runs as 48000 Hz.
    const Case cases[] = {
        { 48000.0, 20.0, 960 },
        { 48000.0, 5.0, 240 },
        { 48000.0, 0.0, 0 },
        { 384000.0, 20.0, 7680 },
        { 44100.0, 20.0, 882 },
        { 44100.0, 0.01, 0 },
        { 1000.0, 20.0, 160 }, // held to 8000 Hz
        { std::numeric_limits<double>::quiet_NaN(), 20.0, 960 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.rate << " Hz, " << c.lookaheadMs << " ms");
        auto engine = preparedEngine (bypassed (c.lookaheadMs), c.rate);
        // The reported figure and the delay really applied are checked apart, since either could
        // be wrong alone. 8000 frames leave room for the longest case, 7680.
        EXPECT_EQ (engine.lookaheadSamples(), c.expectedSamples);
        EXPECT_EQ (impulseDelay (engine, 8000), (std::size_t) c.expectedSamples);
    }
}

TEST (CompressorDelay, EveryFrameComesOutDelayedUpToTheLongestDelay)
{
    struct Case
    {
        double rate, lookaheadMs;
        bool bypass;
        std::size_t block;
    };
    // At the longest delay a chunk's writes reach the places its first frames read from.
    const Case cases[] = {
        { 8000.0, 20.0, false, 64 },   { 8000.0, 20.0, true, 100 }, { 8000.0, 19.0, false, 7 },
        { 48000.0, 20.0, false, 512 }, { 48000.0, 20.0, true, 64 }, { 48000.0, 0.0, false, 100 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message()
                      << c.rate << " Hz, " << c.lookaheadMs << " ms, " << (c.bypass ? "bypassed" : "ratio 1")
                      << ", blocks of " << c.block);
        Parameters p = bypassed (c.lookaheadMs);
        p.bypass = c.bypass;
        p.ratio = 1.0; // unity gain, so the output is the delayed input to the bit
        auto engine = preparedEngine (p, c.rate);
        const auto delay = (std::size_t) engine.lookaheadSamples();
        // Longer than the largest delay here, 960, so each case checks both the leading silence
        // and the ramp behind it.
        auto audio = ramp (3000);
        // The right channel mirrored, so channels that trade places fail.
        for (auto& x : audio.right)
            x = -x;
        processInBlocks (engine, audio, c.block);
        for (std::size_t i = 0; i < audio.frames(); ++i)
        {
            // With a delay of 160, frame 159 is still silent and frame 160 carries the ramp's
            // first value, 1.
            const float expected = i >= delay ? (float) (i - delay + 1) : 0.0f;
            ASSERT_EQ (audio.left[i], expected) << "frame " << i;
            // In the silent part this compares with -0.0f, which equals 0.0f.
            ASSERT_EQ (audio.right[i], -expected) << "frame " << i;
        }
    }
}

TEST (CompressorDelay, SetActiveDelayIsHeldToTheLine)
{
    struct Case
    {
        double rate;
        int asked;
        std::size_t expected;
    };
    // 961 frames at 48 kHz and 7681 at 384 kHz: the longest delay is one frame less.
    const Case cases[] = { { 48000.0, 5000, 960 },
                           { 48000.0, 961, 960 },
                           { 48000.0, -3, 0 },
                           { 384000.0, 100000, 7680 },
                           { 8000.0, 161, 160 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.rate << " Hz, " << c.asked);
        // The 1 ms lookahead gives 48, 384 or 8 samples, none of them an expected value, so a call
        // to setActiveDelay that had no effect would show.
        auto engine = preparedEngine (bypassed (1.0), c.rate);
        engine.setExternalLatency (true);
        // Without a crossfade the impulse at frame 0 meets the new delay alone; with one it would
        // also come out at the old delay.
        engine.setActiveDelay (c.asked, false);
        EXPECT_EQ (impulseDelay (engine, 9000), c.expected);
    }
    // A delay asked for before prepare must not linger: the 0 ms lookahead set afterwards decides.
    CompressorEngine unprepared;
    unprepared.setActiveDelay (100, false);
    unprepared.setParameters (bypassed());
    unprepared.prepare (48000.0);
    EXPECT_EQ (impulseDelay (unprepared, 2000), 0u);
}

TEST (CompressorDelay, OwnerMovedDelayStaysWithinASmallerLine)
{
    // 7680 frames is the longest delay at 384 kHz, but after the second prepare the line reaches
    // back only 960.
    auto engine = preparedEngine (bypassed(), 384000.0);
    engine.setExternalLatency (true);
    engine.setActiveDelay (7680, false);
    engine.prepare (48000.0); // the owner has not moved the delay for the new line yet
    EXPECT_EQ (impulseDelay (engine, 2000), 960u);
}

TEST (CompressorDelay, ExternalLatencyLeavesTheDelayToTheOwner)
{
    auto engine = preparedEngine (bypassed (5.0));
    engine.setExternalLatency (true);
    engine.setParameters (bypassed (10.0));
    // lookaheadSamples follows the new parameters, 10 ms or 480 samples, while the audio keeps the
    // 240 that were active before.
    EXPECT_EQ (engine.lookaheadSamples(), 480);
    EXPECT_EQ (impulseDelay (engine, 2000), 240u);
    engine.setExternalLatency (false);
    engine.setParameters (bypassed (2.0));
    // Handing the delay back takes effect with the next setParameters: 2 ms is 96 samples. The
    // 2000 frames of the previous run have already flushed its impulse from the line.
    EXPECT_EQ (impulseDelay (engine, 2000), 96u);
}

TEST (CompressorDelay, ACrossfadedMoveBlendsFromTheOldDelayOver240Samples)
{
    auto fresh = preparedEngine (bypassed());
    fresh.setExternalLatency (true);
    auto before = ramp (300);
    processInBlocks (fresh, before, 300);
    fresh.setActiveDelay (100, true);
    Stereo after (300);
    // Carries on from the 300 frames already fed, so the new delay reads 201 at the first frame
    // instead of a jump in the signal.
    for (std::size_t i = 0; i < after.frames(); ++i)
        after.left[i] = after.right[i] = (float) (301 + i);
    // 240 is no multiple of 7, so the crossfade ends inside a block, two frames into the 35th.
    processInBlocks (fresh, after, 7);
    for (std::size_t k = 0; k < 300; ++k)
    {
        // `now` is what the former delay of 0 gives and `old` the sample 100 back that the new
        // delay reads; w is the weight of the former delay and falls from 1 to 0.
        const double now = 301.0 + (double) k, old = now - 100.0;
        const double w = k < 240 ? (240.0 - (double) k) / 240.0 : 0.0;
        ASSERT_FLOAT_EQ (after.left[k], (float) (w * now + (1.0 - w) * old)) << "frame " << k;
    }
    EXPECT_EQ (after.left[0], 301.0f);                                            // the old delay alone
    EXPECT_FLOAT_EQ (after.left[239], (float) ((540.0 + 239.0 * 440.0) / 240.0)); // 1/240 old
    EXPECT_EQ (after.left[240], 441.0f);
}

/** An engine whose owner moves the delay: `before` frames at delay 0, then a move to `delay`, then
    `after` frames more. */
CompressorEngine movedDelay (std::size_t before, int delay, bool crossfade, std::size_t after)
{
    auto engine = preparedEngine (bypassed());
    engine.setExternalLatency (true);
    auto first = ramp (before);
    processInBlocks (engine, first, 256);
    engine.setActiveDelay (delay, crossfade);
    // These frames use up part of a crossfade: after 10 of them, 230 of its 240 are left.
    auto second = ramp (after);
    processInBlocks (engine, second, 256);
    return engine;
}

TEST (CompressorDelay, RepeatingTheActiveDelayChangesNothing)
{
    const auto run = [] (bool repeat, bool crossfade)
    {
        auto engine = movedDelay (200, 50, crossfade, 100);
        // Asks for a crossfade in both modes, so a repeat that restarted a running one, or began
        // one after a plain move, would alter the output.
        if (repeat)
            engine.setActiveDelay (50, true);
        auto third = ramp (400);
        processInBlocks (engine, third, 100);
        return third.left;
    };
    EXPECT_EQ (run (true, true), run (false, true));
    EXPECT_EQ (run (true, false), run (false, false));
    // Shows that a crossfade is still visible in the third stretch; without that the two
    // equalities above would prove little.
    EXPECT_NE (run (false, true), run (false, false));
}

TEST (CompressorDelay, AMoveWithoutCrossfadeStopsARunningOne)
{
    auto engine = movedDelay (500, 100, true, 10);
    engine.setActiveDelay (20, false);
    // 30 frames end well within the 230 the crossfade had left, so one still running would blend
    // into the frame checked.
    auto third = ramp (30);
    processInBlocks (engine, third, 30);
    EXPECT_EQ (third.left[25], 6.0f); // frame 26 of this ramp, 20 back
}

TEST (CompressorDelay, ResetKeepsARunningCrossfade)
{
    auto engine = movedDelay (500, 100, true, 10);
    engine.reset(); // clears the line, not the crossfade: 230 of 240 frames still to blend
    auto third = ramp (300);
    processInBlocks (engine, third, 300);
    // The cleared line gives 0 at 100 back, so only the former delay's share of the ramp's first
    // value remains.
    EXPECT_FLOAT_EQ (third.left[0], (float) (230.0 / 240.0 * 1.0));
    // 100 frames on, the former delay's weight is down to 130/240 on the value 101, and the new
    // delay reads the ramp's first value with the other 110/240.
    EXPECT_FLOAT_EQ (third.left[100], (float) (130.0 / 240.0 * 101.0 + 110.0 / 240.0 * 1.0));
    EXPECT_EQ (third.left[250], 151.0f);
}

TEST (CompressorDelay, RatesOutsideTheRangeRunWithTheNearestCoefficients)
{
    struct Case
    {
        double rate, equivalent;
    };
    // Infinity pairs with 48000 rather than 384000 Hz: a rate that is not finite takes the default
    // instead of the nearest limit.
    const Case cases[] = { { 1000.0, 8000.0 },
                           { 1.0e6, 384000.0 },
                           { std::numeric_limits<double>::quiet_NaN(), 48000.0 },
                           { std::numeric_limits<double>::infinity(), 48000.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        Parameters p;
        p.threshold = -30.0;
        p.lookahead = 4.0;
        p.sidechainHP = 100.0;
        auto engine = preparedEngine (p, c.rate);
        auto reference = preparedEngine (p, c.equivalent);
        // Both engines get the same samples, made at the equivalent rate because a NaN or infinite
        // one could not define a sine. 4000 frames outlast the longest lookahead, 4 ms at 384 kHz
        // or 1536 samples, so the comparison covers more than silence.
        auto audio = stereoSine (300.0, 0.8, c.equivalent, 4000), expected = audio;
        processInBlocks (engine, audio, 512);
        processInBlocks (reference, expected, 512);
        EXPECT_EQ (audio.left, expected.left);
    }
}
} // namespace
} // namespace corvane::dsp
