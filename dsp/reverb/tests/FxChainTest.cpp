/*
 * Checks FxChain from outside by rendering seeded noise and comparing the result with a bare
 * FdnReverb, with a second chain or with the untouched input. A test usually calls prepare, then
 * setMode with a mode and a send amount, then process, which works in place on the caller's
 * buffers. That is why inputs are copied first and why silent buffers are zeroed again before each
 * call. Comparisons between two renders are exact, so a change that alters even the rounding in
 * one path fails them.
 */
#include "dsp/reverb/FxChain.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace corvane::dsp
{
namespace
{
constexpr double rate = 48000.0;
// The step run takes, and the maximum prepare is given except in the tests on unusable rates and
// on long blocks.
constexpr int block = 512;

struct Audio
{
    std::vector<float> left, right;

    explicit Audio (std::size_t frames)
        : left (frames, 0.0f)
        , right (frames, 0.0f)
    {
    }
};

// The same seed and length give the same samples, so separate calls can feed two chains equally.
// The channels take alternate draws and therefore differ. The distribution's exact values depend
// on the standard library, so expectations should compare renders rather than store sample values.
Audio noise (std::size_t frames, unsigned seed = 3)
{
    Audio audio (frames);
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-0.5f, 0.5f);
    for (std::size_t i = 0; i < frames; ++i)
    {
        audio.left[i] = value (random);
        audio.right[i] = value (random);
    }
    return audio;
}

void run (FxChain& chain, Audio& audio, std::size_t from = 0)
{
    // The last piece may be short: 4800 frames make nine blocks of 512 and one of 192. The
    // explicit std::size_t is needed because block is an int and std::min would not deduce a
    // common type.
    for (std::size_t at = from; at < audio.left.size(); at += block)
        chain.process (audio.left.data() + at, audio.right.data() + at,
                       (int) std::min<std::size_t> (block, audio.left.size() - at));
}

/** The hall of a mode, run alone as the chain's reference. */
FdnReverb hallAlone (const FxChain& chain)
{
    FdnReverb reverb;
    // Copies the settings the chain's hall holds now, so call this after setMode; a later mode
    // change does not reach the copy.
    reverb.setParameters (chain.hall().settings());
    reverb.prepare (rate);
    return reverb;
}

struct SendCase
{
    double amount;
    double expectedDb;
};

class FxChainSend : public ::testing::TestWithParam<SendCase>
{
};

// Measures the send gain by projecting what the chain added onto the reference's wet signal: cross
// / power is the least-squares gain. If the added part is exactly half the wet one, the quotient
// is 0.5, about -6.02 dB.
TEST_P (FxChainSend, AddsTheWetAtTheAmountsLevel)
{
    FxChain chain;
    chain.prepare (rate, block);
    chain.setMode (0, GetParam().amount);
    const auto input = noise (48000);
    auto audio = input;
    run (chain, audio);

    auto reference = hallAlone (chain);
    auto wet = input;
    float* channels[] = { wet.left.data(), wet.right.data() };
    reference.process (channels, 2, (int) wet.left.size());

    // Past the 20 ms glide, the added part is the reverb's wet output times one gain.
    double cross = 0.0, power = 0.0;
    // 9600 samples are 200 ms, ten times the glide, so the rest of the glide no longer weighs on a
    // tolerance of 0.01 dB.
    for (std::size_t i = 9600; i < input.left.size(); ++i)
        for (const auto* pair : { &audio.left, &audio.right })
        {
            const bool isLeft = pair == &audio.left;
            const double added = (double) (*pair)[i] - (isLeft ? input.left[i] : input.right[i]);
            const double w = isLeft ? wet.left[i] : wet.right[i];
            cross += added * w;
            power += w * w;
        }
    EXPECT_NEAR (20.0 * std::log10 (cross / power), GetParam().expectedDb, 0.01);
}

// The expected levels lie on -30 + 0.3 * amount up to 100: 1 gives -29.7, 50 gives -15 and 100
// gives 0. An amount of 250 must stay at 0 dB.
INSTANTIATE_TEST_SUITE_P (Amounts, FxChainSend,
                          ::testing::Values (SendCase { 1.0, -29.7 }, SendCase { 50.0, -15.0 },
                                             SendCase { 100.0, 0.0 }, SendCase { 250.0, 0.0 }));

TEST (FxChain, TailsFollowTheHall)
{
    FxChain chain;
    chain.prepare (rate, block);
    // Read before setMode has been called: a newly prepared chain already reports the tail that
    // belongs to mode 0.
    EXPECT_NEAR (chain.tailLength(), 11.72, 1e-9);
    chain.setMode (3, 40.0);
    EXPECT_NEAR (chain.tailLength(), 4.12, 1e-9);
    // Modes beyond either end are clamped, not ignored: after mode 3, asking for 99 gives 4 and
    // asking for -5 gives 0.
    chain.setMode (99, 40.0);
    EXPECT_EQ (chain.mode(), 4);
    chain.setMode (-5, 40.0);
    EXPECT_EQ (chain.mode(), 0);
}

TEST (FxChain, ClosedSendSleepsOnlyAfterATailOfSilence)
{
    for (const int mode : { 0, 3 })
    {
        FxChain chain;
        chain.prepare (rate, block);
        chain.setMode (mode, 100.0);
        auto head = noise (24000);
        run (chain, head);
        chain.setMode (mode, 0.0);
        // In samples: mode 3's 4.12 s come to about 197760 at 48000 Hz, mode 0's 11.72 s to about
        // 562560.
        const auto tail = (std::int64_t) std::ceil (chain.tailLength() * rate);

        std::vector<float> left (block), right (block);
        std::int64_t closedFor = 0;
        // The allowance of ten seconds past the tail ends the loop if the chain stays awake, so
        // the expectations below fail instead of the test hanging.
        while (chain.isActive() && closedFor < tail + 10 * (std::int64_t) rate)
        {
            // process has left its output in these buffers; without the refill the tail would be
            // fed back in as new input.
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            chain.process (left.data(), right.data(), block);
            closedFor += block;
        }
        // The gain takes some 11000 samples to fall below the silence level, then a full tail.
        EXPECT_GT (closedFor, tail) << mode;
        EXPECT_LT (closedFor, tail + 24000) << mode;
        EXPECT_FALSE (chain.isActive()) << mode;
    }
}

TEST (FxChain, ReopeningAfterSleepStartsFromAClearedHallAtGainZero)
{
    FxChain slept;
    slept.prepare (rate, block);
    slept.setMode (2, 80.0);
    auto head = noise (48000);
    run (slept, head);
    slept.setMode (2, 0.0);
    Audio silence (block);
    while (slept.isActive())
    {
        std::fill (silence.left.begin(), silence.left.end(), 0.0f);
        std::fill (silence.right.begin(), silence.right.end(), 0.0f);
        slept.process (silence.left.data(), silence.right.data(), block);
    }

    FxChain fresh;
    fresh.prepare (rate, block);
    // This must come before any processing, as the next line reads the gain a reopened send starts
    // from.
    EXPECT_GT (slept.setMode (2, 80.0), 0.0);
    EXPECT_EQ (slept.currentGain(), 0.0);
    fresh.setMode (2, 80.0);
    // Another seed than the head's, and exact equality with a chain that never played, so any
    // remainder of the earlier noise would show.
    auto again = noise (9600, 11), first = again;
    run (slept, again);
    run (fresh, first);
    EXPECT_EQ (again.left, first.left);
    EXPECT_EQ (again.right, first.right);
}

TEST (FxChain, SettingTheModeEveryBlockSoundsAsSettingItOnChange)
{
    // Block index from which each setting holds: open, a new hall, closed until asleep, then the
    // first setting again, which must reopen from a cleared hall.
    struct Change
    {
        int fromBlock, mode;
        double amount;
    };
    // Mode 3 closes at block 40. Its tail of 197760 samples plus the 24000 allowed in the sleep
    // test is about 434 blocks, so the chain should sleep by block 474, well before 700.
    const Change changes[] = { { 0, 2, 80.0 }, { 20, 3, 80.0 }, { 40, 3, 0.0 }, { 700, 2, 80.0 } };
    FxChain onChange, everyBlock;
    for (auto* chain : { &onChange, &everyBlock })
        chain->prepare (rate, block);
    auto a = noise (760 * block), b = a;
    std::size_t next = 0;
    for (int k = 0; k < 760; ++k)
    {
        // The first change holds from block 0, so next is at least 1 by the time changes[next - 1]
        // is read.
        if (next < std::size (changes) && changes[next].fromBlock == k)
        {
            onChange.setMode (changes[next].mode, changes[next].amount);
            ++next;
        }
        const auto& holding = changes[next - 1];
        everyBlock.setMode (holding.mode, holding.amount);
        if (k >= 40)
        {
            std::fill_n (a.left.begin() + k * block, block, 0.0f);
            std::fill_n (a.right.begin() + k * block, block, 0.0f);
            std::fill_n (b.left.begin() + k * block, block, 0.0f);
            std::fill_n (b.right.begin() + k * block, block, 0.0f);
        }
        onChange.process (a.left.data() + k * block, a.right.data() + k * block, block);
        everyBlock.process (b.left.data() + k * block, b.right.data() + k * block, block);
        // Compared in every block, so a repeated setting that delays sleep or wakes the chain is
        // caught at the block where it happens.
        ASSERT_EQ (everyBlock.isActive(), onChange.isActive()) << k;
        if (k == 699)
        {
            // Without this the change at block 700 might meet a chain still awake, and reopening
            // from sleep would go untested.
            ASSERT_FALSE (everyBlock.isActive());
        }
    }
    EXPECT_EQ (b.left, a.left);
    EXPECT_EQ (b.right, a.right);

    // prepare closes the send, so the same setting as before it opens it again.
    everyBlock.prepare (rate, block);
    EXPECT_GT (everyBlock.setMode (2, 80.0), 0.0);
    EXPECT_TRUE (everyBlock.isActive());
}

// Covers a missing right channel, a count of 0 and a missing left channel, all with the send open;
// both buffers must keep their exact values.
TEST (FxChain, AMonoCallOrAnEmptyBlockLeavesTheSignalAlone)
{
    FxChain chain;
    chain.prepare (rate, block);
    chain.setMode (0, 100.0);
    const auto input = noise (block);
    auto audio = input;
    chain.process (audio.left.data(), nullptr, block);
    chain.process (audio.left.data(), audio.right.data(), 0);
    chain.process (nullptr, audio.right.data(), block);
    EXPECT_EQ (audio.left, input.left);
    EXPECT_EQ (audio.right, input.right);
}

TEST (FxChain, ProcessBeforePrepareLeavesTheSignalAlone)
{
    FxChain chain;
    // setMode may come before prepare; the open send must still not touch the signal.
    chain.setMode (0, 100.0);
    const auto input = noise (block);
    auto audio = input;
    chain.process (audio.left.data(), audio.right.data(), block);
    EXPECT_EQ (audio.left, input.left);
}

TEST (FxChain, UnusableRatesRunAs48000)
{
    const auto render = [] (double sampleRate)
    {
        FxChain chain;
        // A maximum of 300 is below run's 512, so these renders also go through calls longer than
        // the chain was prepared for.
        chain.prepare (sampleRate, 300);
        chain.setMode (1, 70.0);
        auto audio = noise (4800);
        run (chain, audio);
        return audio;
    };
    const auto reference = render (48000.0);
    for (const double sampleRate :
         { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        const auto audio = render (sampleRate);
        EXPECT_EQ (audio.left, reference.left) << sampleRate;
        EXPECT_EQ (audio.right, reference.right) << sampleRate;
    }
}

// A maximum of 37 does not divide 4096 (110 pieces and 26 samples over), so an uneven last piece
// is covered as well as pieces of a single sample.
TEST (FxChain, BlocksLongerThanTheScratchGiveTheSameOutput)
{
    const auto render = [] (int maximumBlock, int calls)
    {
        FxChain chain;
        chain.prepare (rate, maximumBlock);
        chain.setMode (4, 90.0);
        auto audio = noise (4096);
        // calls has to divide 4096, or the samples left over would stay dry.
        const int each = 4096 / calls;
        for (int c = 0; c < calls; ++c)
            chain.process (audio.left.data() + c * each, audio.right.data() + c * each, each);
        return audio;
    };
    const auto reference = render (4096, 1);
    for (const int maximumBlock : { 1, 37, 512 })
        EXPECT_EQ (render (maximumBlock, 1).left, reference.left) << maximumBlock;
}

TEST (FxChain, AfterPrepareNothingAllocates)
{
    FxChain chain;
    chain.prepare (rate, block);
    auto audio = noise (block);
    // Opened only after prepare and noise, whose vectors allocate; everything from here on is
    // counted.
    testing::CountingScope scope;
    // Runs from -1 to modeCount inclusive, so out-of-range modes and a NaN amount must also get by
    // without allocating or locking.
    for (int mode = -1; mode <= FxChain::modeCount; ++mode)
        for (const double amount : { 0.0, 1.0, 100.0, 1000.0, std::numeric_limits<double>::quiet_NaN() })
        {
            chain.setMode (mode, amount);
            chain.process (audio.left.data(), audio.right.data(), block);
        }
    chain.reset();
    chain.process (audio.left.data(), audio.right.data(), block);
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
