/*
 * Runs a splitter on noise and on fixed samples and checks three promises: the bands recombine to
 * the input, the coefficient follows the held frequency and the current rate, and an unusable
 * frequency leaves the whole signal in the high part.
 */
#include "dsp/stereo/BandSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace corvane::dsp
{
namespace
{
TEST (BandSplitter, LowAndHighPartsSumBackToTheInput)
{
    // 30000 Hz lies above half the rate, so that pass runs at the limit of 0.49 x 44100 = 21609
    // Hz.
    for (const float hz : { 20.0f, 120.0f, 500.0f, 30000.0f })
    {
        BandSplitter splitter;
        splitter.prepare (44100.0);
        splitter.setFrequency (hz);
        ASSERT_GT (splitter.coefficient(), 0.0) << hz;
        std::mt19937 random (7);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        bool lowHeard = false;
        for (int i = 0; i < 2000; ++i)
        {
            const float l = sample (random), r = sample (random);
            const auto bands = splitter.split (l, r);
            const auto whole = bands.combine (1.0f, 1.0f, 1.0f);
            ASSERT_NEAR (whole.left, l, 1e-5f) << hz << " at " << i;
            ASSERT_NEAR (whole.right, r, 1e-5f) << hz << " at " << i;
            // A splitter that left everything in the high part would pass the sum checks too, so
            // some low side must also appear.
            lowHeard = lowHeard || std::abs (bands.lowSide) > 1e-3f;
        }
        EXPECT_TRUE (lowHeard) << hz;
    }
}

TEST (BandSplitter, TheSplitIsHeldBelowHalfTheRate)
{
    // At 1 kHz anything above 490 Hz splits as 490 Hz does.
    BandSplitter held, at490;
    for (auto* s : { &held, &at490 })
        s->prepare (1000.0);
    held.setFrequency (500.0f);
    at490.setFrequency (490.0f);
    EXPECT_DOUBLE_EQ (held.coefficient(), at490.coefficient());
    EXPECT_DOUBLE_EQ (held.coefficient(), 1.0 - std::exp (-2.0 * M_PI * 0.49));

    // A rate prepared later recomputes the stored frequency.
    held.prepare (48000.0);
    // The frequency is stored as given, so the 500 Hz that was held to 490 applies in full at this
    // rate.
    EXPECT_DOUBLE_EQ (held.coefficient(), 1.0 - std::exp (-2.0 * M_PI * 500.0 / 48000.0));
}

TEST (BandSplitter, NoUsableFrequencyPassesTheSignalWhole)
{
    for (const float hz : { 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        BandSplitter splitter;
        splitter.prepare (std::numeric_limits<double>::quiet_NaN()); // taken as 48 kHz
        splitter.setFrequency (hz);
        // Mid is (0.75 + 0.25) / 2 = 0.5 and side (0.75 - 0.25) / 2 = 0.25.
        const auto bands = splitter.split (0.75f, 0.25f);
        EXPECT_EQ (bands.lowMid, 0.0f) << hz;
        EXPECT_EQ (bands.lowSide, 0.0f) << hz;
        EXPECT_FLOAT_EQ (bands.mid, 0.5f) << hz;
        EXPECT_FLOAT_EQ (bands.side, 0.25f) << hz;
    }
}
} // namespace
} // namespace corvane::dsp
