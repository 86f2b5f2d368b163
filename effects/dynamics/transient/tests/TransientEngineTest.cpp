/*
 * Drives the transient engine directly, without a processor or a host, and checks its envelopes,
 * shares, gains and chart points. The helper prepared builds an engine and step plays one stereo
 * frame through it, so a case can read the detector right after the frame that moved it. Settings
 * go in before prepare, because prepare puts the smoothed gains straight onto them. Frame counts
 * stand for time: at 48 kHz, 4800 frames are 100 ms. Exact comparisons are deliberate where the
 * result must be bit for bit, and tolerances appear where an envelope is still settling.
 */
#include "effects/dynamics/transient/engine/TransientEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvane::transient
{
namespace
{
constexpr double rate = 48000.0;

// Settings tables list every field in order: attack, sustain, output dB, bypass, sensitivity dB, mix,
// mode, attack and sustain time ms, listen.
TransientEngine prepared (TransientSettings settings = {}, double sampleRate = rate)
{
    TransientEngine engine;
    engine.setSettings (settings);
    engine.prepare (sampleRate);
    return engine;
}

/** One stereo frame of the same value on both sides; the left output. */
float step (TransientEngine& engine, float value)
{
    // Both sides are local copies that process overwrites in place, so the caller's value is
    // untouched. Whatever is read from the engine after this call belongs to this frame.
    float left = value, right = value;
    float* channels[] = { &left, &right };
    engine.process (channels, 2, 1);
    return left;
}

TEST (TransientEngine, SilenceKeepsTheDetectorAtRestAndASteadyLevelHearsTheOutputGainAlone)
{
    // Attack and sustain are set to opposite extremes of 12 dB, so any movement of the detector in
    // silence would show as gain. The zeros are compared exactly, which also catches a share
    // computed as 0 / 0, since NaN equals nothing.
    auto engine = prepared ({ 12.0, -12.0, 6.0, false, 0.0, 1.0, 0, 10.0, 120.0, 0 });
    for (int i = 0; i < 4800; ++i)
        EXPECT_EQ (step (engine, 0.0f), 0.0f);
    EXPECT_EQ (engine.fastEnvelope(), 0.0);
    EXPECT_EQ (engine.slowEnvelope(), 0.0);
    EXPECT_EQ (engine.attackShare(), 0.0);
    EXPECT_EQ (engine.sustainShare(), 0.0);
    EXPECT_EQ (engine.smoothedGainDb(), 0.0);

    // Long after the step both envelopes sit on the level and only the output gain is left.
    float out = 0.0f;
    for (int i = 0; i < 48000; ++i)
        out = step (engine, 0.5f);
    // The output gain is not part of smoothedGainDb: that value returns to 0 while the sample
    // leaves at 0.5 * 1.995, about 0.998.
    EXPECT_NEAR (engine.smoothedGainDb(), 0.0, 1e-3);
    EXPECT_NEAR (out, 0.5f * std::pow (10.0f, 6.0f / 20.0f), 1e-3f);
}

TEST (TransientEngine, AStepUpIsAnAttackAndAStepDownASustainNeverBoth)
{
    auto engine = prepared ({ 6.0, -6.0, 0.0, false, 0.0, 1.0, 0, 10.0, 120.0, 0 });
    double largestAttack = 0.0, largestSustain = 0.0;
    for (int i = 0; i < 9600; ++i) // 200 ms, ten slow rises of the Precise mode
    {
        step (engine, 0.5f);
        EXPECT_EQ (engine.sustainShare(), 0.0) << i;
        largestAttack = std::max (largestAttack, engine.attackShare());
    }
    // With the Precise rises of 0.5 ms and 20 ms, the first frame moves the fast envelope about
    // 4.1 % of the way and the slow one 0.1 %, a relative difference near 0.97. The peak therefore
    // comes early and has to be collected in the loop.
    EXPECT_GT (largestAttack, 0.9);
    EXPECT_LT (engine.attackShare(), 0.01) << "the slow envelope caught up";

    for (int i = 0; i < 4800; ++i)
    {
        step (engine, 0.0f);
        EXPECT_EQ (engine.attackShare(), 0.0) << i;
        largestSustain = std::max (largestSustain, engine.sustainShare());
    }
    // The two envelopes start this silence almost level, so the sustain share opens near 0 and
    // grows as the fast envelope drops away from the slow one.
    EXPECT_GT (largestSustain, 0.5);
    EXPECT_GT (engine.slowEnvelope(), engine.fastEnvelope());
}

TEST (TransientEngine, SensitivityScalesTheSharesUpToAFullShare)
{
    // -18 dB: at most 10^(-18/20) of the envelope difference.
    auto quiet = prepared ({ 0.0, 0.0, 0.0, false, -18.0, 1.0, 0, 10.0, 120.0, 0 });
    for (int i = 0; i < 9600; ++i)
    {
        // The loud half exercises the attack share and the silent half the sustain share, so one
        // bound covers both: 10^(-18/20) is 0.1259, just under 0.126.
        step (quiet, i < 4800 ? 0.8f : 0.0f);
        ASSERT_LE (std::max (quiet.attackShare(), quiet.sustainShare()), 0.126) << i;
    }

    // +12 dB: a full share once the difference reaches about a quarter of the larger envelope.
    auto keen = prepared ({ 0.0, 0.0, 0.0, false, 12.0, 1.0, 0, 10.0, 120.0, 0 });
    // The +12 dB multiply the relative difference by 3.98, so 1 / 3.98 = 0.251 is where the share
    // reaches 1 and is held there.
    const double full = 1.0 / std::pow (10.0, 12.0 / 20.0);
    for (int i = 0; i < 9600; ++i)
    {
        step (keen, 0.8f);
        // The level only ever steps up here, so the fast envelope is the larger one and the right
        // divisor. It is already above 0, because a frame of 0.8 has just been played.
        const double difference = (keen.fastEnvelope() - keen.slowEnvelope()) / keen.fastEnvelope();
        if (difference >= full)
            ASSERT_EQ (keen.attackShare(), 1.0) << i;
        else
            ASSERT_LT (keen.attackShare(), 1.0) << i;
    }
    EXPECT_NEAR (full, 0.25, 0.002);
}

TEST (TransientEngine, SettingsAreSanitisedAndSnapped)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        TransientSettings in, out;
    };
    // The first four rows bracket the snapping: 9.9996 ms becomes 10 but 9.999 stays, a
    // sensitivity of 0.0004 becomes 0 but -0.0006 stays, and a mix of 0.999999 becomes 1 but
    // 0.99999 stays. The fifth row shows that NaN and infinity fall back to the defaults instead
    // of the nearest limit. The last two push values past both ends, so they must land on the
    // limits, for instance mode 7 on 2 and a sustain time of 10 ms on 20.
    const Case cases[] = {
        { { 0.0, 0.0, 0.0, false, 0.0, 1.0, 0, 9.9996, 120.0004, 0 }, {} },
        { { 0.0, 0.0, 0.0, false, 0.0, 1.0, 0, 9.999, 120.001, 0 },
          { 0.0, 0.0, 0.0, false, 0.0, 1.0, 0, 9.999, 120.001, 0 } },
        { { 0.0, 0.0, 0.0, false, 0.0004, 0.999999, 0, 10.0, 120.0, 0 }, {} },
        { { 0.0, 0.0, 0.0, false, -0.0006, 0.99999, 0, 10.0, 120.0, 0 },
          { 0.0, 0.0, 0.0, false, -0.0006, 0.99999, 0, 10.0, 120.0, 0 } },
        { { nan, inf, -inf, false, nan, nan, 0, nan, -inf, 0 }, {} },
        { { 30.0, -30.0, 25.0, false, -20.0, 1.5, 7, 0.5, 900.0, -3 },
          { 24.0, -24.0, 24.0, false, -18.0, 1.0, 2, 1.0, 500.0, 0 } },
        { { 0.0, 0.0, 0.0, false, 15.0, -0.2, -1, 60.0, 10.0, 5 },
          { 0.0, 0.0, 0.0, false, 12.0, 0.0, 0, 50.0, 20.0, 2 } },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (i);
        TransientEngine engine;
        // The table is const and setSettings writes the corrected values back into its argument,
        // so each row is copied first. Both the copy and the engine's own settings are then
        // compared.
        auto s = cases[i].in;
        engine.setSettings (s);
        const auto& e = cases[i].out;
        const TransientSettings& taken = engine.settings();
        for (const TransientSettings* got : { static_cast<const TransientSettings*> (&s), &taken })
        {
            EXPECT_EQ (got->attackDb, e.attackDb);
            EXPECT_EQ (got->sustainDb, e.sustainDb);
            EXPECT_EQ (got->outputDb, e.outputDb);
            EXPECT_EQ (got->sensitivityDb, e.sensitivityDb);
            EXPECT_EQ (got->mix, e.mix);
            EXPECT_EQ (got->mode, e.mode);
            EXPECT_EQ (got->attackTimeMs, e.attackTimeMs);
            EXPECT_EQ (got->sustainTimeMs, e.sustainTimeMs);
            EXPECT_EQ (got->listen, e.listen);
        }
    }
}

TEST (TransientEngine, TheFallsAreTwiceTheAttackTimeAndFiveThirdsOfTheSustainTime)
{
    struct Case
    {
        int mode;
        double attackMs, sustainMs, fastRiseMs, fastFallMs, slowRiseMs, slowFallMs;
    };
    // Only the rises depend on the mode; the falls come from the two times. In the second row 25
    // ms give a fast fall of 50 and 60 ms give a slow fall of 100. The first row feeds times that
    // must be snapped before use: unsnapped, 9.9996 would give 19.9992 instead of 20 and fail the
    // comparison.
    const Case cases[] = {
        { 0, 9.9996, 120.0004, 0.5, 20.0, 20.0, 200.0 },
        { 1, 25.0, 60.0, 1.0, 50.0, 40.0, 100.0 },
        { 2, 1.0, 500.0, 0.25, 2.0, 10.0, 500.0 * 5.0 / 3.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        auto engine =
            prepared ({ 0.0, 0.0, 0.0, false, 0.0, 1.0, c.mode, c.attackMs, c.sustainMs, 0 }, 44100.0);
        // Each coefficient is exp(-1 / (rate * seconds)). At 44100 Hz a rise of 0.5 ms is 22.05
        // samples, giving about 0.956; a shorter time gives a smaller coefficient.
        const auto& k = engine.coefficients();
        EXPECT_DOUBLE_EQ (k.fastRise, std::exp (-1.0 / (44100.0 * c.fastRiseMs * 0.001)));
        EXPECT_DOUBLE_EQ (k.fastFall, std::exp (-1.0 / (44100.0 * c.fastFallMs * 0.001)));
        EXPECT_DOUBLE_EQ (k.slowRise, std::exp (-1.0 / (44100.0 * c.slowRiseMs * 0.001)));
        EXPECT_DOUBLE_EQ (k.slowFall, std::exp (-1.0 / (44100.0 * c.slowFallMs * 0.001)));
    }
}

TEST (TransientEngine, ListenHearsTheShareAloneAndBypassTheInput)
{
    for (const int listen : { 1, 2 })
    {
        SCOPED_TRACE (listen);
        // Gains, output level and a half mix are all set away from neutral, so the exact match
        // below proves that none of them reaches the listen signal.
        auto engine = prepared ({ 12.0, -9.0, 6.0, false, 0.0, 0.5, 2, 10.0, 120.0, listen });
        for (int i = 0; i < 4800; ++i)
        {
            const float x = i < 2400 ? 0.7f : 0.1f;
            const float y = step (engine, x);
            const double share = listen == 1 ? engine.attackShare() : engine.sustainShare();
            // The share is read after the step because it is the one that frame was multiplied by.
            // The product is formed in double and rounded to float once, which the exact
            // comparison relies on.
            ASSERT_EQ (y, (float) (x * share)) << i;
        }
    }

    // Listen is on as well, so this also fixes the priority: bypass wins over listen.
    auto bypassed = prepared ({ 12.0, 0.0, -6.0, true, 0.0, 1.0, 0, 10.0, 120.0, 1 });
    for (int i = 0; i < 960; ++i)
        ASSERT_EQ (step (bypassed, i % 7 == 0 ? 0.9f : -0.2f), i % 7 == 0 ? 0.9f : -0.2f) << i;
    EXPECT_GT (bypassed.pointsProduced(), 0u) << "the chart keeps running";
    // Sustain is at 0 dB, so only the 12 dB attack can move this gain, and only upwards.
    EXPECT_GT (bypassed.smoothedGainDb(), 0.0) << "so does the detector";
}

TEST (TransientEngine, NonFiniteSamplesComeOutAsZeroAndFurtherChannelsAreUntouched)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const bool bypass : { false, true })
    {
        SCOPED_TRACE (bypass);
        auto engine = prepared ({ 24.0, 0.0, 24.0, bypass, 0.0, 1.0, 0, 10.0, 120.0, 0 });
        // Each frame has one bad side and one good one. The good side must stay finite and
        // audible, so a bad sample may reach neither its neighbour nor the envelopes, where it
        // would spoil later frames.
        std::vector<float> left { 0.5f, nan, 0.5f, inf }, right { -inf, 0.25f, nan, 0.5f };
        std::vector<float> third { nan, 2.0f, inf, -3.0f };
        float* channels[] = { left.data(), right.data(), third.data() };
        engine.process (channels, 3, 4);
        EXPECT_EQ (left[1], 0.0f);
        EXPECT_EQ (left[3], 0.0f);
        EXPECT_EQ (right[0], 0.0f);
        EXPECT_EQ (right[2], 0.0f);
        for (const float y : { left[0], left[2], right[1], right[3] })
            EXPECT_TRUE (std::isfinite (y) && y != 0.0f);
        EXPECT_TRUE (std::isnan (third[0]));
        EXPECT_EQ (third[1], 2.0f);
        EXPECT_EQ (third[2], inf);
        EXPECT_EQ (third[3], -3.0f);
    }
    // This engine has never been prepared, and the null channel array comes with non-zero counts.
    TransientEngine engine;
    engine.process (nullptr, 2, 16);
    EXPECT_EQ (engine.pointsProduced(), 0u);
}

TEST (TransientEngine, AChartPointIsTenMillisecondsOfTheDetector)
{
    // Ten milliseconds are 441 samples at 44.1 kHz. Rates are limited first: 1000 Hz counts as
    // 8000 and gives 80, 1 MHz counts as 384000 and gives 3840, and NaN falls back to 48000 and
    // 480.
    const std::pair<double, int> rates[] = {
        { 44100.0, 441 }, { 8000.0, 80 }, { 1000.0, 80 }, { 1e6, 3840 }, { std::nan (""), 480 }
    };
    for (const auto& [sampleRate, samples] : rates)
    {
        SCOPED_TRACE (sampleRate);
        auto engine = prepared ({ 0.0, 0.0, 0.0, true, 0.0, 1.0, 0, 10.0, 120.0, 0 }, sampleRate);
        EXPECT_EQ (engine.pointInterval(), samples);
        // One frame short of a full interval must publish nothing. The single -0.75 shows that the
        // peak is taken from the absolute value, and bypass makes the output peak equal to it.
        for (int i = 0; i < samples - 1; ++i)
            step (engine, i == 3 ? -0.75f : 0.25f);
        EXPECT_EQ (engine.pointsProduced(), 0u);
        step (engine, 0.25f);
        ASSERT_EQ (engine.pointsProduced(), 1u);
        const auto& point = engine.point (0);
        EXPECT_EQ (point.inputPeak, 0.75f);
        EXPECT_EQ (point.outputPeak, 0.75f);
        EXPECT_GT (point.attack, 0.5f);
        EXPECT_EQ (point.sustain, 0.0f);
    }
}

TEST (TransientEngine, PrepareStartsTheSmoothedGainsAtTheirSettingsAndEmptiesTheChart)
{
    TransientEngine engine;
    TransientSettings s { 0.0, 0.0, -12.0, false, 0.0, 1.0, 0, 10.0, 120.0, 0 };
    engine.setSettings (s);
    // Leaves non-zero envelopes behind, so the zeros after prepare come from the reset.
    for (int i = 0; i < 1000; ++i)
        step (engine, 0.5f);
    engine.prepare (rate);
    EXPECT_EQ (engine.pointsProduced(), 0u);
    EXPECT_EQ (engine.point (0).inputPeak, 0.0f);
    EXPECT_EQ (engine.fastEnvelope(), 0.0);
    // No glide from 0 dB: the very first sample already hears -12 dB (the detector adds its own).
    auto settled = prepared ({ 0.0, 0.0, -12.0, false, 0.0, 1.0, 0, 10.0, 120.0, 0 });
    step (settled, 0.0f);
    // The expected sample is about 0.00025. A glide still near 0 dB would give about 0.001, far
    // outside the tolerance of 1e-6.
    EXPECT_NEAR (step (settled, 0.001f), 0.001f * std::pow (10.0f, -12.0f / 20.0f), 1e-6f);
}
} // namespace
} // namespace corvane::transient
