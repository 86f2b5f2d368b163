/*
 * Checks the width engine sample by sample against values worked out by hand, by a second filter
 * chain or by a second engine. Most tests set up an engine, run a block in place and compare it
 * with an untouched copy of the input. The order of set-up carries meaning: settings given before
 * prepare apply from the first sample, while settings given afterwards are approached by a glide
 * of 10 ms. Tests of a law use the first order, tests of smoothing and bypass the second. The rest
 * cover what must hold for odd input: sanitised settings, clamped rates, non-finite samples, equal
 * bits from both kernel sets and no allocation.
 */
#include "effects/width/WidthEngine.h"
#include "dsp/simd/WideKernels.h"
#include "testing/AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvane::width
{
namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Both channels must have the same length, since the left one's size is used for the two of them.
struct Stereo
{
    std::vector<float> left, right;
};

Stereo noise (int length, unsigned seed)
{
    // The same seed gives the same samples, so a test can rebuild its input. Values lie from -0.5
    // up to, but not including, 0.5.
    juce::Random random ((juce::int64) seed);
    Stereo s { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    for (int i = 0; i < length; ++i)
    {
        s.left[(size_t) i] = random.nextFloat() - 0.5f;
        s.right[(size_t) i] = random.nextFloat() - 0.5f;
    }
    return s;
}

// Takes the settings by value because setSettings writes its corrections back into the record it
// is given.
Engine prepared (Engine::Settings s, double sampleRate = rate)
{
    Engine engine;
    // Before prepare, so that the smoothers start at these values and the first sample already has
    // the final gain and width.
    engine.setSettings (s);
    engine.prepare (sampleRate);
    return engine;
}

void run (Engine& engine, Stereo& signal, bool bypassed = false)
{
    // Overwrites the signal. A test that needs the input afterwards has to copy it first.
    engine.process (signal.left.data(), signal.right.data(), (int) signal.left.size(), bypassed);
}

// The start index leaves out the stretch in which filters are still settling.
double peak (const std::vector<float>& x, size_t from)
{
    double p = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        p = std::max (p, (double) std::abs (x[i]));
    return p;
}

TEST (WidthEngine, NeutralSettingsPassBitExactInEveryModeOnceSettled)
{
    for (int mode : { stereo, midSide, natural })
    {
        // Arrive at neutral from a wide, quiet setting so the smoothers have to settle first.
        Engine::Settings wide;
        wide.width = 1.8;
        wide.mode = mode;
        wide.outputDb = -6.0;
        wide.balance = 0.3;
        auto engine = prepared (wide);
        Engine::Settings neutral;
        neutral.mode = mode;
        engine.setSettings (neutral);
        // One second is a hundred time constants of the 10 ms glide, enough for every smoother to
        // land on its target.
        auto settle = noise (48000, 1);
        run (engine, settle);
        const auto input = noise (4096, 2);
        auto output = input;
        run (engine, output);
        // Exact equality holds only if the smoothers reach their targets exactly. A gain still a
        // hair away from 1 would alter the last bits.
        EXPECT_EQ (output.left, input.left) << mode;
        EXPECT_EQ (output.right, input.right) << mode;
    }
}

TEST (WidthEngine, TheWidthLawsMeetTheirReferencePoints)
{
    // Gives m = 0.2 and s = 0.4, so mid and side differ in size and a law that mixed them up would
    // show.
    const double l = 0.6, r = -0.2, m = (l + r) / 2, s = (l - r) / 2;
    struct Case
    {
        const char* what;
        int mode;
        double width, d, left, right;
    };
    // Stereo at width 2 gives 0.2 + 0.8 = 1.0 and 0.2 - 0.8 = -0.6. Natural at 0.5 gives 0.4 and
    // 0.0 although d is 0.3, which shows that d is ignored when narrowing. At 2 it adds 0.15 to
    // the left and takes 0.15 from the right.
    const Case cases[] = {
        { "stereo 0 is the mid", stereo, 0.0, 0.0, m, m },
        { "stereo 2 doubles the side", stereo, 2.0, 0.0, m + 2 * s, m - 2 * s },
        { "mid-side 0 is the mid at +3 dB", midSide, 0.0, 0.0, std::sqrt (2.0) * m, std::sqrt (2.0) * m },
        { "mid-side 1 is the identity", midSide, 1.0, 0.0, l, r },
        { "mid-side 2 is the side at +3 dB", midSide, 2.0, 0.0, std::sqrt (2.0) * s, -std::sqrt (2.0) * s },
        { "natural 0.5 scales the side", natural, 0.5, 0.3, m + s / 2, m - s / 2 },
        { "natural 2 adds half the decorrelated mid", natural, 2.0, 0.3, l + 0.15, r - 0.15 },
    };
    for (const auto& c : cases)
    {
        const auto [outL, outR] = applyWidthLaw (c.mode, c.width, l, r, c.d);
        EXPECT_NEAR (outL, c.left, 1e-12) << c.what;
        EXPECT_NEAR (outR, c.right, 1e-12) << c.what;
    }
}

TEST (WidthEngine, NarrowingToZeroGivesTheMidOfTheBlock)
{
    struct Case
    {
        int mode;
        double factor;
    };
    for (const auto& c : { Case { stereo, 1.0 }, Case { midSide, std::sqrt (2.0) } })
    {
        Engine::Settings s;
        // Set before prepare, so even sample 0 has to be the mid and no settling time is skipped.
        s.width = 0.0;
        s.mode = c.mode;
        auto engine = prepared (s);
        const auto input = noise (2048, 3);
        auto output = input;
        run (engine, output);
        for (size_t i = 0; i < input.left.size(); ++i)
        {
            // Samples of 0.4 and -0.2 give 0.1 in stereo mode and about 0.141 in mid-side mode.
            // The sum is taken in double, so the tolerance only has to cover the engine's float
            // output.
            const double mid = c.factor * ((double) input.left[i] + input.right[i]) / 2;
            ASSERT_NEAR (output.left[i], mid, 1e-6) << c.mode << " at " << i;
            ASSERT_NEAR (output.right[i], mid, 1e-6) << c.mode << " at " << i;
        }
    }
}

TEST (WidthEngine, NaturalWideningMakesAMonoSourceStereoOnlyAboveUnity)
{
    // The side that Natural adds is half the all-passed mid: the decorrelation chain run by hand.
    std::array<dsp::BiquadState, 4> chain;
    // Designed for the same rate the engine is prepared with; at another rate the two chains would
    // drift apart.
    for (size_t k = 0; k < chain.size(); ++k)
        chain[k].coefficients = decorrelatorSection (rate, k);

    const auto source = noise (2048, 4);
    for (const double width : { 2.0, 0.5 })
    {
        Engine::Settings s;
        s.width = width;
        s.mode = natural;
        auto engine = prepared (s);
        // Identical channels have no side of their own, so whatever side comes out was added by
        // the engine.
        Stereo signal { source.left, source.left };
        run (engine, signal);
        // The engine is new for each width, so the reference chain must also forget the samples of
        // the previous round.
        for (auto& section : chain)
            section.reset();
        for (size_t i = 0; i < signal.left.size(); ++i)
        {
            double d = source.left[i];
            for (auto& section : chain)
                d = section.process (d);
            // At width 0.5 the expected side is zero, so a mono source has to come out unchanged
            // on both channels.
            const double side = width > 1.0 ? 0.5 * d : 0.0;
            ASSERT_NEAR (signal.left[i], source.left[i] + side, 1e-6) << width << " at " << i;
            ASSERT_NEAR (signal.right[i], source.left[i] - side, 1e-6) << width << " at " << i;
        }
    }
}

TEST (WidthEngine, TheLowEndChoiceTreatsABassToneInOneChannel)
{
    struct Case
    {
        int lowEnd;
        double left, right;
    };
    // A 60 Hz tone well below a 500 Hz crossover: Mono halves it into both channels, Reduce halves
    // its side (3/4 left, 1/4 right), Keep leaves it where it is.
    const Case cases[] = { { mono, 0.5, 0.5 }, { reduce, 0.75, 0.25 }, { keep, 1.0, 0.0 } };
    for (const auto& c : cases)
    {
        Engine::Settings s;
        s.lowEnd = c.lowEnd;
        s.bassFocus = 500.0;
        auto engine = prepared (s);
        // The right channel is silent, so mid and side are each half the tone. Halving the side
        // leaves 0.5 + 0.25 on the left and 0.5 - 0.25 on the right.
        Stereo tone { std::vector<float> (24000), std::vector<float> (24000, 0.0f) };
        for (size_t i = 0; i < tone.left.size(); ++i)
            tone.left[i] = (float) std::sin (2 * pi * 60.0 * (double) i / rate);
        run (engine, tone);
        // Skips the first quarter of a second, where the crossover is still settling. The
        // tolerance leaves room for the little it still does to a tone three octaves below it.
        EXPECT_NEAR (peak (tone.left, 12000), c.left, 0.03) << c.lowEnd;
        EXPECT_NEAR (peak (tone.right, 12000), c.right, 0.03) << c.lowEnd;
    }
}

TEST (WidthEngine, BalanceAndOutputScaleTheChannels)
{
    struct Case
    {
        const char* what;
        double balance, outputDb, left, right;
    };
    // Balance turns down the far channel and never lifts the near one: 0.5 gives gains of 0.5 and
    // 1. The -40 dB case is held at -24 dB, a gain of 0.063. At +12 dB the noise peaks near 1.99
    // and must come through unclipped.
    const Case cases[] = {
        { "balance -1 silences the right", -1.0, 0.0, 1.0, 0.0 },
        { "balance 0.5 halves the left", 0.5, 0.0, 0.5, 1.0 },
        { "balance 1 leaves the right at unity", 1.0, 0.0, 0.0, 1.0 },
        { "output +12 dB", 0.0, 12.0, std::pow (10.0, 0.6), std::pow (10.0, 0.6) },
        { "output NaN is 0 dB", 0.3, nan, 0.7, 1.0 },
        { "output beyond the range is clamped", 0.0, -40.0, std::pow (10.0, -1.2), std::pow (10.0, -1.2) },
    };
    for (const auto& c : cases)
    {
        Engine::Settings s;
        s.balance = c.balance;
        s.outputDb = c.outputDb;
        auto engine = prepared (s);
        const auto input = noise (512, 5);
        auto output = input;
        run (engine, output);
        for (size_t i = 0; i < input.left.size(); ++i)
        {
            ASSERT_NEAR (output.left[i], input.left[i] * c.left, 1e-6) << c.what;
            ASSERT_NEAR (output.right[i], input.right[i] * c.right, 1e-6) << c.what;
        }
    }
}

TEST (WidthEngine, MonoCheckFoldsTheResult)
{
    Engine::Settings s;
    s.monoCheck = true;
    s.width = 1.5;
    auto engine = prepared (s);
    auto signal = noise (512, 6);
    run (engine, signal);
    // Bit-equal, as both channels have to carry the same folded sample and not two separately
    // rounded ones.
    EXPECT_EQ (signal.left, signal.right);
}

TEST (WidthEngine, SmoothingGlidesToTheNewTargetAndSnaps)
{
    auto engine = prepared ({});
    Engine::Settings s;
    s.outputDb = -24.0;
    // Given after prepare, so the gain has to travel from 1 to 0.063 instead of starting there.
    engine.setSettings (s);
    Stereo ones { std::vector<float> (48000, 1.0f), std::vector<float> (48000, 1.0f) };
    run (engine, ones);
    EXPECT_LT (ones.left[0], 1.0f);
    EXPECT_GT (ones.left[0], 0.9f); // a 10 ms glide, not a step
    // The time constant is 480 samples and index 480 is the 481st step, hence the exponent. The
    // expected value is about 0.407.
    EXPECT_NEAR (ones.left[480], 1.0 - (1.0 - std::pow (10.0, -1.2)) * (1.0 - std::exp (-481.0 / 480.0)),
                 1e-3);
    EXPECT_EQ (ones.left.back(), (float) std::pow (10.0, -1.2)); // snapped exactly, not asymptotic
}

TEST (WidthEngine, BypassTouchesNeitherTheSamplesNorTheSmoothers)
{
    Engine::Settings s;
    s.width = 0.0;
    auto engine = prepared ({});
    // Leaves a glide from width 1 to 0 pending, which the bypassed block must not use up.
    engine.setSettings (s);
    const auto input = noise (1024, 7);
    auto output = input;
    run (engine, output, true);
    EXPECT_EQ (output.left, input.left);
    // Had the bypassed block advanced the width glide, this block would start narrower.
    auto after = input;
    run (engine, after);
    // Has the same history without the bypassed block, so equal output means that block left no
    // trace in the engine.
    auto fresh = prepared ({});
    fresh.setSettings (s);
    auto expected = input;
    run (fresh, expected);
    EXPECT_EQ (after.left, expected.left);
    // With one channel missing the call must leave the other alone. The right one still holds the
    // input, as the only earlier run was bypassed.
    engine.process (nullptr, output.right.data(), 1024, false);
    EXPECT_EQ (output.right, input.right);
}

TEST (WidthEngine, SettingsAreSanitisedAndOnlyARealBassFocusMoveRedesigns)
{
    Engine engine;
    Engine::Settings s;
    s.width = nan;
    s.balance = std::numeric_limits<double>::infinity();
    s.bassFocus = 5000.0;
    s.mode = 7;
    s.lowEnd = -3;
    // Copied before the first call, so it still holds the raw values. An engine that returned
    // early on unchanged settings could leave this record uncorrected.
    auto again = s;
    engine.setSettings (s);
    engine.setSettings (again);
    EXPECT_EQ (again.bassFocus, 500.0) << "the same record given again is sanitised as well";
    EXPECT_EQ (again.mode, natural);
    // Non-finite values fall back to neutral, width 1 and balance 0, while finite ones beyond the
    // range go to its nearest end: 5000 Hz becomes 500, mode 7 the last mode and low end -3 the
    // first.
    EXPECT_EQ (engine.settings().width, 1.0);
    EXPECT_EQ (engine.settings().balance, 0.0);
    EXPECT_EQ (engine.settings().bassFocus, 500.0);
    EXPECT_EQ (engine.settings().mode, natural);
    EXPECT_EQ (engine.settings().lowEnd, mono);
    EXPECT_EQ (s.width, 1.0); // the caller's record is sanitised too

    const int designs = engine.designCount();
    // A move this small counts as none, so rounding noise in a parameter does not trigger a new
    // filter design. The 1 Hz move further down costs exactly one.
    s.bassFocus = 500.0 - 5e-10;
    engine.setSettings (s);
    EXPECT_EQ (engine.designCount(), designs);
    s.bassFocus = 499.0;
    engine.setSettings (s);
    EXPECT_EQ (engine.designCount(), designs + 1);
}

TEST (WidthEngine, SampleRatesAreClamped)
{
    struct Case
    {
        double given, used;
    };
    // Finite rates are held between 8000 and 384000. NaN and infinity have no nearest end and
    // become 48000.
    for (const auto& c : { Case { 4000.0, 8000.0 }, Case { nan, 48000.0 },
                           Case { std::numeric_limits<double>::infinity(), 48000.0 }, Case { 1e6, 384000.0 },
                           Case { 44100.0, 44100.0 } })
    {
        Engine engine;
        engine.prepare (c.given);
        EXPECT_EQ (engine.rate(), c.used) << c.given;
    }
}

TEST (WidthEngine, ANonFiniteSampleDoesNotPoisonTheFilters)
{
    for (const float poison :
         { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        Engine::Settings s;
        // Natural mode above width 1 and the mono low end bring in both the all-pass chain and the
        // bass crossover, the parts that remember past samples.
        s.mode = natural;
        s.lowEnd = mono;
        s.width = 1.8;
        auto engine = prepared (s);
        auto signal = noise (512, 9);
        signal.left[10] = signal.right[100] = poison;
        run (engine, signal);
        // Runs through the same engine on purpose. A NaN caught in a recursive filter would feed
        // back into every later sample, so it is this second block that shows whether the state
        // survived.
        auto clean = noise (512, 10);
        run (engine, clean);
        for (size_t i = 0; i < clean.left.size(); ++i)
            ASSERT_TRUE (std::isfinite (clean.left[i]) && std::isfinite (clean.right[i]))
                << poison << " at " << i;
    }
}

TEST (WidthEngine, TheWideKernelsGiveTheBaselineBitsOnceSettled)
{
    struct Case
    {
        int mode;
        double width, balance, outputDb;
        bool monoCheck;
        int block;
    };
    // Most block sizes leave a remainder for the vector code: 2048 is 33 blocks of 61 and one of
    // 35, or 292 blocks of 7 and one of 4. A block of 1 has no full vector at all.
    const Case cases[] = { { stereo, 1.5, 0.0, 0.0, false, 512 },
                           { stereo, 0.0, -0.3, 6.0, false, 61 },
                           { midSide, 1.8, 0.7, -3.0, false, 333 },
                           { midSide, 0.4, 0.0, 0.0, true, 7 },
                           { stereo, 2.0, 0.0, -24.0, true, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message()
                      << "mode " << c.mode << ", width " << c.width << ", blocks of " << c.block);
        Engine::Settings s;
        s.mode = c.mode;
        s.width = c.width;
        s.balance = c.balance;
        s.outputDb = c.outputDb;
        s.monoCheck = c.monoCheck;
        auto signal = noise (2048, 21);
        signal.left[700] = std::numeric_limits<float>::quiet_NaN();
        signal.right[901] = -std::numeric_limits<float>::infinity();
        auto baseline = signal;
        const auto render = [&] (Stereo& x)
        {
            // A new engine for each rendering, so both start from the same state.
            auto engine = prepared (s);
            for (int start = 0; start < (int) x.left.size(); start += c.block)
                engine.process (x.left.data() + start, x.right.data() + start,
                                std::min (c.block, (int) x.left.size() - start), false);
        };
        render (signal);
        {
            // Forces the baseline kernels until the end of this scope, so the rendering above must
            // stay outside it.
            const dsp::simd::ScopedBaselineKernels forced;
            render (baseline);
        }
        for (size_t i = 0; i < signal.left.size(); ++i)
        {
            // Compared without tolerance: the sound must not depend on which kernels the machine
            // can run.
            ASSERT_EQ (signal.left[i], baseline.left[i]) << i;
            ASSERT_EQ (signal.right[i], baseline.right[i]) << i;
        }
        EXPECT_TRUE (std::isfinite (signal.left[700]) && std::isfinite (signal.right[901]))
            << "a non-finite sample reads as silence";
    }
}

TEST (WidthEngine, ProcessingAllocatesNothing)
{
    Engine::Settings s;
    s.mode = natural;
    s.lowEnd = mono;
    s.width = 1.7;
    s.monoCheck = true;
    auto engine = prepared (s);
    auto signal = noise (512, 8);
    // Starts after the engine and the noise exist, because their own allocations are not under
    // test.
    const testing::CountingScope counting;
    for (int mode : { stereo, midSide, natural })
    {
        s.mode = mode;
        // Moves the crossover in every round, so the filter redesign has to manage without
        // allocating or locking too.
        s.bassFocus += 10.0;
        engine.setSettings (s);
        run (engine, signal);
    }
    EXPECT_EQ (counting.counts().allocations, 0);
    EXPECT_EQ (counting.counts().locks, 0);
}
} // namespace
} // namespace corvane::width
