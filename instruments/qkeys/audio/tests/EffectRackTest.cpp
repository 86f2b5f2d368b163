/*
 * Sets up an EffectRack, sends noise, tones or silence through it and checks the sound, the
 * derived reverb settings or the moment it becomes idle. An effect that is switched off goes on
 * ringing, so the tail tests give the settings again before each block and then ask whether the
 * rack is idle. The compressor is checked in two ways: at single points of its gain curve, and as
 * a whole against a plain model that shares that curve but does its own smoothing and limiting.
 * Comparisons are exact where the signal must pass untouched and have a small tolerance elsewhere.
 */
#include "instruments/qkeys/audio/EffectRack.h"
#include "dsp/simd/WideKernels.h"
#include "instruments/qkeys/audio/tests/StereoSignals.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace corvane::qkeys
{
namespace
{
using namespace signals;

EffectRack preparedRack (const EffectRack::Settings& settings)
{
    EffectRack rack;
    rack.prepare (rate, 512);
    rack.setParameters (settings);
    return rack;
}

EffectRack::Settings delayOn (double timeMs, double feedback)
{
    EffectRack::Settings on;
    on.delayOn = true;
    on.delayTimeMs = timeMs;
    on.delayFeedback = feedback;
    // With the mix at 1 the echoes are not turned down, so the tests can measure them directly.
    on.delayMix = 1.0;
    return on;
}

/** Samples the rack keeps working after the settings change to after, counted in blocks of 480. */
size_t ringOut (EffectRack& rack, const EffectRack::Settings& after, size_t limit)
{
    Stereo quiet (480);
    size_t ringing = 0;
    while (ringing < limit)
    {
        // The order matters: the new settings go in first, then idle is asked, and only a rack
        // still at work gets another block. The count is therefore a multiple of 480, and it
        // reaches limit if the rack never rests.
        rack.setParameters (after);
        if (rack.idle())
            break;
        // process works in place and leaves the tail in these buffers. Without clearing them the
        // tail would be fed back in as new input.
        std::fill (quiet.left.begin(), quiet.left.end(), 0.0f);
        std::fill (quiet.right.begin(), quiet.right.end(), 0.0f);
        rack.process (quiet.left.data(), quiet.right.data(), 480);
        ringing += 480;
    }
    return ringing;
}

TEST (EffectRackTest, EverythingOffPassesTheSignalBitForBit)
{
    auto rack = preparedRack ({});
    EXPECT_TRUE (rack.idle());
    EXPECT_TRUE (passesUnchanged (rack, noise (0.7, 4096)));
}

TEST (EffectRackTest, BloomAndTheSpaceSetTheReverb)
{
    EffectRack::Settings bloom;
    bloom.bloom = 0.5;
    auto rack = preparedRack (bloom);
    EXPECT_TRUE (rack.spaceActive());
    EXPECT_DOUBLE_EQ (rack.reverb().settings().decay, 3.75);
    EXPECT_DOUBLE_EQ (rack.reverb().settings().size, 1.0);
    EXPECT_NEAR (rack.reverb().settings().damping, 4472.0, 0.2);
    EXPECT_DOUBLE_EQ (rack.reverb().settings().preDelayMs, 0.0);
    EXPECT_DOUBLE_EQ (rack.reverb().settings().mix, 0.175);

    EffectRack::Settings space;
    space.spaceOn = true;
    space.spaceSize = 1.0;
    space.spaceDamping = 0.0;
    space.spaceMix = 1.0;
    // More than the rack accepts: 500 ms is asked for and 200 ms is expected below.
    space.spacePreDelayMs = 500.0;
    rack.setParameters (space);
    EXPECT_DOUBLE_EQ (rack.reverb().settings().decay, 7.0);
    EXPECT_DOUBLE_EQ (rack.reverb().settings().size, 1.5);
    EXPECT_DOUBLE_EQ (rack.reverb().settings().damping, 20000.0);
    EXPECT_DOUBLE_EQ (rack.reverb().settings().preDelayMs, 200.0);
    EXPECT_DOUBLE_EQ (rack.reverb().settings().mix, 1.0);
}

TEST (EffectRackTest, ChangesMadeWhileIdleTakeEffectWhenAnEffectIsSwitchedOn)
{
    auto rack = preparedRack ({});
    EffectRack::Settings space;
    space.spaceSize = 1.0;
    space.spaceDamping = 0.0;
    space.spaceMix = 0.5;
    rack.setParameters (space);
    EXPECT_TRUE (rack.idle());

    // Only the switch differs from the record given before. The size and damping must therefore
    // come through although they were set while the rack was idle and do not change now.
    space.spaceOn = true;
    rack.setParameters (space);
    EXPECT_FALSE (rack.idle());
    EXPECT_DOUBLE_EQ (rack.reverb().settings().decay, 7.0);
    EXPECT_DOUBLE_EQ (rack.reverb().settings().damping, 20000.0);
}

TEST (EffectRackTest, AnIdleRackWakesForExactlyTheRecordsThatSwitchSomethingOn)
{
    struct Case
    {
        const char* what;
        void (*change) (EffectRack::Settings&);
        bool staysIdle;
    };
    // The bloom cases lie around the test for being above 0: -0 equals 0, and a NaN compares false
    // with everything. The smallest positive double must still count, though it would become 0 if
    // it were narrowed to float. Space, delay and motion need both switch and mix, while the
    // compressor's switch is enough by itself.
    const Case cases[] = {
        { "nothing", [] (EffectRack::Settings&) {}, true },
        { "bloom -0", [] (EffectRack::Settings& s) { s.bloom = -0.0; }, true },
        { "bloom not a number", [] (EffectRack::Settings& s) { s.bloom = std::nan (""); }, true },
        { "bloom negative", [] (EffectRack::Settings& s) { s.bloom = -0.5; }, true },
        { "bloom the smallest positive", [] (EffectRack::Settings& s) { s.bloom = 5e-324; }, false },
        { "space on, mix 0", [] (EffectRack::Settings& s) { s.spaceOn = true; }, true },
        { "delay on, mix 0", [] (EffectRack::Settings& s) { s.delayOn = true; }, true },
        { "motion on, mix 0", [] (EffectRack::Settings& s) { s.motionOn = true; }, true },
        { "space mix alone", [] (EffectRack::Settings& s) { s.spaceMix = 1.0; }, true },
        { "space on with a mix",
          [] (EffectRack::Settings& s)
          {
              s.spaceOn = true;
              s.spaceMix = 0.2;
          },
          false },
        { "delay on with a mix",
          [] (EffectRack::Settings& s)
          {
              s.delayOn = true;
              s.delayMix = 0.2;
          },
          false },
        { "motion on with a mix",
          [] (EffectRack::Settings& s)
          {
              s.motionOn = true;
              s.motionMix = 0.2;
          },
          false },
        { "comp on", [] (EffectRack::Settings& s) { s.compOn = true; }, false },
    };
    for (const auto& c : cases)
    {
        // A new rack for each case, because one that has been woken stays awake for its tail and
        // would spoil the next result.
        auto rack = preparedRack ({});
        EffectRack::Settings given;
        c.change (given);
        rack.setParameters (given);
        EXPECT_EQ (rack.idle(), c.staysIdle) << c.what;
    }
}

TEST (EffectRackTest, TheCompressorAtFullAmountThresholdsAtMinus30WithFiveSixths)
{
    const double u = 5.0 / 6.0;
    // Full level is 30 dB over the threshold. The reduction is 30 x 5/6 = 25 dB and the make-up 30
    // x 5/6 x 0.4 = 10 dB, which leaves -15 dB.
    EXPECT_NEAR (EffectRack::compressorTargetDb (1.0, 1.0), 30.0 * u * 0.4 - u * 30.0, 1e-9);
    // Right at the threshold 0.625 dB is already taken off, 5/6 x 0.75, because the curve bends
    // gradually there instead of having a corner.
    EXPECT_NEAR (EffectRack::compressorTargetDb (std::pow (10.0, -30.0 / 20.0), 1.0), 10.0 - u * 0.75, 1e-9);
    EXPECT_NEAR (EffectRack::compressorTargetDb (1e-4, 1.0), 10.0, 1e-9); // the make-up alone
    EXPECT_EQ (EffectRack::compressorTargetDb (1.0, 0.0), 0.0);

    // A steady level settles at that gain.
    EffectRack::Settings comp;
    comp.compOn = true;
    comp.compAmount = 1.0;
    comp.compMix = 1.0;
    comp.compAttackMs = 1.0;
    auto rack = preparedRack (comp);
    Stereo s (96000, 0.5f);
    runBlocks (rack, s, 512);
    // A level of 0.5 is about 24 dB over the threshold: some 20 dB of reduction and 10 dB of
    // make-up give a gain near -10 dB. The output of about 0.16 is far below the limiter's
    // ceiling, so the limiter does not alter the result.
    const auto expected = 0.5 * std::pow (10.0, EffectRack::compressorTargetDb (0.5, 1.0) / 20.0);
    EXPECT_NEAR (s.left.back(), expected, 1e-4);
    EXPECT_NEAR (s.right.back(), expected, 1e-4);
}

TEST (EffectRackTest, AmountZeroChangesNothingButTheLimiter)
{
    EffectRack::Settings comp;
    comp.compOn = true;
    comp.compAmount = 0.0;
    auto rack = preparedRack (comp);
    // Noise of 0.9 stays under the ceiling of 0.98, so the limiter has nothing to do and the
    // samples must come back bit for bit.
    EXPECT_TRUE (passesUnchanged (rack, noise (0.9, 8192)));
}

TEST (EffectRackTest, LoudInputNeverLeavesTheLimiterAbove098)
{
    for (const double amount : { 0.0, 0.4, 1.0 })
    {
        EffectRack::Settings comp;
        comp.compOn = true;
        comp.compAmount = amount;
        comp.compMix = 1.0;
        auto rack = preparedRack (comp);
        auto s = noise (6.0, 48000);
        // The spike is in the left channel only and starts without a ramp, so the gain has to drop
        // on its very first sample.
        for (size_t i = 20000; i < 20100; ++i)
            s.left[i] = 40.0f; // a sudden spike
        runBlocks (rack, s, 64);
        EXPECT_LE (peak (s.left, 0, s.size()), 0.98 + 1e-6) << amount;
        EXPECT_LE (peak (s.right, 0, s.size()), 0.98 + 1e-6) << amount;
    }
}

/** The compressor and limiter worked out sample by sample, as plainly as they can be written. */
Stereo compressedByModel (const Stereo& input, const EffectRack::Settings& c)
{
    // The share of the remaining distance covered in one sample; after ms milliseconds about 63 %
    // of a step has been made.
    const auto coefficient = [] (double ms) { return 1.0 - std::exp (-1.0 / (ms * 0.001 * rate)); };
    const auto attack = coefficient (c.compAttackMs), release = coefficient (c.compReleaseMs);
    const auto limiterRelease = coefficient (50.0), slew = 1.0 / (0.01 * rate);
    // The mix starts at 0 even when 1 is asked for. The slew limit lets it cover the full range in
    // 10 ms, so the first samples are close to dry.
    double envelope = 0.0, gainDb = 0.0, mix = 0.0, limiter = 1.0;
    Stereo out = input;
    for (size_t i = 0; i < input.size(); ++i)
    {
        mix += std::clamp (c.compMix - mix, -slew, slew);
        const double dryLeft = input.left[i], dryRight = input.right[i];
        // The louder channel sets one gain for both, which keeps the balance between left and
        // right.
        const auto p = std::max (std::abs (dryLeft), std::abs (dryRight));
        envelope += (p - envelope) * (p > envelope ? attack : release);
        // The gain is smoothed in decibels, 1 % of the way to its target per sample, on top of the
        // smoothing already done by the envelope.
        gainDb = gainDb * 0.99 + EffectRack::compressorTargetDb (envelope, c.compAmount) * 0.01;
        const auto g = std::pow (10.0, gainDb / 20.0);
        // Written as the dry sample plus a share of the difference: at a gain of 1 the difference
        // is exactly 0, and the dry sample comes through unrounded whatever the mix.
        const auto wetLeft = (dryLeft * g - dryLeft) * mix + dryLeft;
        const auto wetRight = (dryRight * g - dryRight) * mix + dryRight;
        const auto loudest = std::max (std::abs (wetLeft), std::abs (wetRight));
        // Falls at once and recovers slowly. A peak of 1.96 needs 0.98 / 1.96 = 0.5, and min takes
        // that on the same sample; afterwards the first term creeps back towards 1 and cannot pass
        // it.
        limiter = std::min (limiter * (1.0 - limiterRelease) + limiterRelease,
                            loudest > 0.98 ? 0.98 / loudest : 1.0);
        out.left[i] = static_cast<float> (wetLeft * limiter);
        out.right[i] = static_cast<float> (wetRight * limiter);
    }
    return out;
}

TEST (EffectRackTest, TheCompressorAndLimiterFollowTheirSampleBySampleForm)
{
    // A burst in quiet playing: the limiter takes hold and is let go until it rests at 1 again.
    auto burst = noise (0.05, 160000, 3);
    // Samples 20000 to 21999 go from 0.05 up to 3, well over the ceiling. The 138000 quiet samples
    // after them leave room for the release to finish.
    for (size_t i = 20000; i < 22000; ++i)
    {
        burst.left[i] *= 60.0f;
        burst.right[i] *= 60.0f;
    }
    struct Case
    {
        const char* what;
        Stereo input;
        double amount, attackMs, releaseMs, mix;
    };
    const Case cases[] = {
        { "quiet, under the ceiling", noise (0.1, 24000, 4), 0.5, 10.0, 150.0, 1.0 },
        { "loud, held at the ceiling", noise (4.0, 24000, 5), 0.2, 10.0, 150.0, 1.0 },
        { "a burst let go to rest", burst, 0.6, 5.0, 80.0, 1.0 },
        { "attack slower than release", noise (0.6, 24000, 6), 1.0, 100.0, 20.0, 1.0 },
        { "half mixed", noise (1.2, 24000, 7), 0.8, 1.0, 1000.0, 0.5 },
    };
    // Both forms of the logarithms and exponentials: AVX2 where the processor has it, and the baseline.
    for (const bool baseline : { false, true })
        for (const auto& c : cases)
        {
            // The guard has to live until the end of the case, so it is declared outside the if.
            // It is in place before the rack is prepared, and so covers the whole render.
            std::optional<dsp::simd::ScopedBaselineKernels> forced;
            if (baseline)
                forced.emplace();
            EffectRack::Settings comp;
            comp.compOn = true;
            comp.compAmount = c.amount;
            comp.compAttackMs = c.attackMs;
            comp.compReleaseMs = c.releaseMs;
            comp.compMix = c.mix;
            auto rack = preparedRack (comp);
            auto s = c.input;
            runBlocks (rack, s, 480);
            EXPECT_LT (largestDifference (s, compressedByModel (c.input, comp)), 1e-6) << c.what << baseline;
        }
}

TEST (EffectRackTest, EachEffectRingsOutForItsTail)
{
    struct Case
    {
        const char* what;
        void (*on) (EffectRack::Settings&);
        double seconds;
    };
    const std::vector<Case> cases {
        { "space",
          [] (EffectRack::Settings& s)
          {
              s.spaceOn = true;
              s.spaceMix = 0.3;
          },
          12.0 },
        { "bloom", [] (EffectRack::Settings& s) { s.bloom = 0.4; }, 12.0 },
        { "delay",
          [] (EffectRack::Settings& s)
          {
              s.delayOn = true;
              s.delayMix = 0.3;
          },
          8.0 },
        { "motion",
          [] (EffectRack::Settings& s)
          {
              s.motionOn = true;
              s.motionMix = 0.3;
          },
          1.0 },
        { "comp", [] (EffectRack::Settings& s) { s.compOn = true; }, 1.0 },
    };

    for (const auto& c : cases)
    {
        EffectRack::Settings on;
        c.on (on);
        auto rack = preparedRack (on);
        auto s = noise (0.3, 4800);
        runBlocks (rack, s, 480);
        EXPECT_FALSE (rack.idle()) << c.what;
        // The longest tail is 12 s, so the limit of 30 s only ends the loop for a rack that fails
        // to rest. The match is exact: the tail must neither stop a block early nor run one on.
        EXPECT_EQ (ringOut (rack, {}, 48000 * 30), (size_t) (c.seconds * rate)) << c.what;
    }
}

TEST (EffectRackTest, LongEchoesRingOutUntilTheyFallBelowMinus90dBFS)
{
    // One echo a second at 0.9 of the one before: after 8 s a hit of 0.5 is still near 0.5 x 0.9^8
    // = 0.22. By feedback alone it takes about 92 echoes to get under -90 dBFS, far less than the
    // 400 s the loop allows.
    const auto on = delayOn (1000.0, 0.9);
    auto rack = preparedRack (on);
    Stereo hit (48000);
    for (size_t i = 0; i < 2400; ++i)
        hit.left[i] = hit.right[i] = static_cast<float> (0.5 * std::sin (twoPi * 220.0 * (double) i / rate));
    runBlocks (rack, hit, 480);

    EffectRack::Settings off = on;
    off.delayOn = false;
    Stereo tail (480);
    double loudestAfter8s = 0.0, lastLoud = 0.0;
    size_t ringing = 0;
    for (; ringing < 48000 * 400; ringing += 480)
    {
        rack.setParameters (off);
        if (rack.idle())
            break;
        std::fill (tail.left.begin(), tail.left.end(), 0.0f);
        std::fill (tail.right.begin(), tail.right.end(), 0.0f);
        rack.process (tail.left.data(), tail.right.data(), 480);
        const auto level = std::max (peak (tail.left, 0, 480), peak (tail.right, 0, 480));
        if (ringing >= 8 * 48000)
            loudestAfter8s = std::max (loudestAfter8s, level);
        // Keeps the start of the last block that reached -90 dBFS, from which the quiet stretch is
        // measured below.
        if (level >= 3.1622776601683795e-5)
            lastLoud = (double) ringing;
    }

    EXPECT_GT (loudestAfter8s, 0.1);                          // still loud when a fixed 8 s would have cut it
    EXPECT_GT (ringing, 8u * 48000u);                         // and kept going
    EXPECT_LT (ringing, 48000u * 400u);                       // but did end
    // Both positions are counted in whole blocks, so one block of slack is allowed.
    EXPECT_GE ((double) ringing - lastLoud, 48000.0 - 480.0); // a quiet second before the end

    // A new echo starts from empty lines.
    rack.setParameters (on);
    Stereo silence (48000);
    runBlocks (rack, silence, 480);
    // Silence goes in, so anything other than exact zeros would be old echoes left in the lines.
    EXPECT_EQ (peak (silence.left, 0, silence.size()), 0.0);
}

TEST (EffectRackTest, TheDelayStopsEchoingNewInputOnceSwitchedOff)
{
    const auto on = delayOn (100.0, 0.0);
    auto rack = preparedRack (on);
    Stereo quiet (9600);
    // The delay runs on silence first, so it is working when it is switched off, yet has no
    // earlier echo that could be mistaken for one of the hit.
    runBlocks (rack, quiet, 480);

    EffectRack::Settings off = on;
    off.delayOn = false;
    Stereo s (9600);
    s.left[0] = s.right[0] = 1.0f;
    runBlocks (rack, s, 480, [&] { rack.setParameters (off); });
    // The hit itself passes at full level, although the delay's mix is still 1 in the settings.
    EXPECT_EQ (s.left[0], 1.0f);
    EXPECT_EQ (peak (s.left, 1, s.size()), 0.0); // no echo of the hit
}

TEST (EffectRackTest, TheOutputDoesNotDependOnTheBlockSize)
{
    EffectRack::Settings all;
    all.spaceOn = all.delayOn = all.motionOn = all.compOn = true;
    all.spaceMix = all.delayMix = all.motionMix = 0.4;
    all.compAmount = 0.7;
    all.bloom = 0.3;
    const auto make = [] (int blockSize)
    {
        auto rack = std::make_unique<EffectRack>();
        // Each rack is prepared for the block size it then runs at, so the preparation is part of
        // what must make no difference.
        rack->prepare (rate, blockSize);
        return rack;
    };
    const auto set = [&] (EffectRack& rack) { rack.setParameters (all); };
    const auto input = noise (0.6, 24000);
    const auto reference = renderInBlocks (make, set, input, 480);
    // A value that moved once per block instead of once per sample would show here, most of all
    // between blocks of 1 and 512. The tolerance leaves room for rounding.
    for (const int blockSize : { 1, 64, 512 })
        EXPECT_LT (largestDifference (renderInBlocks (make, set, input, blockSize), reference), 1e-5)
            << blockSize;
}

TEST (EffectRackTest, ProcessAllocatesNothingWithEveryEffectOn)
{
    EffectRack::Settings all;
    all.spaceOn = all.delayOn = all.motionOn = all.compOn = true;
    all.spaceMix = all.delayMix = all.motionMix = all.compAmount = 0.5;
    all.bloom = 0.5;
    auto rack = preparedRack (all);
    auto s = noise (0.5, 2048);
    // Made before the counting starts, as are the rack and the noise, so that only setParameters
    // and process are counted.
    EffectRack::Settings off;
    testing::CountingScope scope;
    for (int block = 0; block < 64; ++block)
    {
        // The first 32 blocks have everything on; the other 32 cover the change to off and the
        // tails that follow. The buffer is not refilled, so each block takes in what the last one
        // put out.
        rack.setParameters (block < 32 ? all : off);
        rack.process (s.left.data(), s.right.data(), 2048); // longer than the prepared block
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::qkeys
