/*
 * Checks the function that turns a mode, a character and six macros into targets, and the stage
 * that makes width, drive, air and punch audible. The table of targets needs no sound; the other
 * tests run a signal through a stage in place and look at levels, samples or the idle state. Of
 * the six targets only four reach the stage here, as dynamics and bloom are not among its
 * parameters. Glides and tails have to end on exact values, because a stage at rest must report
 * idle and pass its input unchanged.
 */
#include "instruments/qkeys/audio/PerformanceStage.h"
#include "instruments/qkeys/audio/tests/StereoSignals.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>

namespace corvane::qkeys
{
namespace
{
using namespace signals;

struct TargetCase
{
    const char* what;
    int mode;
    double character;
    std::array<double, 6> macros;
    PerformanceTargets expected;
};

TEST (PerformanceStageTest, EachModeTurnsTheMacrosIntoItsTargets)
{
    const std::array<double, 6> m { 0.5, 0.5, 0.2, 0.3, 0.4, 0.1 };
    // Orchestral takes 0.1 off the dynamics, so 0.5 becomes 0.4 and 1.0 becomes 0.9, while 0.0
    // stays at 0 instead of falling to -0.1. Energy adds 0.15, so 0.5 becomes 0.65. Width may go
    // up to 2, whereas drive, air, punch and bloom stop at 1.
    const std::vector<TargetCase> cases {
        { "Piano", 0, 0.5, m, { 0.5, 0.65, 0.2, 0.35, 0.4, 0.25 } },
        { "Synth", 1, 0.5, m, { 0.5, 0.9, 0.35, 0.5, 0.4, 0.4 } },
        { "Orchestral", 2, 0.5, m, { 0.4, 1.05, 0.2, 0.4, 0.45, 0.65 } },
        { "Energy", 3, 0.5, m, { 0.65, 0.75, 0.5, 0.45, 0.85, 0.2 } },
        { "another mode counts as Piano", 7, 0.5, m, { 0.5, 0.65, 0.2, 0.35, 0.4, 0.25 } },
        { "a negative mode counts as Piano", -1, 0.5, m, { 0.5, 0.65, 0.2, 0.35, 0.4, 0.25 } },
        { "Energy, punch 0, character 1",
          3,
          1.0,
          { 0.0, 0.5, 0.0, 0.0, 0.0, 0.0 },
          { 0.15, 0.9, 0.4, 0.2, 0.55, 0.2 } },
        { "Energy from the default dynamics",
          3,
          1.0,
          { 0.5, 0.5, 0.0, 0.0, 0.0, 0.0 },
          { 0.65, 0.9, 0.4, 0.2, 0.55, 0.2 } },
        { "Orchestral never below 0",
          2,
          0.0,
          { 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 },
          { 0.0, 0.3, 0.0, 0.05, 0.0, 0.3 } },
        { "clamped at the top", 2, 1.0, { 1.0, 2.0, 1.0, 1.0, 1.0, 1.0 }, { 0.9, 2.0, 1.0, 1.0, 1.0, 1.0 } },
        { "character clamped", 1, 5.0, m, { 0.5, 1.1, 0.4, 0.55, 0.4, 0.6 } },
    };

    for (const auto& c : cases)
    {
        const auto t = performanceTargets (c.mode, c.character, c.macros);
        // The targets are sums of decimals that a double cannot hold exactly, so they are compared
        // within 1e-12 and not for equality.
        EXPECT_NEAR (t.dynamics, c.expected.dynamics, 1e-12) << c.what;
        EXPECT_NEAR (t.width, c.expected.width, 1e-12) << c.what;
        EXPECT_NEAR (t.drive, c.expected.drive, 1e-12) << c.what;
        EXPECT_NEAR (t.air, c.expected.air, 1e-12) << c.what;
        EXPECT_NEAR (t.punch, c.expected.punch, 1e-12) << c.what;
        EXPECT_NEAR (t.bloom, c.expected.bloom, 1e-12) << c.what;
    }
}

PerformanceStage preparedStage (double width, double drive, double air, double punch)
{
    // Settings given before prepare are in force from the first sample, without a glide; the mono
    // check below relies on this at i = 0. A test that needs a glide calls setParameters again on
    // the result.
    PerformanceStage stage;
    stage.setParameters (width, drive, air, punch);
    stage.prepare (rate, 512);
    return stage;
}

TEST (PerformanceStageTest, PianoAtCharacterZeroKeepsAFullWidthAndMakesNoWidthMono)
{
    const auto full = performanceTargets (0, 0.0, { 0.5, 1.0, 0.0, 0.0, 0.0, 0.0 });
    auto stage = preparedStage (full.width, full.drive, full.air, full.punch);
    EXPECT_TRUE (stage.idle());
    EXPECT_TRUE (passesUnchanged (stage, noise (0.5, 4096)));

    const auto none = performanceTargets (0, 0.0, { 0.5, 0.0, 0.0, 0.0, 0.0, 0.0 });
    auto mono = preparedStage (none.width, none.drive, none.air, none.punch);
    auto m = noise (0.5, 4096);
    const auto before = m;
    runBlocks (mono, m, 512);
    for (size_t i = 0; i < m.size(); i += 101)
    {
        EXPECT_FLOAT_EQ (m.left[i], m.right[i]) << i;
        // No width puts half the sum of both sides on each: 0.4 and 0.1 would both become 0.25.
        EXPECT_NEAR (m.left[i], 0.5 * (before.left[i] + before.right[i]), 1e-6) << i;
    }
}

TEST (PerformanceStageTest, WidthGlidesBackToExactBypass)
{
    auto stage = preparedStage (2.0, 0.0, 0.0, 0.0);
    stage.setParameters (1.0, 0.0, 0.0, 0.0);
    Stereo s = noise (0.2, 48000);
    runBlocks (stage, s, 512);
    // Exact on purpose: a glide that only crept towards 1.0 would keep a small difference, and the
    // stage could not count as idle again.
    EXPECT_EQ (stage.currentWidth(), 1.0);
    EXPECT_TRUE (stage.idle());
}

TEST (PerformanceStageTest, DriveAndPunchRingOutForHalfASecond)
{
    for (const bool punch : { false, true })
    {
        PerformanceStage stage;
        stage.prepare (rate, 480);
        auto s = noise (0.5, 4800);
        runBlocks (stage, s, 480,
                   [&] { stage.setParameters (1.0, punch ? 0.0 : 0.6, 0.0, punch ? 0.6 : 0.0); });

        auto tail = noise (0.5, 480);
        size_t ringing = 0;
        stage.setParameters (1.0, 0.0, 0.0, 0.0);
        // The settings are neutral by now, so only the tail keeps the stage from being idle. The
        // limit of 48000 ends the loop if it never comes to rest.
        while (!stage.idle() && ringing < 48000)
        {
            const auto before = tail;
            stage.setParameters (1.0, 0.0, 0.0, 0.0);
            stage.process (tail.left.data(), tail.right.data(), 480);
            ringing += 480;
            // process has overwritten the block, so the copy goes back and every turn feeds the
            // same noise.
            tail = before;
        }
        // Fifty blocks of 480 are 24000 samples. The count moves in whole blocks, so the block
        // length must divide the tail for this equality to hold.
        EXPECT_EQ (ringing, 24000u) << punch;
        EXPECT_EQ (stage.smoothedPunch(), 0.0) << punch;
    }
}

TEST (PerformanceStageTest, PunchLiftsAttacksAndLeavesSteadyNotes)
{
    auto stage = preparedStage (1.0, 0.0, 0.0, 1.0);
    Stereo s (96000);
    // A tenth of a second of silence comes first, so the sine begins with a real attack.
    for (size_t i = 4800; i < s.size(); ++i)
        s.left[i] = s.right[i] = static_cast<float> (0.1 * std::sin (twoPi * 440.0 * (double) i / rate));
    runBlocks (stage, s, 512);

    const auto attack = peak (s.left, 4800, 4800 + 2400);
    const auto steady = peak (s.left, 80000, 96000);
    // The onset must more than double, over +6 dB, yet stay below 0.1 x 10^0.6, about 0.398. Some
    // 1.5 s into the even sine the lift has to be gone.
    EXPECT_GT (attack, 0.2);
    EXPECT_LT (attack, 0.1 * std::pow (10.0, 0.6) + 1e-6); // at most about +12 dB
    EXPECT_NEAR (steady, 0.1, 0.002);
}

TEST (PerformanceStageTest, AirLiftsTheHighsByUpToNineDecibels)
{
    auto stage = preparedStage (1.0, 0.0, 1.0, 0.0);
    auto high = sine (18000.0, 0.1, 48000);
    runBlocks (stage, high, 512);
    // A sine of amplitude 0.1 has an rms of 0.1 / sqrt (2), about 0.0707, so the input need not be
    // measured.
    EXPECT_NEAR (db (rms (high.left, 24000, 48000) / (0.1 / std::sqrt (2.0))), 9.0, 0.3);
    EXPECT_NEAR (stage.currentAirDb(), 9.0, 1e-3);

    auto low = sine (100.0, 0.1, 48000);
    runBlocks (stage, low, 512);
    EXPECT_NEAR (db (rms (low.left, 24000, 48000) / (0.1 / std::sqrt (2.0))), 0.0, 0.05);

    stage.setParameters (1.0, 0.0, 0.0, 0.0);
    Stereo quiet (48000);
    runBlocks (stage, quiet, 512);
    EXPECT_EQ (stage.currentAirDb(), 0.0);
    EXPECT_TRUE (stage.idle());
}

TEST (PerformanceStageTest, TheOutputDoesNotDependOnTheBlockSize)
{
    const auto make = [] (int blockSize)
    {
        auto stage = std::make_unique<PerformanceStage>();
        stage->prepare (rate, blockSize);
        return stage;
    };
    const auto set = [] (PerformanceStage& stage) { stage.setParameters (1.6, 0.7, 0.8, 0.9); };
    const auto input = noise (0.4, 24000);
    const auto reference = renderInBlocks (make, set, input, 480);
    // Blocks of 1 and 7 belong to the test, so nothing in this stage may advance in steps counted
    // from the start of a call.
    for (const int blockSize : { 1, 7, 64, 512 })
        EXPECT_LT (largestDifference (renderInBlocks (make, set, input, blockSize), reference), 1e-6)
            << blockSize;
}

TEST (PerformanceStageTest, ProcessAllocatesNothingWithEveryPartOn)
{
    auto stage = preparedStage (1.7, 0.8, 0.9, 1.0);
    auto s = noise (0.5, 512);
    testing::CountingScope scope;
    for (int block = 0; block < 16; ++block)
    {
        // Width jumps between 1.7 and 0.3, air sinks from 0.9 to 0.15 and punch goes off halfway,
        // so the glides and the punch tail run while allocations are counted.
        stage.setParameters (block % 2 == 0 ? 1.7 : 0.3, 0.8, 0.9 - 0.05 * block, block < 8 ? 1.0 : 0.0);
        stage.process (s.left.data(), s.right.data(), 512);
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::qkeys
