/*
 * Checks the sample-by-sample engine and the stereo meter against values worked out by hand or by
 * a reference filter. Most engine tests build settings from the defaults, prepare an engine with
 * them, run seeded noise or a sine through it and compare the output sample by sample. Engine and
 * meter carry state from one sample to the next, so each case gets a fresh one unless the carried
 * state is itself under test. The modes appear by number: 0 is "Stereo", 2 is "Sides Only" and 3
 * is the stereoise mode.
 */
#include "effects/stereo-shaper/ShaperEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace corvane::shaper
{
namespace
{
constexpr double rate = 48000.0;

// The settings go in before prepare(), so the tests can compare from the very first sample instead
// of waiting for a glide to finish.
Engine preparedEngine (const Settings& s, double fs = rate)
{
    Engine engine;
    engine.setSettings (s);
    engine.prepare (fs); // ends with every smoother on its target
    return engine;
}

struct Stereo
{
    std::vector<float> left, right;
};

// Gives samples between -0.5 and 0.5, the same for the same seed. With a correlation of 1 the
// right channel equals the left exactly; with 0 it is independent. Two numbers are drawn per step
// in either case, so the left channel does not depend on the correlation.
Stereo noise (int length, int seed, float correlationOfRight = 0.0f)
{
    std::mt19937 random ((unsigned) seed);
    std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
    Stereo s;
    for (int i = 0; i < length; ++i)
    {
        const float l = sample (random);
        s.left.push_back (l);
        s.right.push_back (correlationOfRight * l + (1.0f - std::abs (correlationOfRight)) * sample (random));
    }
    return s;
}

// Feeds the engine in order and leaves its filters and smoothers where the input ended, so a
// second run on the same engine would go on from there.
Stereo run (Engine& engine, const Stereo& in)
{
    Stereo out;
    for (size_t i = 0; i < in.left.size(); ++i)
    {
        const auto y = engine.process (in.left[i], in.right[i]);
        out.left.push_back (y.left);
        out.right.push_back (y.right);
    }
    return out;
}

// Starts from default settings, so a test names just what it changes, and two calls share nothing.
Settings with (std::function<void (Settings&)> change)
{
    Settings s;
    change (s);
    return s;
}

// Mode 3 is left out because it makes a difference between the channels even from mono input.
TEST (ShaperEngine, WidthZeroIsMonoInEveryWidthLaw)
{
    for (const int mode : { 0, 1, 2 })
        for (const bool lowEnd : { false, true })
        {
            auto engine = preparedEngine (with (
                [&] (Settings& s)
                {
                    s.width = 0.0f;
                    s.mode = mode;
                    s.lowEnd = lowEnd;
                }));
            const auto out = run (engine, noise (2000, 3));
            for (size_t i = 0; i < out.left.size(); ++i)
                ASSERT_NEAR (out.left[i], out.right[i], 1e-6f) << mode << lowEnd << " at " << i;
        }
}

TEST (ShaperEngine, WidthLawsOnTheSide)
{
    // Without "Low End": "Stereo" at 200 % keeps only the doubled side, "Sides Only" the scaled side.
    const struct
    {
        int mode;
        float width;
    } cases[] = { { 0, 2.0f }, { 2, 2.0f }, { 2, 0.7f }, { 2, 1.5f } };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine (with (
            [&] (Settings& s)
            {
                s.mode = c.mode;
                s.width = c.width;
            }));
        const auto in = noise (1000, 5);
        const auto out = run (engine, in);
        for (size_t i = 0; i < in.left.size(); ++i)
        {
            // The side is half the difference. For 0.4 and 0.2 it is 0.1, so a width of 2 must
            // give 0.2 and -0.2, with nothing left of the mid of 0.3.
            const float side = (in.left[i] - in.right[i]) * 0.5f;
            ASSERT_NEAR (out.left[i], c.width * side, 1e-6f) << c.mode << " " << c.width;
            ASSERT_NEAR (out.right[i], -c.width * side, 1e-6f) << c.mode << " " << c.width;
        }
    }
}

TEST (ShaperEngine, SidesOnlyWithLowEndKeepsTheHighSideAlone)
{
    auto engine = preparedEngine (with (
        [] (Settings& s)
        {
            s.mode = 2;
            s.width = 1.5f;
            s.lowEnd = true;
            s.focus = 200.0f;
        }));
    // A second splitter at the same rate and frequency supplies the expected side band. It has
    // memory, so it must see the same samples in the same order as the engine, from a fresh start.
    dsp::BandSplitter reference;
    reference.prepare (rate);
    reference.setFrequency (200.0f);
    const auto in = noise (2000, 8);
    const auto out = run (engine, in);
    for (size_t i = 0; i < in.left.size(); ++i)
    {
        const auto bands = reference.split (in.left[i], in.right[i]);
        ASSERT_NEAR (out.left[i], 1.5f * bands.side, 1e-6f) << i;
        ASSERT_NEAR (out.right[i], -1.5f * bands.side, 1e-6f) << i;
    }
}

TEST (ShaperEngine, WithLowEndIdenticalChannelsPassUnchanged)
{
    const struct
    {
        int mode;
        float width;
    } cases[] = { { 1, 0.0f }, { 1, 1.2f }, { 1, 2.0f }, { 0, 0.0f }, { 0, 0.5f }, { 0, 1.0f } };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine (with (
            [&] (Settings& s)
            {
                s.mode = c.mode;
                s.width = c.width;
                s.lowEnd = true;
            }));
        // Fully correlated noise has no side at all, so the width has nothing to act on, and the
        // low band and the mid must add up to the input again.
        const auto in = noise (2000, 11, 1.0f);
        const auto out = run (engine, in);
        for (size_t i = 0; i < in.left.size(); ++i)
        {
            ASSERT_NEAR (out.left[i], in.left[i], 1e-6f) << c.mode << " " << c.width << " at " << i;
            ASSERT_NEAR (out.right[i], in.right[i], 1e-6f) << c.mode << " " << c.width << " at " << i;
        }
    }
    // Beyond 100 % "Stereo" pulls the mid down.
    auto engine = preparedEngine (with (
        [] (Settings& s)
        {
            s.width = 1.5f;
            s.lowEnd = true;
        }));
    const auto in = noise (2000, 11, 1.0f);
    EXPECT_LT (std::abs (run (engine, in).left.back()), std::abs (in.left.back()));
}

// Feeds the same sine to both channels and sums the squared difference of the outputs. The first
// 12000 samples are skipped so the filters can settle. The result is a sum over the other 12000,
// not a mean, so the limits used below depend on that length: 100 stands for a difference of about
// 0.09 RMS.
double differenceEnergy (const Settings& s, double hz)
{
    auto engine = preparedEngine (s);
    double energy = 0.0;
    for (int i = 0; i < 24000; ++i)
    {
        const auto x = (float) (0.5 * std::sin (2.0 * M_PI * hz * i / rate));
        const auto y = engine.process (x, x);
        if (i >= 12000)
            energy += std::pow ((double) y.left - y.right, 2.0);
    }
    return energy;
}

TEST (ShaperEngine, StereoiseMakesADifferenceFromMonoHighPassedWithLowEnd)
{
    const auto stereoise = [] (bool lowEnd)
    {
        return with (
            [lowEnd] (Settings& s)
            {
                s.mode = 3;
                s.width = 1.0f;
                s.lowEnd = lowEnd;
                s.focus = 500.0f;
            });
    };
    // The allpass chains differ most around their breaks.
    EXPECT_GT (differenceEnergy (stereoise (false), 300.0), 100.0);
    EXPECT_GT (differenceEnergy (stereoise (true), 3000.0), 100.0);
    // A first-order high-pass at 500 Hz leaves about a quarter of the difference at 150 Hz.
    const double plain = differenceEnergy (stereoise (false), 150.0);
    // The gain of such a filter at 150 Hz is 150 / sqrt (150² + 500²), about 0.29. Energy goes
    // with its square, about 0.08, which lies between the limits 0.01 and 0.15.
    const double filtered = differenceEnergy (stereoise (true), 150.0);
    EXPECT_GT (plain, 10.0);
    EXPECT_LT (filtered, 0.15 * plain);
    EXPECT_GT (filtered, 0.01 * plain);
    // No stereoise: mono stays mono.
    EXPECT_LT (differenceEnergy (Settings {}, 300.0), 1e-9);
}

TEST (ShaperEngine, BalanceLowersTheOtherSide)
{
    // 24 dB down is a factor of about 0.063. A positive balance lowers the left and a negative one
    // the right, while the other side stays at full level. The case with 99 must act like 24, the
    // end of the range.
    const float quiet = std::pow (10.0f, -24.0f / 20.0f);
    const struct
    {
        float balance, left, right;
    } cases[] = { { 24.0f, quiet, 1.0f }, { -24.0f, 1.0f, quiet }, { 99.0f, quiet, 1.0f } };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine (with (
            [&] (Settings& s)
            {
                s.balance = c.balance;
                s.width = 1.0f;
            }));
        const auto y = engine.process (0.5f, -0.25f);
        EXPECT_NEAR (y.left, 0.5f * c.left, 1e-6f) << c.balance;
        EXPECT_NEAR (y.right, -0.25f * c.right, 1e-6f) << c.balance;
    }
}

TEST (ShaperEngine, InactiveGivesTheSanitisedInput)
{
    // Every other setting here would change the sound, so an exact match shows that the inactive
    // engine applies none of them.
    auto engine = preparedEngine (with (
        [] (Settings& s)
        {
            s.active = false;
            s.mode = 3;
            s.width = 2.0f;
            s.output = -20.0f;
            s.monoCheck = true;
        }));
    // Non-finite samples become 0 and huge ones are held at ±1e12. All cases go through one
    // engine, so a NaN that got into a filter would still be there for the finiteness check at the
    // end.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float in, out;
    } cases[] = { { 0.3f, 0.3f }, { nan, 0.0f }, { inf, 0.0f }, { 1e13f, 1e12f }, { -1e13f, -1e12f } };
    for (const auto& c : cases)
    {
        const auto y = engine.process (c.in, -0.125f);
        EXPECT_EQ (y.left, c.out) << c.in;
        EXPECT_EQ (y.right, -0.125f) << c.in;
    }
    // Active again, the filters have kept running on finite values.
    auto s = engine.settings();
    s.active = true;
    engine.setSettings (s);
    EXPECT_TRUE (std::isfinite (engine.process (0.1f, 0.2f).left));
}

// A NaN gives way to a fixed value for its setting, and the unknown mode 7 falls back to 0 instead
// of the nearest known one. Finite values out of range are handled differently: they are moved to
// the nearer limit, as with width 9, which becomes 2.
TEST (ShaperEngine, NonFiniteSettingsAreReplaced)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Engine engine;
    engine.setSettings (with (
        [nan] (Settings& s)
        {
            s.width = nan;
            s.balance = nan;
            s.focus = nan;
            s.output = nan;
            s.mode = 7;
        }));
    const auto& held = engine.settings();
    EXPECT_EQ (held.width, 1.0f);
    EXPECT_EQ (held.balance, 0.0f);
    EXPECT_EQ (held.focus, 120.0f);
    EXPECT_EQ (held.output, 0.0f);
    EXPECT_EQ (held.mode, 0);
    engine.setSettings (with (
        [] (Settings& s)
        {
            s.width = 9.0f;
            s.focus = 5.0f;
            s.output = 40.0f;
        }));
    EXPECT_EQ (engine.settings().width, 2.0f);
    EXPECT_EQ (engine.settings().focus, 20.0f);
    EXPECT_EQ (engine.settings().output, 12.0f);
}

TEST (ShaperEngine, BreaksAreHeldAtAFastRate)
{
    auto engine = preparedEngine (Settings {}, 1000.0);
    // At a rate of 1000 Hz, breaks are held at 0.45 times the rate, 450 Hz, since the tangent in
    // the coefficient grows without bound towards half the rate. Just the first break of each
    // chain, 180 and 430 Hz, lies below that; the other two sections share the held coefficient,
    // about 0.73.
    const double held = Engine::allpassCoefficient (450.0, 1000.0);
    EXPECT_NEAR (held, (std::tan (0.45 * M_PI) - 1.0) / (std::tan (0.45 * M_PI) + 1.0), 1e-12);
    const double expected[2][3] = { { Engine::allpassCoefficient (180.0, 1000.0), held, held },
                                    { Engine::allpassCoefficient (430.0, 1000.0), held, held } };
    for (int chain = 0; chain < 2; ++chain)
        for (int section = 0; section < 3; ++section)
            EXPECT_DOUBLE_EQ (engine.sectionCoefficient (chain, section), expected[chain][section])
                << chain << " " << section;
    // Stereoise at that rate still gives finite output.
    auto s = engine.settings();
    s.mode = 3;
    engine.setSettings (s);
    const auto out = run (engine, noise (500, 2));
    for (const float x : out.left)
        ASSERT_TRUE (std::isfinite (x));
}

TEST (ShaperEngine, SettingsGlideInTwentyMilliseconds)
{
    auto engine = preparedEngine (with ([] (Settings& s) { s.width = 1.0f; }));
    // The width is given again because these settings start from the defaults; without it the
    // width would not be sure to stay put while the output glides.
    engine.setSettings (with (
        [] (Settings& s)
        {
            s.width = 1.0f;
            s.output = -20.0f;
        }));
    const auto first = engine.process (0.5f, 0.5f);
    EXPECT_GT (first.left, 0.49f); // not snapped
    float y = 0.0f;
    // 960 samples are 20 ms at 48 kHz. The output setting of -20 dB is a gain of 0.1, so 0.5 heads
    // for 0.05 and should have come down to about 0.22 by now.
    for (int i = 0; i < 960; ++i)
        y = engine.process (0.5f, 0.5f).left;
    // One time constant: about 63 % of the way from 0.5 to 0.05.
    EXPECT_NEAR (y, 0.05f + 0.45f * std::exp (-1.0f), 0.01f);
    // A reset puts the smoothers on their targets, so the next sample is at the final level at
    // once.
    engine.reset();
    EXPECT_NEAR (engine.process (0.5f, 0.5f).left, 0.05f, 1e-6f);
}

// With one channel silent there is no correlation to give: the reading is invalid and shows 0, but
// the levels of both channels are still reported.
TEST (StereoMeter, CorrelationAndValidity)
{
    const struct
    {
        const char* what;
        float left, right;
        bool valid;
        float correlation;
    } cases[] = { { "silence", 0.0f, 0.0f, false, 0.0f },
                  { "identical", 0.5f, 0.5f, true, 1.0f },
                  { "inverted", 0.5f, -0.5f, true, -1.0f },
                  { "right silent", 0.5f, 0.0f, false, 0.0f },
                  { "left silent", 0.0f, 0.25f, false, 0.0f } };
    for (const auto& c : cases)
    {
        StereoMeter meter;
        meter.prepare (rate);
        ASSERT_EQ (meter.windowLength(), 19200u);
        // 3000 samples fill just part of the 19200-entry window, which spans 0.4 s. The RMS must
        // be taken over what has been pushed so far; divided by the whole window, 0.5 would read
        // as about 0.2.
        for (int i = 0; i < 3000; ++i)
        {
            const float sign = i % 2 == 0 ? 1.0f : -1.0f;
            meter.push (sign * c.left, sign * c.right);
        }
        const auto reading = meter.read();
        EXPECT_EQ (reading.valid, c.valid) << c.what;
        EXPECT_NEAR (reading.correlation, c.correlation, 1e-6f) << c.what;
        EXPECT_NEAR (reading.rmsLeft, c.left, 1e-6f) << c.what;
        EXPECT_NEAR (reading.rmsRight, std::abs (c.right), 1e-6f) << c.what;
        EXPECT_NEAR (reading.peakLeft, c.left, 1e-6f) << c.what;
    }
}

TEST (StereoMeter, SilenceAfterSignalEmptiesTheWindowAndPeaksFall)
{
    StereoMeter meter;
    meter.prepare (1000.0); // a 400-entry window, peaks falling 24 dB a second
    meter.push (0.0f, 0.0f);
    EXPECT_FALSE (meter.read().valid);
    // 400 pushes fill the window and move out the zero pushed before them, so the left RMS is
    // exactly the level. The NaN on the right counts as 0 and must not disturb the left.
    for (int i = 0; i < 400; ++i)
        meter.push (0.3f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR (meter.read().rmsLeft, 0.3f, 1e-6f);
    EXPECT_EQ (meter.read().rmsRight, 0.0f);
    // 1000 zeros are one second at this rate: more than enough to empty the window, and time for
    // the peak to fall by 24 dB, from 0.3 to about 0.019.
    for (int i = 0; i < 1000; ++i)
        meter.push (0.0f, 0.0f);
    const auto reading = meter.read();
    EXPECT_EQ (reading.rmsLeft, 0.0f); // rounding residue wiped, not a tiny level
    EXPECT_NEAR (reading.peakLeft, 0.3f * std::pow (10.0f, -24.0f / 20.0f), 1e-4f);
    // A reset clears the held peak but keeps the window length that prepare() set.
    meter.reset();
    EXPECT_EQ (meter.read().peakLeft, 0.0f);
    EXPECT_EQ (meter.windowLength(), 400u);
}
} // namespace
} // namespace corvane::shaper
