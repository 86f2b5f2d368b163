/*
 * Sends numbered samples through a LatencyDelay in blocks, so that each output value tells which
 * input sample it was. Counting builds the signal, run overwrites it in place, and expectedAt
 * gives the value due at a position. The tests use these to check exact delay, switching to
 * replace part way, block sizes, clamping and reset. Each delay is prepared before its first run,
 * as its line length is set there.
 */
#include "dsp/delay/LatencyDelay.h"
#include "dsp/simd/tests/KernelForms.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace corvane::dsp
{
namespace
{
/** Two channels counting samples from 1 (the second negated), so each output sample names the input
    sample it came from. */
struct Counting
{
    // Floats hold whole numbers exactly up to 16777216, so counts up to 20000 can be compared for
    // equality.
    std::vector<float> left, right;

    explicit Counting (int samples)
    {
        for (int i = 0; i < samples; ++i)
        {
            left.push_back ((float) (i + 1));
            right.push_back ((float) -(i + 1));
        }
    }
};

/** Runs the whole signal through in blocks; replace is off for the first offBlocks blocks. */
void run (LatencyDelay& delay, Counting& audio, int block, int latency, int offBlocks = 0)
{
    int index = 0;
    for (int at = 0; at < (int) audio.left.size(); at += block, ++index)
    {
        float* channels[] = { audio.left.data() + at, audio.right.data() + at };
        delay.process (channels, 2, std::min (block, (int) audio.left.size() - at), 2, latency,
                       index >= offBlocks);
    }
}

// Input position p holds p + 1, so the output holds sample - latency + 1 once the first input has
// arrived. With a latency of 32, sample 31 is 0, sample 32 is 1 and sample 40 is 9.
float expectedAt (int sample, int latency)
{
    return sample >= latency ? (float) (sample - latency + 1) : 0.0f;
}

class LatencyDelayBlocks : public ::testing::TestWithParam<std::tuple<int, int>>
{
};

TEST_P (LatencyDelayBlocks, EachChannelComesOutExactlyTheDelayLate)
{
    const auto [latency, block] = GetParam();
    // The structured bindings are copied into captures of their own, as C++17 does not let a
    // lambda capture the bindings themselves.
    simd_test::forEachKernelForm (
        [&, latency = latency, block = block]
        {
            // A line holds one sample more than the maximum. The tight size has to reuse its
            // slots; at a latency of 2097 the largest holds 13389 samples, more than the 9000
            // sent.
            for (const int maximum : { latency, latency + 37, 4 * latency + 5000 })
            {
                SCOPED_TRACE (::testing::Message() << "lines for " << maximum);
                LatencyDelay delay;
                delay.prepare (2, maximum);
                Counting audio (9000);
                run (delay, audio, block, latency);
                for (int i = 0; i < (int) audio.left.size(); ++i)
                {
                    ASSERT_EQ (audio.left[(std::size_t) i], expectedAt (i, latency)) << "sample " << i;
                    ASSERT_EQ (audio.right[(std::size_t) i], -expectedAt (i, latency)) << "sample " << i;
                }
            }
        });
}

TEST_P (LatencyDelayBlocks, TurningReplaceOnContinuesWithoutAGapOrARepeat)
{
    const auto [latency, block] = GetParam();
    for (const int offBlocks : { 1, 3, 17 })
    {
        SCOPED_TRACE (::testing::Message() << offBlocks << " blocks fed before replacing");
        LatencyDelay delay;
        delay.prepare (2, latency);
        Counting audio (9000);
        const Counting input = audio;
        run (delay, audio, block, latency, offBlocks);
        const int firstReplaced = std::min (offBlocks * block, (int) audio.left.size());
        for (int i = 0; i < (int) audio.left.size(); ++i)
        {
            // The delay must take in samples while replace is off. With blocks of 63, the first
            // one off, and a latency of 32, sample 63 must be 32, a value that came in during that
            // first block.
            const float expected = i < firstReplaced ? input.left[(std::size_t) i] : expectedAt (i, latency);
            ASSERT_EQ (audio.left[(std::size_t) i], expected) << "sample " << i;
        }
    }
}

// First the latency, then the block, in the order GetParam is unpacked. Blocks fall both below and
// above the delays, and 4096 exceeds even the 2098-sample line of the longest tight case.
INSTANTIATE_TEST_SUITE_P (DelaysAndBlocks, LatencyDelayBlocks,
                          ::testing::Combine (::testing::Values (0, 1, 32, 1000, 2097),
                                              ::testing::Values (1, 63, 512, 4096)));

TEST (LatencyDelay, BlockSizesDoNotChangeTheOutput)
{
    for (const int latency : { 5, 700, 3000 })
    {
        LatencyDelay whole;
        whole.prepare (2, 3000);
        Counting reference (20000);
        run (whole, reference, (int) reference.left.size(), latency);
        for (const int block : { 1, 63, 4096 })
        {
            SCOPED_TRACE (::testing::Message() << "delay " << latency << ", blocks of " << block);
            LatencyDelay blocked;
            blocked.prepare (2, 3000);
            Counting audio (20000);
            run (blocked, audio, block, latency);
            EXPECT_EQ (audio.left, reference.left);
            EXPECT_EQ (audio.right, reference.right);
        }
    }
}

TEST (LatencyDelay, ADelayBeyondTheLineIsClampedToItsLength)
{
    struct Case
    {
        int maximum, asked, applied;
    };
    // The delay is held to 0 .. maximum, and a negative maximum counts as 0, which leaves a line
    // of one sample and no delay.
    for (const auto& c : { Case { 100, 5000, 100 }, Case { 100, -7, 0 }, Case { -3, 10, 0 } })
    {
        SCOPED_TRACE (::testing::Message() << "lines for " << c.maximum << ", delay " << c.asked);
        LatencyDelay delay;
        delay.prepare (2, c.maximum);
        EXPECT_EQ (delay.lineLength(), std::max (c.maximum, 0) + 1);
        Counting audio (1000);
        run (delay, audio, 64, c.asked);
        for (int i = 0; i < (int) audio.left.size(); ++i)
            ASSERT_EQ (audio.left[(std::size_t) i], expectedAt (i, c.applied)) << "sample " << i;
    }
}

TEST (LatencyDelay, ReplacingClearsTheChannelsItDoesNotDelay)
{
    LatencyDelay delay;
    delay.prepare (2, 10);
    std::vector<float> main (64, 0.5f), second (64, 0.25f), extra (64, 0.75f);
    float* channels[] = { main.data(), second.data(), extra.data() };

    // One input channel: the second and third buffer channels are outputs only.
    delay.process (channels, 3, 64, 1, 10, true);
    EXPECT_EQ (main[9], 0.0f);
    EXPECT_EQ (main[10], 0.5f);
    EXPECT_EQ (second, std::vector<float> (64, 0.0f));
    EXPECT_EQ (extra, std::vector<float> (64, 0.0f));

    // Without replace nothing of the buffer changes, not even the extra channels.
    std::fill (extra.begin(), extra.end(), 0.75f);
    const auto before = extra;
    delay.process (channels, 3, 64, 1, 10, false);
    EXPECT_EQ (extra, before);
}

TEST (LatencyDelay, ProcessAllocatesNothing)
{
    LatencyDelay delay;
    delay.prepare (2, 4000);
    Counting audio (8192);
    // Opened after prepare and the test signal, whose own allocations would otherwise be counted.
    testing::CountingScope scope;
    run (delay, audio, 4096, 2097);
    run (delay, audio, 63, 3999, 2);
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
TEST (LatencyDelay, ResetForgetsTheHistoryWithoutAllocating)
{
    LatencyDelay delay;
    delay.prepare (2, 300);
    // Nonzero history longer than the delay, so anything reset left behind would show up in the
    // first 300 samples of the second run.
    Counting before (1000);
    run (delay, before, 128, 300);
    {
        const testing::CountingScope scope;
        delay.reset();
        EXPECT_EQ (scope.counts().allocations, 0);
    }
    // Replayed as if freshly prepared: silence for the delay, then the new input from its start.
    Counting after (1000);
    run (delay, after, 128, 300);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (after.left[(std::size_t) i], expectedAt (i, 300)) << i;
}

} // namespace
} // namespace corvane::dsp
