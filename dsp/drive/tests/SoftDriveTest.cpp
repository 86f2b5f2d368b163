/*
 * Checks the drive stage by its outputs and smoothed settings. The helper sets parameters before
 * it prepares the stage, so the smoothed values start on their targets; a second setParameters
 * call after that starts a glide. Processing works in place, a null right pointer means mono, and
 * a true last argument leaves the samples alone while the glide runs on. Comparisons are exact
 * where two runs must give the same bits, and take a tolerance where the reference comes from a
 * formula or another kernel.
 */
#include "dsp/drive/SoftDrive.h"
#include "dsp/simd/WideKernels.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace corvane::dsp
{
namespace
{
SoftDrive preparedDrive (double drive, double mix, double trimDb, double rate = 48000.0)
{
    SoftDrive stage;
    stage.setParameters (drive, mix, trimDb);
    stage.prepare (rate);
    return stage;
}

TEST (SoftDrive, MapsInputsAsTheCurveSays)
{
    struct Case
    {
        double drive, mix, trimDb;
        float input, expected;
    };
    // At drive 1 the curve is tanh (32x) / tanh (32): full scale maps to itself and 0.1 becomes
    // about 0.9967. Drive 0 or mix 0 gives back the input, scaled by the trim, so -6 dB turns 1.0
    // into about 0.501.
    const Case cases[] = {
        { 1.0, 1.0, 0.0, 1.0f, 1.0f },
        { 1.0, 1.0, 0.0, -1.0f, -1.0f },
        { 1.0, 1.0, 0.0, 0.1f, (float) (std::tanh (3.2) / std::tanh (32.0)) },
        { 0.0, 1.0, 0.0, 0.37f, 0.37f },
        { 0.0, 1.0, -6.0, 1.0f, (float) std::pow (10.0, -6.0 / 20.0) },
        { 1.0, 0.0, 0.0, 0.1f, 0.1f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "drive " << c.drive << " mix " << c.mix << " trim " << c.trimDb
                                           << " input " << c.input);
        auto stage = preparedDrive (c.drive, c.mix, c.trimDb);
        float left = c.input, right = c.input;
        stage.process (&left, &right, 1, false);
        EXPECT_NEAR (left, c.expected, 1e-6);
        EXPECT_EQ (left, right);
    }
    EXPECT_NEAR (std::tanh (3.2) / std::tanh (32.0), 0.9967, 1e-4);
}

TEST (SoftDrive, DriveZeroPassesTheSignalUnchanged)
{
    auto stage = preparedDrive (0.0, 1.0, 0.0);
    std::vector<float> audio (1000);
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = (float) std::sin ((double) i * 0.05);
    const auto input = audio;
    stage.process (audio.data(), nullptr, (int) audio.size(), false);
    EXPECT_EQ (audio, input);
}

// NaN has no nearest limit to clamp to, so each setting falls back to its own default. Finite
// values stop at the limit instead: drive 3 becomes 1, mix -1 becomes 0 and trim 40 becomes 6 dB.
TEST (SoftDrive, NotANumberSettingsTakeTheirDefaults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto stage = preparedDrive (nan, nan, nan);
    EXPECT_EQ (stage.smoothedDrive(), 0.25);
    EXPECT_EQ (stage.smoothedMix(), 1.0);
    EXPECT_EQ (stage.smoothedTrimDb(), 0.0);
    auto clamped = preparedDrive (3.0, -1.0, 40.0);
    EXPECT_EQ (clamped.smoothedDrive(), 1.0);
    EXPECT_EQ (clamped.smoothedMix(), 0.0);
    EXPECT_EQ (clamped.smoothedTrimDb(), 6.0);
}

TEST (SoftDrive, DriveJumpGlidesOverAbout20Milliseconds)
{
    auto stage = preparedDrive (0.0, 1.0, 0.0);
    stage.setParameters (1.0, 1.0, 0.0);
    // At 48 kHz, 960 samples are 20 ms, one time constant of the glide. The first sample moves the
    // drive by about 1/960, or 0.001; after all 960 it stands at 1 - 1/e, about 0.632.
    std::vector<float> audio (960, 0.5f);
    stage.process (audio.data(), nullptr, 1, false);
    EXPECT_LT (stage.smoothedDrive(), 0.01);
    stage.process (audio.data() + 1, nullptr, 959, false);
    EXPECT_NEAR (stage.smoothedDrive(), 1.0 - std::exp (-1.0), 0.01);
    EXPECT_LT (audio[0], audio[959]);
}

TEST (SoftDrive, SkipLeavesSamplesBitIdenticalAndStillGlides)
{
    auto stage = preparedDrive (0.0, 1.0, 0.0);
    stage.setParameters (1.0, 0.5, -12.0);
    std::vector<float> audio (960);
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = (float) std::sin ((double) i * 0.3) * 0.9f;
    const auto input = audio;
    auto right = audio;
    stage.process (audio.data(), right.data(), (int) audio.size(), true);
    // memcmp compares bits and so tells -0.0 from 0.0, which a float comparison treats as equal.
    EXPECT_EQ (std::memcmp (audio.data(), input.data(), sizeof (float) * audio.size()), 0);
    EXPECT_EQ (std::memcmp (right.data(), input.data(), sizeof (float) * right.size()), 0);
    EXPECT_NEAR (stage.smoothedDrive(), 1.0 - std::exp (-1.0), 0.01);
    // The trim glides in decibels: one time constant takes it to -12 × 0.632, about -7.6 dB.
    EXPECT_NEAR (stage.smoothedTrimDb(), -12.0 * (1.0 - std::exp (-1.0)), 0.1);
}

// Equality is exact, so the glide has to advance per sample; one step per block would give other
// gains for blocks of 1 than for blocks of 512.
TEST (SoftDrive, OutputDoesNotDependOnTheBlockSize)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 1, 64, 512 })
        {
            SCOPED_TRACE (::testing::Message() << rate << " Hz, blocks of " << block);
            auto whole = preparedDrive (0.1, 1.0, 0.0, rate);
            auto blocked = preparedDrive (0.1, 1.0, 0.0, rate);
            whole.setParameters (0.9, 0.7, -3.0);
            blocked.setParameters (0.9, 0.7, -3.0);
            std::vector<float> reference (4000);
            for (std::size_t i = 0; i < reference.size(); ++i)
                reference[i] = (float) std::sin ((double) i * 0.01);
            auto audio = reference;
            whole.process (reference.data(), nullptr, (int) reference.size(), false);
            for (int at = 0; at < (int) audio.size(); at += block)
                blocked.process (audio.data() + at, nullptr, std::min (block, (int) audio.size() - at),
                                 false);
            EXPECT_EQ (audio, reference);
        }
}

TEST (SoftDrive, StereoPairsShapeAsEachChannelAloneAndAsTheBaseline)
{
    std::vector<float> left (2000), right (2000);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        left[i] = (float) (1.2 * std::sin ((double) i * 0.031));
        right[i] = (float) (0.7 * std::cos ((double) i * 0.017) - 0.2);
    }
    auto runStereo = [&] (std::vector<float>& l, std::vector<float>& r)
    {
        auto stage = preparedDrive (0.2, 0.8, -2.0);
        stage.setParameters (0.9, 1.0, 3.0); // gliding all the way
        stage.process (l.data(), r.data(), (int) l.size(), false);
    };
    // Copies come first because process writes in place and the mono runs below overwrite left and
    // right.
    auto pairLeft = left, pairRight = right;
    runStereo (pairLeft, pairRight);
    auto baselineLeft = left, baselineRight = right;
    {
        // The baseline kernels apply while this object lives, so the braces end their use before
        // the mono runs.
        const dsp::simd::ScopedBaselineKernels baseline;
        runStereo (baselineLeft, baselineRight);
    }
    for (auto* channel : { &left, &right })
    {
        auto stage = preparedDrive (0.2, 0.8, -2.0);
        stage.setParameters (0.9, 1.0, 3.0);
        stage.process (channel->data(), nullptr, (int) channel->size(), false);
    }
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_NEAR (pairLeft[i], left[i], 1e-6f) << i;
        ASSERT_NEAR (pairRight[i], right[i], 1e-6f) << i;
        ASSERT_NEAR (pairLeft[i], baselineLeft[i], 1e-6f) << i;
        ASSERT_NEAR (pairRight[i], baselineRight[i], 1e-6f) << i;
    }
}

TEST (SoftDrive, ProcessAllocatesNothing)
{
    auto stage = preparedDrive (0.4, 1.0, 0.0);
    std::vector<float> left (512, 0.3f), right (512, -0.3f);
    // Counting starts once the stage and the buffers exist, so their own allocations stay out of
    // the result.
    testing::CountingScope scope;
    stage.setParameters (0.9, 0.5, -6.0);
    stage.process (left.data(), right.data(), 512, false);
    stage.process (left.data(), right.data(), 512, true);
    stage.reset();
    stage.process (left.data(), nullptr, 512, false);
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
