/*
 * Tests the two parts that shape a hit, each without a kit around it. HitGate decides whether a
 * hit sounds, how hard and with what offset; it is judged by long runs of decisions. PadShaper
 * changes the audio after a trigger; it is mostly fed a constant one, so that its output can be
 * read as its gain curve. The helpers at the top give both a known state.
 */
#include "instruments/qdrums/PadShaping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane::drums
{
namespace
{
constexpr double rate = 48000.0;

// The seed is the same for each gate, so two of them draw the same random numbers and can be
// compared decision by decision.
HitGate gateWith (double chance, double humaniseMs, double response)
{
    HitGate gate;
    gate.prepare (rate, 12345);
    gate.setChance (chance);
    gate.setHumanise (humaniseMs);
    gate.setVelocityResponse (response);
    return gate;
}

// Setting the shape before prepare starts the shaper settled on it; a shape set later is glided
// to, as the filter test shows.
PadShaper shaperWith (const PadShape& shape)
{
    PadShaper shaper;
    shaper.setShape (shape);
    shaper.prepare (rate);
    return shaper;
}

// The null pointer stands for the absent right channel; the shaper then works on one channel.
std::vector<float> shapedOnes (PadShaper& shaper, int n)
{
    std::vector<float> signal ((std::size_t) n, 1.0f);
    shaper.trigger();
    shaper.process (signal.data(), nullptr, n);
    return signal;
}
} // namespace

TEST (HitGate, ChanceDecidesAndTheSequenceRepeatsAfterReset)
{
    auto always = gateWith (1.0, 0.0, 1.0), never = gateWith (0.0, 0.0, 1.0), half = gateWith (0.5, 0.0, 1.0);
    std::vector<bool> first;
    int sounded = 0;
    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_TRUE (always.decide (1.0).sound);
        const auto refused = never.decide (1.0);
        EXPECT_FALSE (refused.sound);
        EXPECT_EQ (refused.velocity, 0.0);
        first.push_back (half.decide (1.0).sound);
        sounded += first.back() ? 1 : 0;
    }
    // For 1000 even draws the standard deviation is about 16, so 60 allows nearly four of them.
    // With a fixed seed the count is the same in each run.
    EXPECT_NEAR (sounded, 500, 60);
    // Resetting rewinds the random sequence to its seed, so the same thousand decisions must come
    // again.
    half.reset();
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ (half.decide (1.0).sound, first[(std::size_t) i]) << i;
}

TEST (HitGate, VelocityResponseBlendsTowardsFullStrength)
{
    // Response 0 ignores the velocity and 1 follows it; halfway, 0.1 becomes 1 - 0.5 × (1 - 0.1) =
    // 0.55. The last case shows that a velocity of 3 is limited to 1.
    const struct
    {
        double response, velocity, expected;
    } cases[] { { 0.0, 0.1, 1.0 }, { 1.0, 0.1, 0.1 }, { 0.5, 0.1, 0.55 }, { 1.0, 3.0, 1.0 } };
    for (const auto& c : cases)
    {
        auto gate = gateWith (1.0, 0.0, c.response);
        EXPECT_NEAR (gate.decide (c.velocity).velocity, c.expected, 1e-12) << c.response << " " << c.velocity;
    }
}

TEST (HitGate, HumaniseStaysWithinItsRangeAndZeroStillAdvances)
{
    auto gate = gateWith (1.0, 10.0, 1.0);
    int lowest = 0, highest = 0;
    for (int i = 0; i < 5000; ++i)
    {
        const int offset = gate.decide (1.0).offset;
        lowest = std::min (lowest, offset);
        highest = std::max (highest, offset);
    }
    // 10 ms at 48 kHz is 480 samples either way. The bounds at 400 make sure the range is really
    // used in both directions.
    EXPECT_GE (lowest, -480);
    EXPECT_LE (highest, 480);
    EXPECT_LT (lowest, -400);
    EXPECT_GT (highest, 400);

    // Humanise 0 gives offset 0 but uses up its numbers, so chance decisions stay in step.
    auto plain = gateWith (0.5, 0.0, 1.0), humanised = gateWith (0.5, 10.0, 1.0);
    for (int i = 0; i < 200; ++i)
    {
        const auto a = plain.decide (1.0), b = humanised.decide (1.0);
        EXPECT_EQ (a.offset, 0);
        EXPECT_EQ (a.sound, b.sound) << i;
    }
}

TEST (PadShaper, NeutralSettingsLeaveTheAudioBitForBit)
{
    PadShaper shaper = shaperWith ({});
    std::vector<float> signal (1000), copy;
    // The squared index makes a fast sweep, so a filter left running at any corner would change
    // some samples.
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = (float) std::sin (0.01 * (double) i * (double) i);
    copy = signal;
    shaper.trigger();
    shaper.process (signal.data(), nullptr, 1000);
    EXPECT_EQ (signal, copy);
    EXPECT_FALSE (shaper.isActive());
}

TEST (PadShaper, TransientAttackAndDecayShapeEachHit)
{
    PadShape transient;
    transient.transient = 1.0;
    auto t = shaperWith (transient);
    const auto boosted = shapedOnes (t, 2000);
    EXPECT_FLOAT_EQ (boosted[0], 3.0f);
    // Back towards unity with a 6 ms time constant.
    EXPECT_NEAR (boosted[288], 1.0 + 2.0 * std::exp (-1.0), 0.01);

    PadShape attack;
    attack.attackMs = 10.0;
    auto a = shaperWith (attack);
    const auto faded = shapedOnes (a, 1000);
    EXPECT_FLOAT_EQ (faded[0], 0.0f);
    // The fade is linear: 240 of 480 samples give 0.5, and from sample 480 on the gain stays at
    // one.
    EXPECT_NEAR (faded[240], 0.5f, 1e-6);
    EXPECT_FLOAT_EQ (faded[480], 1.0f);
    EXPECT_FLOAT_EQ (faded[900], 1.0f);

    PadShape decay;
    decay.decayMs = 20.0;
    auto d = shaperWith (decay);
    const auto fallen = shapedOnes (d, 2000);
    // The decay time is the time to fall by 60 dB: 20 ms is 960 samples.
    EXPECT_NEAR (20.0 * std::log10 (fallen[960]), -60.0, 0.1);
}

TEST (PadShaper, TheFilterRunsUntilItHasGlidedOpenPast97Percent)
{
    PadShape closed;
    closed.cutoffHz = 500.0;
    auto shaper = shaperWith (closed);
    shapedOnes (shaper, 512);
    EXPECT_TRUE (shaper.filterRunning());

    shaper.setShape ({});
    // Opening the shape only moves the target. Dropping the filter at once would jump from dull to
    // bright in the middle of the sound.
    EXPECT_TRUE (shaper.filterRunning());
    std::vector<float> signal (16, 1.0f);
    int blocks = 0;
    // The limit on blocks ends the loop if the filter never opens.
    while (shaper.filterRunning() && blocks < 10000)
    {
        shaper.process (signal.data(), nullptr, 16);
        ++blocks;
    }
    EXPECT_FALSE (shaper.filterRunning());
    EXPECT_FALSE (shaper.isActive());
    // The corner moved 10 ms a time constant from 500 Hz to past 0.97 × 21600 Hz.
    EXPECT_GT (blocks, 80);
    // Gliding exponentially in Hz, the corner needs about 3.5 time constants to come within 3% of
    // the top: 35 ms, or some 105 blocks of 16 samples.
    EXPECT_LT (blocks, 200);
}

TEST (PadShaper, DampingDullsEachHitProgressively)
{
    PadShape damped;
    damped.damping = 1.0;
    auto shaper = shaperWith (damped);
    std::vector<float> signal (9600);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = (i % 2 == 0) ? 1.0f : -1.0f; // the highest frequency there is
    auto early = signal;
    shaper.trigger();
    shaper.process (early.data(), nullptr, (int) early.size());
    // Adds two neighbouring samples, one whole cycle of the alternating signal, so the sign at the
    // starting index does not matter.
    const auto level = [&early] (std::size_t from)
    { return std::abs (early[from]) + std::abs (early[from + 1]); };
    // Compares the level about 2 ms after the trigger with that at 100 ms.
    EXPECT_GT (level (100), 1.5 * level (4800));
}
} // namespace corvane::drums
