/*
 * Checks the stereo echo's delay length, crossed feedback, fades, switch-off and allocation-free
 * processing, and that runs match the frame-by-frame form. Several tests send one impulse and
 * measure where its energy lands. Buffers are processed in place, so the dry impulse stays at
 * sample 0 and the silence checks on its side begin at sample 1. Parameters set before prepare
 * apply at once, while a wet level set later is ramped.
 */
#include "dsp/delay/PingPongDelay.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace corvane::dsp
{
namespace
{
// The order matters: with parameters set before prepare, the wet level stands at its target from
// the first sample. Ramped from 0, it would be at about 0.993 after 4800 samples, outside the echo
// test's tolerance of 1e-6.
PingPongDelay preparedDelay (double wet, double time, double feedback, double rate = 48000.0)
{
    PingPongDelay delay;
    delay.setParameters (wet, time, feedback);
    delay.prepare (rate);
    return delay;
}

void processInBlocks (PingPongDelay& delay, std::vector<float>& left, std::vector<float>* right, int block)
{
    for (int at = 0; at < (int) left.size(); at += block)
        delay.process (left.data() + at, right != nullptr ? right->data() + at : nullptr,
                       std::min (block, (int) left.size() - at));
}

// The sum of squares over up to count samples, cut short at the signal's end. Squares are taken in
// double, so even the smallest float adds to it and a sum of 0 means exact silence.
double energy (const std::vector<float>& signal, std::size_t from, std::size_t count)
{
    double sum = 0.0;
    for (std::size_t i = from; i < from + count && i < signal.size(); ++i)
        sum += (double) signal[i] * signal[i];
    return sum;
}

TEST (PingPongDelay, TimeIsClampedToItsRange)
{
    struct Case
    {
        double time;
        std::size_t samples;
    };
    // At 48 kHz the range 0.05 .. 1 s is 2400 .. 48000 samples: 2 s is cut to 48000, 0.01 s raised
    // to 2400, and 0.25 s kept as 12000.
    for (const auto& c : { Case { 2.0, 48000 }, Case { 0.01, 2400 }, Case { 0.25, 12000 } })
    {
        SCOPED_TRACE (c.time);
        EXPECT_EQ (preparedDelay (0.5, c.time, 0.3).delaySamples(), c.samples);
    }
}

TEST (PingPongDelay, RatesThatAreNotUsableBecome48kHz)
{
    for (double rate : { 0.0, -1.0, std::nan (""), HUGE_VAL })
    {
        SCOPED_TRACE (rate);
        EXPECT_EQ (preparedDelay (0.5, 0.25, 0.3, rate).delaySamples(), 12000u);
    }
}

TEST (PingPongDelay, EchoesAlternateSidesAndFade)
{
    for (int block : { 1, 100, 512 })
    {
        SCOPED_TRACE (block);
        auto delay = preparedDelay (1.0, 0.1, 0.5);
        const std::size_t d = 4800;
        std::vector<float> left (d * 4 + 200, 0.0f), right (d * 4 + 200, 0.0f);
        left[0] = 1.0f;
        processInBlocks (delay, left, &right, block);
        // Echoes are due on the left at 4800, the right at 9600 and the left at 14400. Half a
        // delay takes in the start of each one's filtered tail and stops well before the next.
        const std::size_t span = d / 2;
        EXPECT_EQ (energy (left, 1, d - 1) + energy (right, 0, d), 0.0);
        const double firstLeft = energy (left, d, span);
        const double secondRight = energy (right, 2 * d, span);
        const double thirdLeft = energy (left, 3 * d, span);
        EXPECT_NEAR (left[d], 1.0f, 1e-6f);
        EXPECT_EQ (energy (right, d, span), 0.0);
        EXPECT_EQ (energy (left, 2 * d, span), 0.0);
        EXPECT_GT (secondRight, 0.0);
        EXPECT_LT (secondRight, firstLeft);
        EXPECT_GT (thirdLeft, 0.0);
        EXPECT_LT (thirdLeft, secondRight);
        // Duller: the low-pass spreads each repeat over more samples.
        EXPECT_LT (std::abs (right[2 * d]), std::sqrt (secondRight));
    }
}

TEST (PingPongDelay, WetZeroIsInactiveAndLeavesTheSignal)
{
    auto delay = preparedDelay (0.0, 0.1, 0.5);
    EXPECT_FALSE (delay.isActive());
    std::vector<float> left (10000, 0.25f), right (10000, -0.25f);
    const auto inputLeft = left, inputRight = right;
    processInBlocks (delay, left, &right, 512);
    EXPECT_EQ (left, inputLeft);
    EXPECT_EQ (right, inputRight);
}

TEST (PingPongDelay, SwitchingOnFadesInFromEmptyLines)
{
    auto delay = preparedDelay (1.0, 0.05, 0.5);
    std::vector<float> left (48000, 0.5f), right (48000, 0.5f);
    // A loud second fills the lines and a silent one lets the wet level fade out, so old audio
    // could come back at the next switch-on.
    processInBlocks (delay, left, &right, 512);
    delay.setParameters (0.0, 0.05, 0.5);
    std::vector<float> quiet (48000, 0.0f), quietRight (48000, 0.0f);
    processInBlocks (delay, quiet, &quietRight, 512);
    ASSERT_FALSE (delay.isActive());

    delay.setParameters (1.0, 0.05, 0.5);
    EXPECT_TRUE (delay.isActive());
    // 2401 samples end on the first echo, at 2400; the exact silence before it is what rules out
    // old audio in the lines.
    std::vector<float> impulse (2401, 0.0f), impulseRight (2401, 0.0f);
    impulse[0] = 1.0f;
    processInBlocks (delay, impulse, &impulseRight, 512);
    EXPECT_EQ (energy (impulse, 1, 2399) + energy (impulseRight, 0, 2401), 0.0);
    // 2400 samples into a 20 ms ramp from 0.
    EXPECT_NEAR (impulse[2400], 1.0 - std::exp (-2401.0 / 960.0), 2e-3);
}

TEST (PingPongDelay, LoweringWetSwitchesOffInTheBlockWhereItFades)
{
    auto delay = preparedDelay (1.0, 0.05, 0.5);
    std::vector<float> left (512, 0.0f), right (512, 0.0f);
    delay.setParameters (0.0, 0.05, 0.5);
    // The level falls as exp(-n / 960) and passes 1e-6 at sample 13263, in block 25.
    for (int block = 0; block < 25; ++block)
    {
        delay.process (left.data(), right.data(), 512);
        ASSERT_TRUE (delay.isActive()) << block;
    }
    // The 25 calls so far took 12800 samples and left the level near 1.6e-6. This one runs to
    // 13312, past the crossing.
    delay.process (left.data(), right.data(), 512);
    EXPECT_FALSE (delay.isActive());
}

// If only the left line were fed, the impulse would cross to the right at 4800 and be back on the
// left only at 7200. Energy on the left between 4800 and 7199 therefore shows that the right line
// was fed too.
TEST (PingPongDelay, MonoCallFeedsBothLinesAndWritesOnlyLeft)
{
    auto delay = preparedDelay (1.0, 0.05, 0.5);
    std::vector<float> left (2400 * 3 + 10, 0.0f);
    left[0] = 1.0f;
    processInBlocks (delay, left, nullptr, 256);
    EXPECT_NEAR (left[2400], 1.0f, 1e-6f);
    // Left repeats itself through the right line's crossed feedback.
    EXPECT_GT (energy (left, 4800, 2400), 0.0);
}

TEST (PingPongDelay, RunsGiveTheFrameByFrameBits)
{
    struct Change
    {
        // A change is applied at the first block start at or after this frame: 30000 with blocks
        // of 256 lands on 30208.
        std::size_t from;
        double wet, time, feedback;
    };
    struct Case
    {
        const char* name;
        double rate;
        int block;
        bool mono;
        std::vector<Change> changes;
    };
    // Delays fall on both sides of the block length: 0.05 s at 2000 Hz is 100 samples against
    // blocks of 512, while 0.25 s at 48 kHz is 12000.
    const Case cases[] = {
        { "a quarter second at 48 kHz", 48000.0, 512, false, { { 0, 0.4, 0.25, 0.5 } } },
        { "the longest time, blocks past it", 8000.0, 9000, false, { { 0, 1.0, 1.0, 0.9 } } },
        { "the shortest time, single frames", 44100.0, 1, false, { { 0, 2.0, 0.05, 0.9 } } },
        { "mono in odd blocks", 96000.0, 37, true, { { 0, 0.7, 0.3, 0.6 } } },
        { "a delay shorter than a block at a low rate", 2000.0, 512, false, { { 0, 1.0, 0.05, 0.9 } } },
        { "time, feedback and wet moved mid-run",
          48000.0,
          256,
          false,
          { { 0, 0.8, 0.1, 0.3 },
            { 30000, 0.2, 0.9, 0.9 },
            { 70000, 1.5, 0.05, 0.0 },
            { 100000, 0.0, 0.5, 0.5 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::mt19937 random (9);
        std::uniform_real_distribution<float> value (-0.5f, 0.5f);
        const std::size_t frames = 2 * (std::size_t) c.rate;
        std::vector<float> sourceLeft (frames), sourceRight (frames);
        for (std::size_t i = 0; i < frames; ++i)
        {
            sourceLeft[i] = value (random);
            sourceRight[i] = value (random);
        }
        const auto render = [&] (bool frameByFrame)
        {
            PingPongDelay delay;
            const auto& first = c.changes.front();
            delay.setParameters (first.wet, first.time, first.feedback);
            delay.prepare (c.rate);
            delay.runFrameByFrame (frameByFrame);
            auto left = sourceLeft, right = sourceRight;
            // The first change was set before prepare, so that the wet level starts settled.
            std::size_t next = 1;
            for (std::size_t at = 0; at < frames; at += (std::size_t) c.block)
            {
                if (next < c.changes.size() && at >= c.changes[next].from)
                {
                    const auto& change = c.changes[next++];
                    delay.setParameters (change.wet, change.time, change.feedback);
                }
                delay.process (left.data() + at, c.mono ? nullptr : right.data() + at,
                               (int) std::min<std::size_t> ((std::size_t) c.block, frames - at));
            }
            return std::make_pair (left, right);
        };
        const auto runs = render (false), reference = render (true);
        for (std::size_t i = 0; i < frames; ++i)
        {
            ASSERT_EQ (runs.first[i], reference.first[i]) << "left at " << i;
            ASSERT_EQ (runs.second[i], reference.second[i]) << "right at " << i;
        }
    }
}

TEST (PingPongDelay, ProcessAllocatesNothing)
{
    // Starts at wet 0, so that switching on falls inside the counted part, while prepare, which
    // allocates, stays outside.
    auto delay = preparedDelay (0.0, 0.2, 0.38);
    std::vector<float> left (512, 0.1f), right (512, 0.1f);
    testing::CountingScope scope;
    delay.setParameters (0.8, 0.3, 0.38);
    delay.process (left.data(), right.data(), 512);
    delay.process (left.data(), nullptr, 512);
    delay.reset();
    delay.process (left.data(), right.data(), 512);
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
