/*
 * Steps a FallbackSynth sample by sample at 48 kHz and checks its envelope, voice choice, pitch
 * wheel and stop commands against worked-out times. Each case takes a fresh synth, sends it events
 * and advances it by rendering, so the sample counts of successive renders add up on the same
 * voices. Voice state is read between renders; pitch is measured by counting zero crossings over
 * one second.
 */
#include "instruments/qbass/FallbackSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane::qbass
{
namespace
{
constexpr double rate = 48000.0;

FallbackSynth prepared()
{
    FallbackSynth synth;
    synth.prepare (rate);
    return synth;
}

std::vector<float> run (FallbackSynth& synth, int samples)
{
    std::vector<float> out ((std::size_t) samples);
    for (auto& s : out)
        s = synth.nextSample();
    return out;
}

// Zero counts as the upper side, so -0.1, 0, 0.1 is one crossing and silence gives none. Over
// 48000 samples the count is the pitch in Hz, give or take one for the phase.
int upwardCrossings (const std::vector<float>& samples)
{
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        crossings += samples[i - 1] < 0.0f && samples[i] >= 0.0f;
    return crossings;
}

TEST (QBassFallbackSynth, A440ToneRisesIn4msAndSettlesTo70Percent)
{
    auto synth = prepared();
    synth.noteOn (69, 1, 127);
    // 4 ms is 192 samples: 190 of them reach about 0.990, and the next 3 pass the end of the rise.
    run (synth, 190);
    EXPECT_LT (synth.voice (0).level, 0.995f);
    run (synth, 3);
    EXPECT_EQ (synth.voice (0).level, 1.0f) << "full after 4 ms";
    // The decay starts at full level: after a quarter second it is e^-1 of the way to its floor.
    run (synth, 2400);
    EXPECT_NEAR (synth.voice (0).decay, std::exp (-2400.0 / (0.25 * rate)), 1e-3);
    const auto second = run (synth, 48000);
    // Without the floor, exp(-50400 / 12000) would leave about 0.015 here.
    EXPECT_FLOAT_EQ (synth.voice (0).decay, 0.7f);
    EXPECT_NEAR (upwardCrossings (second), 440, 1);
    float peak = 0.0f;
    for (auto s : second)
        peak = std::max (peak, std::abs (s));
    EXPECT_GT (peak, 0.0f);
}

TEST (QBassFallbackSynth, AReleaseFallsLinearlyIn90ms)
{
    auto synth = prepared();
    synth.noteOn (45, 1, 100);
    run (synth, 480);
    synth.noteOff (45, 1);
    run (synth, 2160);
    EXPECT_NEAR (synth.voice (0).level, 0.5f, 1e-3f);
    // The release takes 4320 samples from full level; this ends 10 samples past it.
    run (synth, 2170);
    EXPECT_FALSE (synth.voice (0).active);
    EXPECT_EQ (run (synth, 16), std::vector<float> (16, 0.0f));
}

TEST (QBassFallbackSynth, TheNinthNoteTakesTheOldestVoiceAndARepeatRestartsItsOwn)
{
    auto synth = prepared();
    for (int n = 0; n < 8; ++n)
    {
        synth.noteOn (40 + n, 1, 100);
        run (synth, 10);
    }
    synth.noteOn (60, 1, 100);
    EXPECT_EQ (synth.voice (0).note, 60);
    EXPECT_EQ (synth.voice (1).note, 41);
    run (synth, 100);
    synth.noteOn (43, 1, 100);
    EXPECT_EQ (synth.voice (3).note, 43);
    EXPECT_EQ (synth.voice (3).level, 0.0f) << "restarted from silence";
    synth.noteOn (43, 2, 100); // another channel is another voice: the oldest, now 41
    EXPECT_EQ (synth.voice (1).channel, 2);
    // Channel 0, note 128 and velocity 0: if one were accepted, it would take voice 2, now the
    // oldest.
    synth.noteOn (50, 0, 100);
    synth.noteOn (128, 1, 100);
    synth.noteOn (50, 1, 0);
    EXPECT_EQ (synth.voice (2).note, 42) << "invalid notes start nothing";
}

TEST (QBassFallbackSynth, TheWheelBendsOnlyItsChannelByTwoSemitones)
{
    auto synth = prepared();
    synth.noteOn (69, 1, 127);
    synth.noteOn (69, 2, 127);
    // 240 samples are one 5 ms time constant, so the bend covers 63% of the way to -2, about
    // -1.264.
    synth.setBend (2, 0);
    run (synth, 240);
    EXPECT_NEAR (synth.bend (2), -2.0 * (1.0 - std::exp (-1.0)), 1e-3);
    EXPECT_EQ (synth.bend (1), 0.0f);
    run (synth, 4800);
    EXPECT_NEAR (synth.bend (2), -2.0f, 1e-4f);
    synth.setBend (2, 16383);
    run (synth, 9600);
    // The top wheel value must reach the full range: 8191/8192 of it would be 1.99976 and fail.
    EXPECT_NEAR (synth.bend (2), 2.0f, 1e-4f);

    // Alone, the bent voice sounds a whole tone below 440 Hz.
    auto bent = prepared();
    bent.setBend (2, 0);
    run (bent, 4800);
    bent.noteOn (69, 2, 127);
    EXPECT_NEAR (upwardCrossings (run (bent, 48000)), 440.0 * std::pow (2.0, -2.0 / 12.0), 1.5);
}

TEST (QBassFallbackSynth, AllNotesOffReleasesAndAllSoundOffSilences)
{
    auto synth = prepared();
    synth.noteOn (40, 1, 100);
    synth.noteOn (47, 3, 100);
    run (synth, 1000);
    synth.allNotesOff();
    // No sample has been rendered since the command, so the gate is closed while the voices still
    // sound their release.
    EXPECT_FALSE (synth.voice (0).gate);
    EXPECT_TRUE (synth.voice (1).active);
    synth.allSoundOff();
    EXPECT_FALSE (synth.anyActive());
    EXPECT_EQ (run (synth, 8), std::vector<float> (8, 0.0f));
}
} // namespace
} // namespace corvane::qbass
