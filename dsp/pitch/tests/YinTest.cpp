/*
 * Checks a pitch detector that compares a frame with itself shifted by a lag in samples. prepare
 * fixes the lags and the frame length; analyse fills a row of differences over the lags and its
 * normalised form; findLag, troughs and rms then read the last analysis, so analyse must come
 * before them. The difference row is held against a plain double loop, and an object that slides
 * along a stream against new ones that have seen no earlier frame.
 */
#include "dsp/pitch/Yin.h"

#include "dsp/pitch/tests/PitchSignals.h"
#include "dsp/pitch/tests/Refusal.h"
#include "dsp/simd/tests/KernelForms.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace corvane::dsp
{
namespace
{
Yin preparedYin (double sampleRate, double minHz, double maxHz, std::size_t window)
{
    Yin yin;
    yin.prepare ({ sampleRate, minHz, maxHz, window });
    return yin;
}

TEST (Yin, LagsFrameAndTransformFollowFromTheSettings)
{
    // The lags are 48000 / 1000 = 48 and 48000 / 50 = 960. A frame holds the window and its copy
    // shifted by the longest lag, 1024 + 960 = 1984 samples, and the transform is the power of two
    // above that.
    const auto yin = preparedYin (48000, 50, 1000, 1024);
    EXPECT_EQ (yin.minLag(), 48u);
    EXPECT_EQ (yin.maxLag(), 960u);
    EXPECT_EQ (yin.frameLength(), 1984u);
    EXPECT_EQ (yin.fftSize(), 2048u);

    // 48000 / 40000 is 1.2 samples, but the shortest lag is held at 2. The narrow range below
    // spans less than one lag and is widened to at least three, enough for a dip with a neighbour
    // on either side.
    EXPECT_EQ (preparedYin (48000, 50, 40000, 1024).minLag(), 2u);
    const auto narrow = preparedYin (48000, 999.9, 1000, 1024);
    EXPECT_GE (narrow.maxLag(), narrow.minLag() + 2);
}

TEST (Yin, DifferenceFunctionEqualsTheDirectSum)
{
    std::mt19937 generator (11);
    std::uniform_real_distribution<float> value (-0.5f, 0.5f);
    // The frame length of the settings below: the highest index read is 1023 + 960 = 1983.
    std::vector<float> noise (1984);
    for (auto& x : noise)
        x = value (generator);
    auto saw = pitch_test::sawtooth (123.4, 1984);

    simd_test::forEachKernelForm (
        [&]
        {
            for (const std::vector<float>* frame : { &noise, &saw })
            {
                auto yin = preparedYin (48000, 50, 1000, 1024);
                yin.analyse (frame->data());
                const std::size_t w = yin.windowSize();
                std::vector<double> direct (yin.maxLag() + 1, 0.0);
                double largest = 0.0;
                for (std::size_t tau = 0; tau <= yin.maxLag(); ++tau)
                {
                    for (std::size_t j = 0; j < w; ++j)
                    {
                        const double step = (double) (*frame)[j] - (double) (*frame)[j + tau];
                        direct[tau] += step * step;
                    }
                    largest = std::max (largest, direct[tau]);
                }
                // The bound scales with the largest difference, not the one at hand: at lag 0 the
                // direct sum is exactly 0, and a relative bound would allow no rounding at all.
                for (std::size_t tau = 0; tau <= yin.maxLag(); ++tau)
                    ASSERT_NEAR (yin.difference()[tau], direct[tau], 1e-9 * largest) << "lag " << tau;
                // The cumulative-mean normalisation of the direct sums.
                double sum = 0.0;
                // Lag 0 is 1 by rule, as the formula would give 0 / 0. Further on, a difference is
                // divided by the mean of those from lag 1 up to it, so a value below 1 is a better
                // match than the average so far.
                EXPECT_EQ (yin.normalised()[0], 1.0);
                for (std::size_t tau = 1; tau <= yin.maxLag(); ++tau)
                {
                    sum += direct[tau];
                    const double expected = (double) tau * direct[tau] / sum;
                    ASSERT_NEAR (yin.normalised()[tau], expected, 1e-7 * std::max (1.0, expected))
                        << "lag " << tau;
                }
            }
        });
}

/** A stream slid along in hops: each analysis must give, bit for bit, what the same settings give
    for that frame alone, and stay within rounding of the whole-window correlation. Between the
    slides come a jump and a frame changed in one sample of the overlap, whose kept rows would be
    stale. */
TEST (Yin, SlidingFramesGiveTheResultsOfEachFrameAlone)
{
    struct Case
    {
        double sampleRate, minHz;
        std::size_t window, hop, expectedBlock;
    };
    // Blocks, where used, are one hop long, and a window must hold a whole number of them: 1024 /
    // 128 = 8 fits, 960 / 128 = 7.5 does not. An expected length of 0 means no blocks, and the
    // same checks must hold then.
    const Case cases[] = {
        { 48000, 55, 1024, 128, 128 }, // the Pitch effect's detector
        { 96000, 55, 1024, 128, 128 }, { 48000, 55, 1024, 64, 64 },
        { 48000, 55, 1024, 256, 0 }, // one block's transform would be as long as the whole frame's
        { 48000, 65, 960, 128, 0 },  // a hop that does not divide the window
    };
    std::mt19937 generator (5);
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);
    auto stream = pitch_test::sawtooth (211.7, 16384, 0.4);
    for (auto& x : stream)
        x += noise (generator);

    simd_test::forEachKernelForm (
        [&]
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (::testing::Message()
                              << c.sampleRate << " Hz, window " << c.window << ", hop " << c.hop);
                // Lives through all frames of a case, so it can keep rows from one frame to the
                // next; the objects made inside the loop cannot.
                Yin sliding;
                sliding.prepare ({ c.sampleRate, c.minHz, 1200.0, c.window, c.hop });
                ASSERT_EQ (sliding.blockLength(), c.expectedBlock);
                const std::size_t length = sliding.frameLength();
                // Offsets of the frames in the stream: slides, a jump, slides again.
                std::vector<std::size_t> offsets;
                // With a hop of 128 the offsets run 0, 128, up to 1152, then jump to 3064 and go
                // on in hops from there.
                for (std::size_t k = 0; k < 10; ++k)
                    offsets.push_back (k * c.hop);
                for (std::size_t k = 0; k < 4; ++k)
                    offsets.push_back (3000 + c.hop / 2 + k * c.hop);
                std::vector<float> frame (length);
                for (std::size_t at = 0; at < offsets.size(); ++at)
                {
                    std::copy_n (stream.begin() + (std::ptrdiff_t) offsets[at], length, frame.begin());
                    // Frame 7 is copied anew without this change, so it does not continue frame 6
                    // either: one differing sample must be noticed both on its way in and on its
                    // way out.
                    if (at == 6)
                        frame[length / 2] += 0.25f; // still a slide everywhere else
                    sliding.analyse (frame.data());

                    // alone shares the settings but has no earlier frame, so reuse may not change
                    // a bit against it. whole uses no blocks and may round differently, so its
                    // differences are matched within a bound.
                    Yin alone, whole;
                    alone.prepare ({ c.sampleRate, c.minHz, 1200.0, c.window, c.hop });
                    whole.prepare ({ c.sampleRate, c.minHz, 1200.0, c.window, 0 });
                    alone.analyse (frame.data());
                    whole.analyse (frame.data());
                    const double largest =
                        *std::max_element (whole.difference().begin(), whole.difference().end());
                    for (std::size_t tau = 0; tau <= sliding.maxLag(); ++tau)
                    {
                        ASSERT_EQ (sliding.difference()[tau], alone.difference()[tau])
                            << "frame " << at << ", lag " << tau;
                        ASSERT_EQ (sliding.normalised()[tau], alone.normalised()[tau])
                            << "frame " << at << ", lag " << tau;
                        ASSERT_NEAR (sliding.difference()[tau], whole.difference()[tau], 1e-11 * largest)
                            << "frame " << at << ", lag " << tau;
                    }
                    EXPECT_EQ (sliding.rms(), whole.rms());
                }
            }
        });
}

TEST (Yin, FindLagMeetsThePeriodOfSinesAndSawtooths)
{
    auto yin = preparedYin (48000, 50, 1000, 1024);
    // The periods run from the shortest lag to near the longest. A short one dips again at its
    // multiples, 48 at 96, 144 and so on, and findLag must give the first. Meeting 61.37 within
    // 0.1 takes a lag placed between whole samples.
    for (const double period : { 48.0, 61.37, 100.0, 218.18, 333.3, 480.0, 512.75, 777.7, 900.0 })
        for (const bool saw : { false, true })
        {
            SCOPED_TRACE (std::to_string (period) + (saw ? " sawtooth" : " sine"));
            const auto frame = saw ? pitch_test::sawtooth (period, yin.frameLength())
                                   : pitch_test::sine (period, yin.frameLength());
            yin.analyse (frame.data());
            EXPECT_NEAR (yin.findLag (0.15), period, 0.1);
            if (!saw)
            {
                // A sine of amplitude 0.5 has a level of about 0.354; the bound allows for a
                // stretch that does not hold whole periods.
                EXPECT_NEAR (yin.rms(), 0.5 / std::sqrt (2.0), 0.02);
            }
        }
}

TEST (Yin, SilenceHasNoLagNoTroughsAndNoLevel)
{
    auto yin = preparedYin (48000, 50, 1000, 1024);
    const auto tone = pitch_test::sine (100.0, yin.frameLength());
    // A tone goes first so that results left over from it would show in the checks on silence.
    yin.analyse (tone.data());
    const std::vector<float> silence (yin.frameLength(), 0.0f);
    yin.analyse (silence.data());
    EXPECT_EQ (yin.findLag (0.15), 0.0);
    std::vector<Yin::Trough> troughs;
    troughs.reserve (yin.maxLag() + 1);
    // Must be gone afterwards: troughs has to empty the list even when it finds nothing.
    troughs.push_back ({ 1.0, 1.0 });
    yin.troughs (1.0, troughs);
    EXPECT_TRUE (troughs.empty());
    EXPECT_EQ (yin.rms(), 0.0);
    // All differences are zero here, so the normalising division would be 0 / 0; the row must hold
    // 1 instead. That is not below the threshold of 1.0, so there is no trough.
    for (const double n : yin.normalised())
        ASSERT_EQ (n, 1.0);
}

TEST (Yin, TroughsListEveryDipInLagOrderAtTheParabolasVertex)
{
    auto yin = preparedYin (48000, 50, 1000, 1024);
    const double period = 150.3;
    const auto frame = pitch_test::sine (period, yin.frameLength());
    yin.analyse (frame.data());
    std::vector<Yin::Trough> troughs;
    troughs.reserve (yin.maxLag() + 1);
    yin.troughs (0.5, troughs);
    // 6 * 150.3 = 901.8 is within the range, 7 * 150.3 = 1052.1 is not.
    ASSERT_EQ (troughs.size(), 6u); // every multiple of the period up to 960
    for (std::size_t k = 0; k < troughs.size(); ++k)
    {
        EXPECT_NEAR (troughs[k].lag, period * (double) (k + 1), 0.2);
        const auto i = (std::size_t) std::lround (troughs[k].lag);
        // The vertex of a parabola through a dip and its neighbours cannot lie above the dip; the
        // slack is for rounding.
        EXPECT_LE (troughs[k].value, yin.normalised()[i] + 1e-12);
    }
    EXPECT_NEAR (troughs[0].lag, yin.findLag (0.15), 1e-12);
}

TEST (Yin, TroughsMissNoLocalMinimumOfTheNormalisedRow)
{
    // Noise has dips everywhere, at every distance from each other and up to the last lag.
    std::mt19937 generator (4);
    std::uniform_real_distribution<float> value (-0.5f, 0.5f);
    // The generator lives outside the callback, so a further call draws new noise.
    simd_test::forEachKernelForm (
        [&]
        {
            auto yin = preparedYin (48000, 50, 1000, 1024);
            std::vector<float> frame (yin.frameLength());
            for (auto& x : frame)
                x = value (generator);
            yin.analyse (frame.data());
            const auto& n = yin.normalised();
            std::vector<Yin::Trough> troughs;
            troughs.reserve (yin.maxLag() + 1);
            for (const double threshold : { 1.0, 2.0 })
            {
                SCOPED_TRACE (threshold);
                yin.troughs (threshold, troughs);
                std::vector<std::size_t> expected;
                // A dip is strictly below its left neighbour and not above its right one, so a
                // flat floor counts once, at its left end. The last lag is left out for want of a
                // right neighbour.
                for (std::size_t i = yin.minLag(); i + 1 <= yin.maxLag(); ++i)
                    if (n[i] < threshold && n[i] < n[i - 1] && n[i] <= n[i + 1])
                        expected.push_back (i);
                // Without a least count, two empty lists would pass as equal. The size check after
                // it must stop on failure, since the loop below indexes both lists.
                EXPECT_GT (expected.size(), 20u);
                ASSERT_EQ (troughs.size(), expected.size());
                // The vertex lies within a lag of the dip.
                for (std::size_t k = 0; k < troughs.size(); ++k)
                    EXPECT_NEAR (troughs[k].lag, (double) expected[k], 1.0) << "trough " << k;
            }
        });
}

TEST (Yin, RefusalsComeInOrderAndKeepThePreviousSettings)
{
    struct Case
    {
        Yin::Settings settings;
        const char* text;
    };
    // Rows with several faults fix the order of the checks: the first breaks all three rules and
    // must name the rate, the third has a bad range and a short window and must name the range.
    // NaN and an infinite top frequency count as an empty range.
    const Case cases[] = {
        { { 0.0, 900.0, 100.0, 10 }, "Yin::prepare: sample rate must be positive" },
        { { -1.0, 50.0, 1000.0, 1024 }, "Yin::prepare: sample rate must be positive" },
        { { 48000.0, 0.0, 1000.0, 10 }, "Yin::prepare: frequency range is empty" },
        { { 48000.0, 1000.0, 1000.0, 1024 }, "Yin::prepare: frequency range is empty" },
        { { 48000.0, std::nan (""), 1000.0, 1024 }, "Yin::prepare: frequency range is empty" },
        { { 48000.0, 50.0, HUGE_VAL, 1024 }, "Yin::prepare: frequency range is empty" },
        { { 48000.0, 50.0, 1000.0, 63 }, "Yin::prepare: window is too short to be periodic" },
    };
    auto yin = preparedYin (44100, 60, 800, 512);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (pitch_test::refusal ([&] { yin.prepare (c.settings); }), c.text);
        // These still follow from the first prepare: 44100 / 800 gives 55, 44100 / 60 gives 735,
        // and 735 + 512 = 1247.
        EXPECT_EQ (yin.minLag(), 55u);
        EXPECT_EQ (yin.maxLag(), 735u);
        EXPECT_EQ (yin.windowSize(), 512u);
        EXPECT_EQ (yin.frameLength(), 1247u);
    }
    EXPECT_EQ (pitch_test::refusal ([&] { yin.prepare ({ 48000.0, 50.0, 1000.0, 64 }); }), "accepted");
    EXPECT_EQ (yin.windowSize(), 64u);
}

TEST (Yin, AnalysisAndItsReadersAllocateNothing)
{
    // Without blocks, and with the blocks of frames slid one hop along.
    for (const std::size_t hop : { 0, 128 })
    {
        SCOPED_TRACE (::testing::Message() << "hop " << hop);
        Yin yin;
        yin.prepare ({ 48000, 50, 1000, 1024, hop });
        const auto stream = pitch_test::sawtooth (200.0, yin.frameLength() + 4 * 128);
        std::vector<Yin::Trough> troughs;
        // Room for one trough per lag, so that filling the list in the counted stretch need not
        // grow it.
        troughs.reserve (yin.maxLag() + 1);
        testing::CountingScope scope;
        double lags = 0.0;
        for (std::size_t i = 0; i < 4; ++i)
        {
            yin.analyse (stream.data() + i * 128);
            lags += yin.findLag (0.15);
            yin.troughs (1.0, troughs);
        }
        EXPECT_EQ (scope.counts().allocations, 0);
        EXPECT_EQ (scope.counts().locks, 0);
        // Shows that the readers had real results to give, so the zero counts do not come from
        // skipped work.
        EXPECT_GT (lags, 0.0);
        EXPECT_FALSE (troughs.empty());
    }
}
} // namespace
} // namespace corvane::dsp
