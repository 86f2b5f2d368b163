/*
 * Tests the level and correlation meters from several sides: against a plain per-sample recursion,
 * against each other when one pass feeds them all, and against the baseline kernels. Further tests
 * pin down timing, clipping, fallback settings, empty blocks, samples that are not finite, and the
 * absence of allocations and locks in process. Signals come from a seeded generator, so meters
 * being compared receive identical input. Where two results should come from the same arithmetic
 * the checks ask for equality; where the order of summing may differ they allow a small relative
 * error.
 */
#include "dsp/meters/CorrelationMeter.h"
#include "dsp/meters/FinitePeak.h"
#include "dsp/meters/LevelMeter.h"
#include "dsp/simd/tests/KernelForms.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace corvane::dsp
{
namespace
{
// Uniform samples from -level up to level. The same seed gives the same samples again, so a
// failure can be repeated, and different seeds serve as unrelated channels. A level of 0 gives
// silence.
std::vector<float> noise (int count, unsigned seed, float level = 0.5f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-level, level);
    std::vector<float> samples ((std::size_t) count);
    for (auto& x : samples)
        x = uniform (random);
    return samples;
}

TEST (CorrelationMeter, ReadsHowAlikeTheChannelsAre)
{
    // A tenth of a second is shorter than the 0.4 s smoothing, yet enough: the cross sum and the
    // powers build up alike, so their quotient is 1 or -1 long before the sums settle.
    const auto a = noise (4800, 1);
    auto negated = a;
    for (auto& x : negated)
        x = -x;
    const std::vector<float> silence (4800, 0.0f);
    struct Case
    {
        const char* name;
        // References to the vectors above, which therefore have to outlive the cases.
        const std::vector<float>& first;
        const std::vector<float>& second;
        float expected;
    };
    for (const auto& c : { Case { "identical", a, a, 1.0f }, Case { "negated", a, negated, -1.0f },
                           Case { "silence", silence, silence, 1.0f } })
    {
        SCOPED_TRACE (c.name);
        CorrelationMeter meter;
        meter.prepare (48000.0, 0.4);
        meter.process (c.first.data(), (int) c.first.size(), c.second.data(), (int) c.second.size());
        EXPECT_NEAR (meter.correlation.load(), c.expected, 1e-6);
    }
    CorrelationMeter unrelated;
    // One second is 2.5 time constants. The products of unrelated noise largely cancel over that
    // many samples, though not to exactly 0, hence a bound and not a value.
    unrelated.prepare (48000.0, 0.4);
    const auto b = noise (48000, 2), c = noise (48000, 3);
    unrelated.process (b.data(), 48000, c.data(), 48000);
    EXPECT_LT (std::abs (unrelated.correlation.load()), 0.1f);
}

TEST (CorrelationMeter, AnEmptyCallChangesNothingAndTheShorterChannelDecides)
{
    const auto a = noise (512, 4), b = noise (512, 5);
    CorrelationMeter meter;
    meter.prepare (48000.0, 0.4);
    meter.process (a.data(), 300, b.data(), 300);
    const float before = meter.correlation.load();
    // The cross sum is compared too, since a small change in the sums could vanish when the
    // quotient is rounded to float.
    const double cross = meter.smoothedCross();
    meter.process (a.data(), 0, b.data(), 512);
    meter.process (a.data(), 512, b.data(), 0);
    EXPECT_EQ (meter.correlation.load(), before);
    EXPECT_EQ (meter.smoothedCross(), cross);

    // Both meters should use just the first 200 sample pairs, so their results must be equal and
    // not merely close. The other 312 samples of the longer channel must leave no trace.
    CorrelationMeter longer, exact;
    longer.prepare (48000.0, 0.4);
    exact.prepare (48000.0, 0.4);
    longer.process (a.data(), 512, b.data(), 200);
    exact.process (a.data(), 200, b.data(), 200);
    EXPECT_EQ (longer.smoothedPowerA(), exact.smoothedPowerA());
    EXPECT_EQ (longer.correlation.load(), exact.correlation.load());
}

/** The meters' recursions taken one sample at a time, as the textbook one-pole writes them. */
struct StepByStep
{
    // c is the coefficient for the three correlation sums and rmsC the one for the mean square.
    // Both start at 0 and must be set before use, since 0 would mean no smoothing at all.
    double c = 0.0, cross = 0.0, powerA = 0.0, powerB = 0.0;
    double rmsC = 0.0, meanSquare = 0.0;

    void correlate (const float* a, const float* b, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            // Each line equals (1 - c) * input + c * old. With c at 0.5 and a steady input of 1, a
            // sum starting at 0 goes to 0.5 and then 0.75.
            const double x = a[i], y = b[i];
            powerB = y * y + (powerB - y * y) * c;
            cross = x * y + (cross - x * y) * c;
            powerA = x * x + (powerA - x * x) * c;
        }
    }

    void level (const float* x, int n)
    {
        // The block's mean square is taken first and then fed in n times as a constant input, so
        // the result is the mean plus (old - mean) * rmsC to the power n. Individual samples do
        // not enter the recursion one by one.
        double s = 0.0;
        for (int i = 0; i < n; ++i)
            s += (double) x[i] * x[i];
        for (int i = 0; i < n; ++i)
            meanSquare = s / n + (meanSquare - s / n) * rmsC;
    }
};

TEST (Meters, ReassociatedSumsStayWithinOnePartInABillionOfTheStepByStepForm)
{
    // Declared outside the body, so another run of the body carries on with new lengths instead of
    // repeating the first ones.
    std::mt19937 random (7);
    std::uniform_int_distribution<int> lengths (1, 4096);
    simd_test::forEachKernelForm (
        [&]
        {
            for (const double rate : { 44100.0, 48000.0, 96000.0 })
            {
                SCOPED_TRACE (::testing::Message() << rate << " Hz");
                CorrelationMeter correlation;
                LevelMeter level;
                correlation.prepare (rate, 0.4);
                level.prepare (rate, 1.5);
                StepByStep reference;
                reference.c = std::exp (-1.0 / (0.4 * rate));
                // Rounded to float and back because the level meter holds this coefficient in
                // single precision. Without the rounding the two would differ by far more than the
                // tolerance below.
                reference.rmsC = (double) (float) std::exp (-1.0 / (0.3 * rate));
                for (int block = 0; block < 60; ++block)
                {
                    const int n = lengths (random);
                    // Quiet, loud and partly related blocks, so the sums both rise and decay.
                    const float loudness = block % 3 == 0 ? 0.01f : 0.9f;
                    const auto a = noise (n, (unsigned) block * 2 + 11, loudness);
                    auto b = noise (n, (unsigned) block * 2 + 12, loudness);
                    // Adding half of the first channel makes the two partly related, so the cross
                    // sum is clearly different from 0 without matching the powers.
                    for (int i = 0; i < n; ++i)
                        b[(std::size_t) i] += 0.5f * a[(std::size_t) i];
                    correlation.process (a.data(), n, b.data(), n);
                    level.process (a.data(), n);
                    reference.correlate (a.data(), b.data(), n);
                    reference.level (a.data(), n);
                    // The cross sum can come close to 0, where a tolerance relative to itself
                    // would be too strict. The root of the two powers is the largest magnitude it
                    // can have, so the error is measured against that.
                    const double scale = std::sqrt (reference.powerA * reference.powerB);
                    ASSERT_NEAR (correlation.smoothedPowerA(), reference.powerA, 1e-9 * reference.powerA);
                    ASSERT_NEAR (correlation.smoothedPowerB(), reference.powerB, 1e-9 * reference.powerB);
                    ASSERT_NEAR (correlation.smoothedCross(), reference.cross, 1e-9 * scale);
                    ASSERT_NEAR (level.meanSquare(), reference.meanSquare, 1e-9 * reference.meanSquare);
                }
            }
        });
}

TEST (Meters, OnePassGivesTheSameBitsAsEachMeterOnItsOwn)
{
    std::mt19937 random (9);
    std::uniform_int_distribution<int> lengths (1, 4096);
    simd_test::forEachKernelForm (
        [&]
        {
            CorrelationMeter correlation, onePassCorrelation;
            LevelMeter left, right, onePassLeft, onePassRight;
            for (auto* meter : { &correlation, &onePassCorrelation })
                meter->prepare (44100.0, 0.4);
            // A hold of 0.05 s is 2205 samples at 44.1 kHz, short enough for the held peak to run
            // out and fall within these blocks.
            for (auto* meter : { &left, &right, &onePassLeft, &onePassRight })
                meter->prepare (44100.0, 0.05);
            for (int block = 0; block < 80; ++block)
            {
                // Short blocks test the tails, silent ones the hold's fall, bad samples the second pass.
                const int n = block % 5 == 4 ? 1 + block % 17 : lengths (random);
                // Applies to the first channel only. A level of 1.2 goes above full scale and sets
                // the clip flag, while the second channel stays within 0.5 and must not set it.
                const float loudness = block % 7 == 3 ? 0.0f : (block % 3 == 0 ? 1.2f : 0.3f);
                auto a = noise (n, (unsigned) block * 2 + 31, loudness),
                     b = noise (n, (unsigned) block * 2 + 32);
                // The two kinds of bad sample have different periods, so they mostly come alone;
                // block 50 has both. The NaN sits in the middle of its block and the infinity on
                // the last sample, where a tail would pick it up.
                if (block % 9 == 5)
                    a[(std::size_t) (n / 2)] = std::numeric_limits<float>::quiet_NaN();
                if (block % 11 == 6)
                    b[(std::size_t) (n - 1)] = -std::numeric_limits<float>::infinity();
                correlation.process (a.data(), n, b.data(), n);
                left.process (a.data(), n);
                right.process (b.data(), n);
                onePassCorrelation.process (a.data(), b.data(), n, onePassLeft, onePassRight);
                // NaN is not equal to itself, so these checks also fail if a bad sample leaks into
                // both meters alike.
                ASSERT_EQ (onePassCorrelation.correlation.load(), correlation.correlation.load()) << block;
                ASSERT_EQ (onePassCorrelation.smoothedCross(), correlation.smoothedCross()) << block;
                ASSERT_EQ (onePassCorrelation.smoothedPowerA(), correlation.smoothedPowerA()) << block;
                ASSERT_EQ (onePassCorrelation.smoothedPowerB(), correlation.smoothedPowerB()) << block;
                for (const auto& [alone, shared] :
                     { std::pair { &left, &onePassLeft }, std::pair { &right, &onePassRight } })
                {
                    ASSERT_EQ (shared->meanSquare(), alone->meanSquare()) << block;
                    ASSERT_EQ (shared->peak.load(), alone->peak.load()) << block;
                    ASSERT_EQ (shared->rms.load(), alone->rms.load()) << block;
                    ASSERT_EQ (shared->heldPeak.load(), alone->heldPeak.load()) << block;
                    ASSERT_EQ (shared->clipped.load(), alone->clipped.load()) << block;
                }
            }
            // Makes sure that the loud blocks did clip, or the flag comparisons above would only
            // ever have compared false with false.
            EXPECT_TRUE (onePassLeft.clipped.load());
        });
}

/** A correlation and two level meters as a stereo product feeds them, prepared at 48 kHz. */
struct StereoMeters
{
    // The order of the members matters: tests unpack this struct by position as correlation, left,
    // right, and swapping the two level meters would still compile.
    CorrelationMeter correlation;
    LevelMeter left, right;

    StereoMeters()
    {
        correlation.prepare (48000.0, 0.4);
        left.prepare (48000.0, 1.5);
        right.prepare (48000.0, 1.5);
    }
};

TEST (Meters, TheWidestKernelsPeakAndClipExactlyAsTheBaselineDoes)
{
    // A largest magnitude is exact in any form, so the kernels agree to the bit wherever it sits.
    simd_test::forEachKernelForm (
        []
        {
            std::mt19937 random (21);
            std::uniform_int_distribution<int> lengths (1, 600);
            // Both sets live through all the blocks, so held peaks and clip flags from earlier
            // blocks are compared along with the new ones.
            StereoMeters wide, plain;
            for (int block = 0; block < 200; ++block)
            {
                const int n = lengths (random);
                auto a = noise (n, (unsigned) block * 2 + 51, 0.3f),
                     b = noise (n, (unsigned) block * 2 + 52, 0.3f);
                // n is at least 1, so the range is never empty. The draws are independent and a
                // later one may land on an earlier one: in a block of one sample the NaN replaces
                // the loud sample.
                std::uniform_int_distribution<int> at (0, n - 1);
                // One loud sample in any lane, now and then above full scale, and now and then one not
                // finite.
                a[(std::size_t) at (random)] = block % 4 == 0 ? -1.5f : 0.9f;
                b[(std::size_t) at (random)] = block % 5 == 0 ? 1.25f : -0.8f;
                if (block % 13 == 7)
                    a[(std::size_t) at (random)] = std::numeric_limits<float>::quiet_NaN();
                wide.correlation.process (a.data(), b.data(), n, wide.left, wide.right);
                {
                    // The inner braces end its lifetime right after the plain meters have run, so
                    // the next block's wide pass is not affected.
                    const simd::ScopedBaselineKernels baseline;
                    plain.correlation.process (a.data(), b.data(), n, plain.left, plain.right);
                }
                for (const auto& [fast, reference] :
                     { std::pair { &wide.left, &plain.left }, std::pair { &wide.right, &plain.right } })
                {
                    ASSERT_EQ (fast->peak.load(), reference->peak.load()) << block;
                    ASSERT_EQ (fast->heldPeak.load(), reference->heldPeak.load()) << block;
                    ASSERT_EQ (fast->clipped.load(), reference->clipped.load()) << block;
                    // A sum, unlike a maximum, depends on the order in which its terms are added,
                    // and that changes with the width of the kernel. Hence a tolerance here and
                    // equality above.
                    ASSERT_NEAR (fast->meanSquare(), reference->meanSquare(), 1e-12 * reference->meanSquare())
                        << block;
                }
            }
        });
}

TEST (Meters, ReadingsTakenByTheReaderAreTheOnesEachBlockUsedToPublish)
{
    StereoMeters meters;
    auto& [correlation, left, right] = meters;
    // Before the first block the sums are 0, and silence counts as fully correlated, so the
    // reading starts at 1 while the RMS starts at 0.
    EXPECT_EQ (correlation.correlation.load(), 1.0f);
    EXPECT_EQ (left.rms.load(), 0.0f);
    const auto a = noise (700, 41), b = noise (700, 42);
    // The lengths go up and down and include runs too short for a wide step. Each block starts at
    // the front of the same noise, while the meters' state carries on.
    for (const int n : { 1, 7, 64, 700, 512, 300 })
    {
        correlation.process (a.data(), b.data(), n, left, right);
        // The form each block stored before the readers took the roots and the quotient.
        const double d = std::sqrt (correlation.smoothedPowerA() * correlation.smoothedPowerB());
        // Computed in double and rounded to float once, in the comparison. Rounding any earlier
        // could change the last bit and break the equality.
        const double former = d < 1e-12 ? 1.0 : std::clamp (correlation.smoothedCross() / d, -1.0, 1.0);
        ASSERT_EQ (correlation.correlation.load(), (float) former) << n;
        for (const auto* meter : { &left, &right })
            ASSERT_EQ (meter->rms.load(), (float) std::sqrt (std::max (meter->meanSquare(), 0.0))) << n;
    }
}

TEST (LevelMeter, ClipsAboveFullScaleAndStaysClipped)
{
    struct Case
    {
        float loudest;
        bool clips;
    };
    // Full scale itself is not a clip; the flag needs a magnitude strictly above 1. Both signs are
    // tried on either side of that limit.
    for (const auto& c :
         { Case { 1.0f, false }, Case { -1.0f, false }, Case { 1.0001f, true }, Case { -1.0001f, true } })
    {
        SCOPED_TRACE (c.loudest);
        LevelMeter meter;
        meter.prepare (48000.0, 1.5);
        std::vector<float> block (512, 0.25f);
        block[100] = c.loudest;
        meter.process (block.data(), 512);
        EXPECT_EQ (meter.clipped.load(), c.clips);
        const std::vector<float> quiet (512, 0.01f);
        // 200 blocks of 512 samples are about 2.1 s, longer than the 1.5 s hold, so the flag is
        // shown to outlast the held peak.
        for (int i = 0; i < 200; ++i)
            meter.process (quiet.data(), 512);
        EXPECT_EQ (meter.clipped.load(), c.clips);
    }
}

// The parameters are the sample rate in Hz and the block size in samples.
class LevelMeterRates : public ::testing::TestWithParam<std::tuple<double, int>>
{
};

TEST_P (LevelMeterRates, HeldPeakStaysForTheHoldThenFallsWhilePeakFallsAtOnce)
{
    const auto [rate, block] = GetParam();
    LevelMeter meter;
    meter.prepare (rate, 1.5);
    const std::vector<float> full (block, 1.0f), silent (block, 0.0f);
    meter.process (full.data(), block);
    const double blockSeconds = block / rate;
    // The factor for one silent block with a 0.4 s time constant. At 48000 Hz and 512 samples it
    // is exp (-512 / 19200), about 0.974.
    const double fall = std::exp (-block / (0.4 * rate));
    float previousPeak = meter.peak.load(), previousHeld = meter.heldPeak.load();
    EXPECT_EQ (previousHeld, 1.0f);
    for (int k = 1; k * blockSeconds < 3.0; ++k)
    {
        meter.process (silent.data(), block);
        const double elapsed = k * blockSeconds;
        SCOPED_TRACE (::testing::Message() << elapsed << " s after the loud block");
        ASSERT_NEAR (meter.peak.load(), previousPeak * fall, 1e-6 * previousPeak + 1e-30);
        // The hold runs out somewhere inside a block, so the blocks within two block lengths after
        // 1.5 s are left unchecked. At 48000 Hz and 512 samples those are k = 141 and 142; the
        // fall is checked from 143 on.
        if (elapsed < 1.5)
        {
            ASSERT_EQ (meter.heldPeak.load(), 1.0f);
        }
        else if (elapsed > 1.5 + 2 * blockSeconds)
        {
            ASSERT_NEAR (meter.heldPeak.load(), previousHeld * fall, 1e-6 * previousHeld);
        }
        // Each step is compared with the reading before it, so rounding does not add up over the
        // three seconds.
        previousPeak = meter.peak.load();
        previousHeld = meter.heldPeak.load();
    }
    // After nearly 1.5 s of falling about exp (-3.75), or 0.02, is left, well below the bound.
    EXPECT_LT (meter.heldPeak.load(), 0.1f);
}

TEST_P (LevelMeterRates, RmsFollowsA300MillisecondTimeConstant)
{
    const auto [rate, block] = GetParam();
    LevelMeter meter;
    meter.prepare (rate, 1.5);
    // Exactly one time constant of full-scale input, after which the mean square should have
    // covered 1 - 1/e, about 0.632, of the way to 1. The sample count is seldom a multiple of the
    // block, so the last call is shorter: 13230 samples at 44100 Hz end with 46 after 206 blocks
    // of 64.
    const int samples = (int) std::lround (0.3 * rate);
    std::vector<float> full ((std::size_t) samples, 1.0f);
    for (int at = 0; at < samples; at += block)
        meter.process (full.data() + at, std::min (block, samples - at));
    // The coefficient is held in single precision, which moves the time constant by up to 0.2 %.
    EXPECT_NEAR (meter.meanSquare(), 1.0 - std::exp (-1.0), 1e-3);

    LevelMeter sine;
    sine.prepare (rate, 1.5);
    // Three seconds are ten time constants, which leaves less than 0.01 % of the start-up error.
    // The mean square of a full-scale sine is 0.5, so the RMS settles near 0.707.
    std::vector<float> tone ((std::size_t) (3 * rate));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = (float) std::sin (2.0 * M_PI * 1000.0 * (double) i / rate);
    for (int at = 0; at < (int) tone.size(); at += block)
        sine.process (tone.data() + at, std::min (block, (int) tone.size() - at));
    EXPECT_NEAR (sine.rms.load(), std::sqrt (0.5), 1e-3);
}

// Three rates by two block sizes: each parameterised test runs six times.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, LevelMeterRates,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                              ::testing::Values (64, 512)));

TEST (LevelMeter, RateZeroActsAs48kHzAndAnEmptyBlockChangesNothing)
{
    LevelMeter zero, standard;
    zero.prepare (0.0, 1.5);
    standard.prepare (48000.0, 1.5);
    EXPECT_EQ (zero.rate(), 48000.0);
    const auto a = noise (7000, 9);
    for (int at = 0; at < 7000; at += 700)
    {
        zero.process (a.data() + at, 700);
        standard.process (a.data() + at, 700);
    }
    const float peak = zero.peak.load(), rms = zero.rms.load(), held = zero.heldPeak.load();
    EXPECT_EQ (peak, standard.peak.load());
    EXPECT_EQ (rms, standard.rms.load());
    EXPECT_EQ (held, standard.heldPeak.load());
    // The readings must stay exactly as they were: a call without samples lets no time pass, so
    // even the peak's fall has to stand still.
    zero.process (a.data(), 0);
    EXPECT_EQ (zero.peak.load(), peak);
    EXPECT_EQ (zero.rms.load(), rms);
    EXPECT_EQ (zero.heldPeak.load(), held);

    CorrelationMeter zeroRate, standardRate;
    // Both settings are 0 here: the rate has to fall back to 48000 Hz and the smoothing time to
    // 0.4 s to match the standard meter.
    zeroRate.prepare (0.0, 0.0);
    standardRate.prepare (48000.0, 0.4);
    const auto b = noise (7000, 10);
    zeroRate.process (a.data(), 7000, b.data(), 7000);
    standardRate.process (a.data(), 7000, b.data(), 7000);
    EXPECT_EQ (zeroRate.correlation.load(), standardRate.correlation.load());
}

TEST (Meters, ANonFiniteSampleCountsAsSilenceInsteadOfSpoilingTheReadings)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
    for (const float value : bad)
    {
        SCOPED_TRACE (value);
        auto a = noise (512, 12), b = noise (512, 13);
        auto cleanA = a, cleanB = b;
        // One bad sample in each channel, at different positions and with opposite signs. The
        // clean copies hold 0 there instead of being shorter, because the sample still counts
        // towards the length of the block.
        a[77] = value;
        b[300] = -value;
        cleanA[77] = 0.0f;
        cleanB[300] = 0.0f;
        LevelMeter level, cleanLevel;
        CorrelationMeter correlation, cleanCorrelation;
        level.prepare (48000.0, 1.5);
        cleanLevel.prepare (48000.0, 1.5);
        correlation.prepare (48000.0, 0.4);
        cleanCorrelation.prepare (48000.0, 0.4);
        level.process (a.data(), 512);
        cleanLevel.process (cleanA.data(), 512);
        correlation.process (a.data(), 512, b.data(), 512);
        cleanCorrelation.process (cleanA.data(), 512, cleanB.data(), 512);
        EXPECT_EQ (level.rms.load(), cleanLevel.rms.load());
        EXPECT_EQ (level.peak.load(), cleanLevel.peak.load());
        // The level readings must match exactly, while the correlation may differ by a few units
        // in the last place of a float.
        EXPECT_FLOAT_EQ (correlation.correlation.load(), cleanCorrelation.correlation.load());
        // The sums are recursive, so a single NaN taken in would stay in every later block; a
        // plausible quotient alone would not prove that the state is finite.
        EXPECT_TRUE (std::isfinite (correlation.smoothedPowerA()));
    }
}

TEST (FinitePeak, IsTheLargestFiniteMagnitudeAtAnyLengthAndStart)
{
    constexpr float infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        std::vector<float> samples;
    };
    const Case cases[] = {
        { "noise", noise (37, 21) },
        { "not finite everywhere",
          { std::numeric_limits<float>::quiet_NaN(), infinity, -infinity, -0.5f, 0.25f, infinity, 0.75f,
            -std::numeric_limits<float>::quiet_NaN(), -0.9f, 0.1f } },
        { "the largest float and a denormal",
          { std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::max(), 1.0f, -infinity,
            0.0f, -0.0f, 0.5f, std::numeric_limits<float>::min() } },
        { "silence and negative zeros", { 0.0f, -0.0f, 0.0f, -0.0f, -0.0f, 0.0f, 0.0f, -0.0f, 0.0f } },
    };
    for (const auto& c : cases)
        for (std::size_t start = 0; start < 4; ++start)
            for (std::size_t end = start; end <= c.samples.size(); ++end)
            {
                float expected = 0.0f; // the largest finite magnitude, sample by sample
                // Only a strictly larger magnitude replaces the starting 0, so silence, negative
                // zeros and runs without a finite sample all expect plain 0.
                for (auto i = start; i < end; ++i)
                    if (std::isfinite (c.samples[i]) && std::abs (c.samples[i]) > expected)
                        expected = std::abs (c.samples[i]);
                const float peak = finitePeak (c.samples.data() + start, (int) (end - start));
                EXPECT_EQ (peak, expected) << c.what << " from " << start << " to " << end;
                EXPECT_FALSE (std::signbit (peak)) << c.what;
            }
}

TEST (Meters, ProcessAllocatesNothing)
{
    StereoMeters meters;
    auto& [correlation, left, right] = meters;
    // The noise is made before the counting scope begins, so that its own allocations are not
    // counted.
    auto a = noise (4096, 14), b = noise (4096, 15);
    // Puts the handling of bad samples under the count as well, for the block lengths that reach
    // index 5.
    a[5] = std::numeric_limits<float>::quiet_NaN();
    testing::CountingScope scope;
    for (const int n : { 1, 64, 512, 4096 })
    {
        correlation.process (a.data(), n, b.data(), n);
        left.process (a.data(), n);
        right.process (b.data(), n);
        // The one-pass form runs on the same meters straight after the separate calls, so both
        // ways in are covered. The readings do not matter here, only the counts.
        correlation.process (a.data(), b.data(), n, left, right);
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
