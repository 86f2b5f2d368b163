/*
 * Tests the choir's effect stage, which adds a hall, a room and an echo to a stereo signal in
 * place and scales them by a smoothed mix. Most cases set the knobs, prepare the stage, run known
 * noise or an impulse through it in blocks and compare the result with the input. Effect tails and
 * the mix level live in the stage between calls, so cases that compare separate runs build a new
 * one for each.
 */
#include "instruments/choir/SpaceStage.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane::choir
{
namespace
{
/** Deterministic noise in -0.5..0.5. */
std::vector<float> noise (int count, std::uint32_t seed)
{
    std::vector<float> samples ((std::size_t) count);
    for (auto& sample : samples)
    {
        // The multiplication wraps at 32 bits, which is defined for unsigned numbers, so a seed
        // gives the same noise on every run.
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly; dividing by 2^24 gives 0
        // up to just under 1.
        sample = (float) (seed >> 8) / 16777216.0f - 0.5f;
    }
    return samples;
}

SpaceStage::Settings settingsOf (double hall, double room, double delay, double mix, int type = 3)
{
    SpaceStage::Settings s;
    s.hall = hall;
    s.room = room;
    s.delay = delay;
    s.mix = mix;
    s.spaceType = type;
    return s;
}

struct Stereo
{
    std::vector<float> left, right;
};

/** Runs blocks of `block` samples through the stage. */
Stereo run (SpaceStage& stage, Stereo signal, int block)
{
    // The signal was passed by value, so the caller's copy stays dry for comparison. The last
    // block may be shorter: 4000 samples in blocks of 256 end with one of 160.
    const int count = (int) signal.left.size();
    for (int start = 0; start < count; start += block)
        stage.process (signal.left.data() + start, signal.right.data() + start,
                       std::min (block, count - start));
    return signal;
}

Stereo noiseSignal (int count)
{
    // Different seeds keep the channels apart, so swapped or merged channels would show.
    return { noise (count, 1), noise (count, 2) };
}

TEST (ChoirSpaceStage, PassesTheSignalUntouchedWithEveryEffectAtZero)
{
    for (const double mixValue : { 0.0, 35.0, 100.0 })
    {
        SpaceStage stage;
        stage.setSettings (settingsOf (0, 0, 0, mixValue));
        stage.prepare (48000.0, 256);
        const auto input = noiseSignal (4000);
        const auto output = run (stage, input, 256);
        // The comparison is exact, so the mix must not scale the dry signal at all.
        EXPECT_EQ (output.left, input.left) << mixValue;
        EXPECT_EQ (output.right, input.right) << mixValue;
    }
}

TEST (ChoirSpaceStage, LeavesAMonoCallAlone)
{
    SpaceStage stage;
    stage.setSettings (settingsOf (50, 50, 50, 100));
    stage.prepare (48000.0, 256);
    auto left = noise (1024, 5);
    const auto before = left;
    // A null right channel marks a mono call, which returns without touching the left one although
    // all three effects are turned up.
    stage.process (left.data(), nullptr, 1024);
    EXPECT_EQ (left, before);
}

TEST (ChoirSpaceStage, MixZeroReturnsTheDrySignalOnceSmoothed)
{
    SpaceStage stage;
    stage.prepare (48000.0, 256);
    stage.setSettings (settingsOf (50, 0, 0, 100));
    run (stage, noiseSignal (2048), 256);
    stage.setSettings (settingsOf (50, 0, 0, 0));
    // A second of smoothing leaves the mix far below what a float sample can show.
    run (stage, noiseSignal (48000), 256);
    ASSERT_TRUE (stage.hallStage().reverbActive());
    // One second is 50 times the 20 ms time constant, and e^-50 is about 2e-22.
    EXPECT_LT (stage.mixLevel(), 1.0e-20);
    const auto input = noiseSignal (2048);
    const auto output = run (stage, input, 256);
    EXPECT_EQ (output.left, input.left);
    EXPECT_EQ (output.right, input.right);
}

TEST (ChoirSpaceStage, DerivesTheRoomAndEchoSettings)
{
    // Above zero the level runs in a straight line from -30 to 0 dB: -30 + 0.3 * 0.1 = -29.97, and
    // 50 gives -15. At zero it drops to -60. Each reverb reads its own knob and ignores the
    // other's.
    EXPECT_NEAR (SpaceStage::hallSettings (settingsOf (0.1, 0, 0, 100)).reverbDb, -29.97, 1.0e-9);
    EXPECT_DOUBLE_EQ (SpaceStage::hallSettings (settingsOf (100, 0, 0, 100)).reverbDb, 0.0);
    EXPECT_DOUBLE_EQ (SpaceStage::hallSettings (settingsOf (0, 50, 0, 100)).reverbDb, -60.0);
    EXPECT_DOUBLE_EQ (SpaceStage::roomSettings (settingsOf (50, 0, 0, 100)).reverbDb, -60.0);
    EXPECT_DOUBLE_EQ (SpaceStage::roomSettings (settingsOf (0, 50, 0, 100)).reverbDb, -15.0);
    // The space type picks the hall's mode and is limited to 0..3, so -2 becomes 0 and 9 becomes
    // 3. The room keeps mode 0 whatever the type.
    for (const auto& [type, hallType] : { std::pair { 3, 3 }, { 1, 1 }, { -2, 0 }, { 4, 3 }, { 9, 3 } })
    {
        const auto s = settingsOf (50, 50, 0, 100, type);
        EXPECT_EQ (SpaceStage::hallSettings (s).mode, hallType) << type;
        EXPECT_EQ (SpaceStage::roomSettings (s).mode, 0) << type;
        // Neither room stage adds ambience or changes the width.
        EXPECT_DOUBLE_EQ (SpaceStage::hallSettings (s).reflectionsDb, -60.0);
        EXPECT_DOUBLE_EQ (SpaceStage::roomSettings (s).widthPercent, 100.0);
    }
    EXPECT_DOUBLE_EQ (SpaceStage::echoLevel (100.0), 0.6);
    EXPECT_DOUBLE_EQ (SpaceStage::echoLevel (50.0), 0.3);
}

TEST (ChoirSpaceStage, TheEchoRepeatsAfterThreeEighthsOfASecondAtItsLevel)
{
    SpaceStage stage;
    stage.setSettings (settingsOf (0, 0, 50, 100));
    stage.prepare (48000.0, 512);
    // Three eighths of a second at 48 kHz: 0.375 * 48000 = 18000.
    EXPECT_EQ (stage.echoStage().delaySamples(), 18000u);
    // Long enough for two echoes, at 18000 and about 36000.
    Stereo impulse { std::vector<float> (40000, 0.0f), std::vector<float> (40000, 0.0f) };
    impulse.left[0] = impulse.right[0] = 1.0f;
    const auto output = run (stage, impulse, 512);
    EXPECT_FLOAT_EQ (output.left[0], 1.0f);
    EXPECT_NEAR (output.left[18000], 0.3f, 1.0e-4f);
    EXPECT_NEAR (output.right[18000], 0.3f, 1.0e-4f);
    float between = 0.0f;
    for (int i = 1; i < 18000; ++i)
        between = std::max (between, std::abs (output.left[(std::size_t) i]));
    EXPECT_EQ (between, 0.0f);
    // The feedback brings a second, quieter echo one delay later.
    float second = 0.0f;
    for (int i = 35990; i < 36100; ++i)
        second = std::max (second, std::abs (output.left[(std::size_t) i]));
    // The bounds come to 0.021 and 0.105, so the second echo has to be audible yet clearly below
    // the first one's 0.3.
    EXPECT_GT (second, 0.3f * 0.35f * 0.2f);
    EXPECT_LT (second, 0.3f * 0.35f);
}

TEST (ChoirSpaceStage, AMixJumpGoesSixtyThreePercentOfTheWayInTwentyMilliseconds)
{
    SpaceStage stage;
    stage.setSettings (settingsOf (0, 0, 50, 0));
    stage.prepare (48000.0, 480);
    EXPECT_DOUBLE_EQ (stage.mixLevel(), 0.0);
    stage.setSettings (settingsOf (0, 0, 50, 100));
    // 960 samples are 20 ms, one time constant. The input is silent because the mix moves with the
    // number of samples, not with the signal.
    run (stage, { std::vector<float> (960, 0.0f), std::vector<float> (960, 0.0f) }, 480);
    EXPECT_NEAR (stage.mixLevel(), 1.0 - std::exp (-1.0), 1.0e-3);
}

TEST (ChoirSpaceStage, ABlockLongerThanPreparedGivesTheSameResultInChunks)
{
    const auto input = noiseSignal (3000);
    Stereo results[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        SpaceStage stage;
        stage.setSettings (settingsOf (50, 40, 30, 80));
        stage.prepare (48000.0, 128);
        // The first pass hands over all 3000 samples in one call, the second in 24 calls of at
        // most 128. The results must match to the bit, so smoothing and tails may not depend on
        // how the signal is cut.
        results[pass] = run (stage, input, pass == 0 ? 3000 : 128);
    }
    EXPECT_EQ (results[0].left, results[1].left);
    EXPECT_EQ (results[0].right, results[1].right);
    // Two untouched outputs would also be equal, so this makes sure the effects were heard.
    EXPECT_NE (results[0].left, input.left);
}

TEST (ChoirSpaceStage, RunsTheEffectsSideBySideOnTheDrySignal)
{
    // Hall and echo together add what each adds alone.
    const auto input = noiseSignal (6000);
    // Subtracting the input leaves only what the effects added to the left channel.
    const auto added = [&input] (double hall, double delay)
    {
        SpaceStage stage;
        stage.setSettings (settingsOf (hall, 0, delay, 100));
        stage.prepare (48000.0, 256);
        auto output = run (stage, input, 256);
        for (std::size_t i = 0; i < output.left.size(); ++i)
            output.left[i] -= input.left[i];
        return output.left;
    };
    const auto both = added (60, 60), hall = added (60, 0), echo = added (0, 60);
    for (std::size_t i = 0; i < both.size(); i += 7)
        ASSERT_NEAR (both[i], hall[i] + echo[i], 1.0e-5f) << i;
}

TEST (ChoirSpaceStage, SettingsAndProcessingAllocateNothing)
{
    SpaceStage stage;
    stage.prepare (48000.0, 256);
    auto signal = noiseSignal (256);
    // Counting starts after the stage is prepared and the noise buffers exist, so only the loop is
    // measured.
    testing::CountingScope scope;
    for (int i = 0; i < 30; ++i)
    {
        // The hall goes off on every third pass and the space type changes on each one, so
        // switching is counted along with steady processing.
        stage.setSettings (settingsOf (i % 3 == 0 ? 0 : 50, 40, 30, 70, i % 4));
        stage.process (signal.left.data(), signal.right.data(), 256);
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::choir
