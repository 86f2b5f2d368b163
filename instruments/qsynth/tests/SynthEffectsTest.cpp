/*
 * Drives the synth's chorus, delay and reverb with noise and impulses, and checks what is heard,
 * how long a switched-off effect keeps running and when the chain counts as idle. A Chain is
 * prepared once, then takes a Stereo signal through in place, a block at a time, with the settings
 * given again before each block. Expected times are counted in samples at 48 kHz. Effect state
 * carries over from one run to the next, so the order of runs within a test matters.
 */
#include "instruments/qsynth/SynthEffects.h"
#include "instruments/qsynth/SynthParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane::synth
{
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;

FxSettings allOn()
{
    FxSettings s;
    s.chorusOn = s.delayOn = s.reverbOn = true;
    return s;
}

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (int length, std::uint32_t seed = 0)
        : left ((std::size_t) length)
        , right ((std::size_t) length)
    {
        // Noise from a fixed seed; silence for seed 0.
        for (std::size_t i = 0; seed != 0 && i < left.size(); ++i)
        {
            // The step wraps modulo 2^32. The shift below then leaves 24 bits, which scale to at
            // least -0.5 and below 0.5: a shifted value of 4194304 gives 0.25 - 0.5 = -0.25.
            seed = seed * 1664525u + 1013904223u;
            left[i] = (float) ((seed >> 8) * (1.0 / 16777216.0) - 0.5);
            right[i] = -left[i];
        }
    }
};

struct Chain
{
    Effects effects;

    explicit Chain (const FxSettings& settings)
    {
        effects.setSettings (settings);
        effects.prepare (rate, block);
    }

    /** Runs the signal through in blocks, with the settings given before each. */
    void run (Stereo& signal, const FxSettings& settings)
    {
        for (std::size_t at = 0; at < signal.left.size(); at += block)
        {
            const int n = (int) std::min<std::size_t> (block, signal.left.size() - at);
            effects.setSettings (settings);
            effects.process (signal.left.data() + at, signal.right.data() + at, n);
        }
    }
};

TEST (SynthEffects, PowerOffSilencesTheWetAtOnceThenRunsTheTailsThenPassesBlocksUntouched)
{
    Chain chain (allOn());
    Stereo loud (4800, 7);
    chain.run (loud, allOn());
    auto off = allOn();
    off.fxOn = false;
    // No block runs between this call and the checks, so the tails still stand at their full 48000
    // and 384000 samples.
    chain.effects.setSettings (off);
    EXPECT_EQ (chain.effects.chorusBlock().settings().mix, 0.0);
    EXPECT_EQ (chain.effects.chorusTailSamples(), (std::uint64_t) rate);
    EXPECT_EQ (chain.effects.delayTailSamples(), (std::uint64_t) (8 * rate));

    // One second of silence uses up the chorus tail and takes the delay tail from 384000 to 336000
    // samples.
    Stereo second (48000);
    chain.run (second, off);
    EXPECT_EQ (chain.effects.chorusTailSamples(), 0u);
    EXPECT_EQ (chain.effects.delayTailSamples(), (std::uint64_t) (7 * rate));
    EXPECT_FALSE (chain.effects.idle());

    // The delay's tail ends after eight seconds, the hall once it has rung out.
    for (int i = 0; i < 40 && !chain.effects.idle(); ++i)
    {
        Stereo quiet (48000);
        chain.run (quiet, off);
    }
    EXPECT_EQ (chain.effects.delayTailSamples(), 0u);
    // The loop above gives up after 40 more seconds, so a chain that never falls idle fails here
    // instead of hanging.
    ASSERT_TRUE (chain.effects.idle());
    const Stereo input (block, 3);
    auto passed = input;
    chain.run (passed, off);
    EXPECT_EQ (passed.left, input.left);
    EXPECT_EQ (passed.right, input.right);
}

TEST (SynthEffects, AnEchoAlreadyInTheDelayIsNotHeardOnceItIsSwitchedOff)
{
    FxSettings delayOnly;
    delayOnly.delayOn = true;
    // 250 ms is 12000 samples, and with no feedback the impulse comes back just once.
    delayOnly.delayTime = 250.0;
    delayOnly.delayFeedback = 0.0;
    delayOnly.delayMix = 1.0;
    Chain on (delayOnly);
    Stereo impulse (24000);
    impulse.left[0] = impulse.right[0] = 1.0f;
    on.run (impulse, delayOnly);
    // The echo comes 250 ms later, at the delay's level.
    EXPECT_NEAR (impulse.left[12000], 0.8f, 1e-3f);
    for (std::size_t i = 1; i < impulse.left.size(); ++i)
    {
        // The echo was checked above, so sample 12000 is compared with itself; the other samples
        // have to be silent.
        const float expected = i == 12000 ? impulse.left[i] : 0.0f;
        ASSERT_NEAR (impulse.left[i], expected, 1e-6f) << i;
    }

    // Switched off before the echo is due, it keeps running but the echo is not heard.
    Chain cut (delayOnly);
    {
        Stereo first (block);
        first.left[0] = first.right[0] = 1.0f;
        cut.run (first, delayOnly);
    }
    auto off = delayOnly;
    off.delayOn = false;
    Stereo rest (24000);
    cut.run (rest, off);
    // The first block took 480 samples, so the echo falls due at 12000 - 480 = 11520 of this
    // signal.
    EXPECT_LT (std::abs (rest.left[12000 - block]), 1e-4f);
    EXPECT_GT (cut.effects.delayTailSamples(), 0u);
}

TEST (SynthEffects, SettingsOutsideTheirRangesAreClamped)
{
    FxSettings s;
    s.delayOn = true;
    s.delayTime = 20.0;
    Chain chain (s);
    // 20 ms would be 960 samples; 2400 are 50 ms, the shortest delay.
    EXPECT_EQ (chain.effects.delayBlock().delaySamples(), 2400u);

    // A feedback of 0.95 runs as 0.9.
    auto steep = s;
    // 100 ms is within range, so feedback is the only setting in which the two chains differ.
    steep.delayTime = 100.0;
    steep.delayFeedback = 0.95;
    auto top = steep;
    top.delayFeedback = 0.9;
    Chain a (steep), b (top);
    Stereo x (48000), y (48000);
    x.left[0] = y.left[0] = 1.0f;
    a.run (x, steep);
    b.run (y, top);
    EXPECT_EQ (x.left, y.left);

    // 4 is the last hall and stays as it is; 9 is brought down to it.
    for (const int hall : { 4, 9 })
    {
        FxSettings r;
        r.reverbOn = true;
        r.reverbHall = hall;
        Chain c (r);
        EXPECT_EQ (c.effects.hall().mode(), 4) << hall;
        EXPECT_STREQ (hallName (c.effects.hall().mode()), "Scoring Stage");
    }
}

TEST (SynthEffects, AReverbAtMixZeroCountsAsOff)
{
    FxSettings s;
    s.reverbOn = true;
    s.reverbMix = 0.0;
    Chain chain (s);
    EXPECT_FALSE (chain.effects.reverbLive());
    EXPECT_TRUE (chain.effects.idle());
    const Stereo input (block, 11);
    auto passed = input;
    chain.run (passed, s);
    EXPECT_EQ (passed.left, input.left);
}

TEST (SynthEffects, TheChorusContinuesWithinASecondAndStartsFromSilenceAfterIt)
{
    FxSettings on;
    on.chorusOn = true;
    on.chorusMix = 0.5;
    auto off = on;
    off.chorusOn = false;
    const Stereo probe (4800, 5);
    // A chain that was never on: the reference for starting from silence.
    Chain fresh (off);
    auto freshOut = probe;
    fresh.run (freshOut, on);

    // Half a second off leaves the chorus its memory, so its output differs from the fresh
    // chain's. 1.1 seconds outlast the 48000-sample tail, so the output matches exactly.
    for (const int offSamples : { 24000, 52800 })
    {
        SCOPED_TRACE (offSamples);
        Chain chain (on);
        Stereo before (24000, 9);
        chain.run (before, on);
        Stereo gap (offSamples, 13);
        chain.run (gap, off);
        auto out = probe;
        chain.run (out, on);
        const bool same = out.left == freshOut.left && out.right == freshOut.right;
        EXPECT_EQ (same, offSamples > 48000);
    }
}

TEST (SynthEffects, EmptyOrNullBlocksLeaveTheStateAlone)
{
    Chain chain (allOn());
    float sample = 0.5f;
    chain.effects.process (&sample, nullptr, 1);
    chain.effects.process (nullptr, &sample, 1);
    chain.effects.process (&sample, &sample, 0);
    EXPECT_EQ (sample, 0.5f);

    Effects unprepared;
    // A negative rate and a zero block size still have to leave the effects usable: 480 samples of
    // noise must come out finite.
    unprepared.prepare (-1.0, 0);
    unprepared.setSettings (allOn());
    Stereo signal (block, 2);
    unprepared.process (signal.left.data(), signal.right.data(), block);
    for (float v : signal.left)
        ASSERT_TRUE (std::isfinite (v));
}
} // namespace
} // namespace corvane::synth
