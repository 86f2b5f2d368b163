/*
 * Checks a stereo meter against signals whose readings are known in advance. A test prepares a
 * StereoScope at a sample rate, pushes sample pairs singly or in blocks, then reads correlation,
 * width and peaks through load() and the stored points through snapshot(). The single push serves
 * as the reference for the block push, which is compared with it under the different kernel forms.
 * The last tests cover recovery after NaN or infinity and pushing without allocations or locks.
 */
#include "dsp/meters/StereoScope.h"
#include "dsp/simd/tests/KernelForms.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace corvane::imager
{
namespace
{
TEST (StereoScope, ReadsCorrelationAndWidthOfTheSignal)
{
    struct Case
    {
        const char* name;
        std::function<std::pair<double, double> (std::mt19937&, std::normal_distribution<double>&, int)> pair;
        float correlation, width, tolerance;
    };
    // Width is expected to read 0 for equal channels, 100 for unrelated ones and no more than 200:
    // with right at -0.9 of left the difference is 1.9 and the sum 0.1 of left, nineteen to one,
    // yet the case still asks for 200.
    const Case cases[] = {
        { "identical",
          [] (auto&, auto&, int i) {
              return std::pair { std::sin (i * 0.01), std::sin (i * 0.01) };
          },
          1.0f, 0.0f, 1.0e-4f },
        { "opposite",
          [] (auto&, auto&, int i) {
              return std::pair { std::sin (i * 0.01), -std::sin (i * 0.01) };
          },
          -1.0f, 200.0f, 1.0e-4f },
        { "nearly opposite",
          [] (auto&, auto&, int i) {
              return std::pair { std::sin (i * 0.01), -0.9 * std::sin (i * 0.01) };
          },
          -1.0f, 200.0f, 1.0e-4f },
        { "independent noise",
          [] (auto& r, auto& n, int) {
              return std::pair { n (r), n (r) };
          },
          0.0f, 100.0f, 0.06f },
        { "silence",
          [] (auto&, auto&, int) {
              return std::pair { 0.0, 0.0 };
          },
          0.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto scope = std::make_unique<StereoScope>();
        scope->prepare (48000.0);
        // Seeded afresh for each case, so the noise does not depend on the cases before it.
        std::mt19937 random (7);
        std::normal_distribution<double> normal (0.0, 0.3);
        // Two seconds at 48 kHz, so that the averaged readouts have left their starting values
        // behind.
        for (int i = 0; i < 96000; ++i)
        {
            const auto [l, r] = c.pair (random, normal, i);
            scope->push (l, r);
        }
        EXPECT_NEAR (scope->correlation.load(), c.correlation, c.tolerance);
        // Width is in percent, hence a hundred times the correlation's tolerance: 0.06 becomes 6
        // points. The floor of 0.001 leaves silence, with a tolerance of 0, a little room.
        EXPECT_NEAR (scope->widthPercent.load(), c.width, std::max (c.tolerance * 100.0f, 1.0e-3f));
    }
}

TEST (StereoScope, PeaksDecayIntoSilence)
{
    StereoScope scope;
    scope.prepare (48000.0);
    // With the seven zeros below this makes eight pushes, one whole decimation group at 48 kHz,
    // and the 14400 later ones are 1800 groups more, so both readings fall on a group's end.
    scope.push (0.8, -0.5);
    for (int i = 0; i < 7; ++i)
        scope.push (0.0, 0.0);
    const float startL = scope.peakL.load(), startR = scope.peakR.load();
    EXPECT_NEAR (startL, 0.8f, 1.0e-3f);
    EXPECT_NEAR (startR, 0.5f, 1.0e-3f);
    for (int i = 0; i < 14400; ++i) // 300 ms: one time constant
        scope.push (0.0, 0.0);
    EXPECT_NEAR (scope.peakL.load(), startL / std::exp (1.0f), 1.0e-3f);
    EXPECT_NEAR (scope.peakR.load(), startR / std::exp (1.0f), 1.0e-3f);
}

TEST (StereoScope, TakesAboutSixThousandPointsASecond)
{
    // The number of samples per point is the rate over 6000 rounded to the nearest whole number,
    // at least 1: 44100 gives 7.35 and so 7, 9000 gives 1.5 and so 2. Zero, negative and
    // non-finite rates must give 1 too.
    const std::pair<double, int> cases[] = { { 48000.0, 8 },  { 44100.0, 7 }, { 96000.0, 16 },
                                             { 8000.0, 1 },   { 9000.0, 2 },  { 0.0, 1 },
                                             { -48000.0, 1 }, { NAN, 1 },     { INFINITY, 1 } };
    for (const auto& [rate, decimation] : cases)
    {
        StereoScope scope;
        scope.prepare (rate);
        EXPECT_EQ (scope.decimation(), decimation) << rate;
    }
}

TEST (StereoScope, SnapshotHoldsTheNewestPointsOldestFirst)
{
    StereoScope scope;
    scope.prepare (48000.0);
    // Each value is its own push number, so a stored point tells which sample it came from. 100
    // pushes at 8 per point make 12 points, from pushes 8, 16 and so on to 96; the last four
    // pushes complete no group.
    for (int i = 1; i <= 100; ++i)
        scope.push (i, -i);
    EXPECT_EQ (scope.written.load(), 12u);
    auto shot = scope.snapshot();
    EXPECT_EQ (shot.count, 12);
    EXPECT_EQ (shot.x[0], 8.0f);
    EXPECT_EQ (shot.x[11], 96.0f);
    EXPECT_EQ (shot.y[11], -96.0f);
    // Slots past count read as zero.
    EXPECT_EQ (shot.x[12], 0.0f);

    // 10000 pushes make 1250 points, of which the ring keeps 512: the newest is 10000 and the
    // oldest 10000 - 4088 = 5912.
    for (int i = 101; i <= 10000; ++i)
        scope.push (i, -i);
    shot = scope.snapshot();
    EXPECT_EQ (shot.count, 512);
    EXPECT_EQ (shot.x[511], 10000.0f);
    EXPECT_EQ (shot.x[0], 10000.0f - 511.0f * 8.0f);

    scope.prepare (48000.0);
    EXPECT_EQ (scope.snapshot().count, 0);
}

/** Stereo test material: noise, a loud burst into near silence for the peaks' decay, then the
    channels alike and opposite. */
std::pair<std::vector<float>, std::vector<float>> mixedSignal (int length)
{
    std::mt19937 random (3);
    std::normal_distribution<float> normal (0.0f, 0.3f);
    std::vector<float> left ((size_t) length), right ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        // The quarter that frame i falls in: at length 48000, frame 11999 gives 0 and 12000 gives
        // 1. In quarter 1 the left channel has 40 loud frames in every 3000, the rest near
        // silence.
        const int part = 4 * i / length;
        const float a = normal (random), b = normal (random);
        left[(size_t) i] = part == 0 ? a : part == 1 ? (i % 3000 < 40 ? 4.0f * a : 0.001f * a) : a;
        right[(size_t) i] = part == 0 ? b : part == 1 ? 0.5f * b : part == 2 ? a : -a;
    }
    return { std::move (left), std::move (right) };
}

TEST (StereoScope, BlocksReadAsPushingOneByOne)
{
    struct Case
    {
        double rate;
        int block;
    };
    // Blocks shorter and longer than the lanes and the decimation, and (at decimation 1) blocks with
    // more points than the ring holds.
    const Case cases[] = { { 48000.0, 512 }, { 48000.0, 64 }, { 48000.0, 1 },   { 48000.0, 17 },
                           { 44100.0, 333 }, { 44100.0, 15 }, { 96000.0, 7 },   { 8000.0, 16 },
                           { 8000.0, 4097 }, { 9000.0, 100 }, { 48000.0, 5000 } };
    const auto [left, right] = mixedSignal (48000);
    dsp::simd_test::forEachKernelForm (
        [&, &left = left, &right = right]
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (::testing::Message() << c.rate << " Hz, blocks of " << c.block);
                auto blocks = std::make_unique<StereoScope>(), single = std::make_unique<StereoScope>();
                blocks->prepare (c.rate);
                single->prepare (c.rate);
                for (int start = 0; start < (int) left.size(); start += c.block)
                {
                    // The last block may be shorter: 48000 frames in blocks of 5000 leave 3000.
                    const int n = std::min (c.block, (int) left.size() - start);
                    blocks->push (left.data() + start, right.data() + start, n);
                    for (int i = start; i < start + n; ++i)
                        single->push ((double) left[(size_t) i], (double) right[(size_t) i]);

                    ASSERT_EQ (blocks->written.load(), single->written.load());
                    // The whole ring now and then: short blocks would otherwise copy it thousands of times.
                    if ((start / c.block) % 97 == 0 || start + n == (int) left.size())
                    {
                        const auto a = blocks->snapshot(), b = single->snapshot();
                        ASSERT_EQ (a.x, b.x);
                        ASSERT_EQ (a.y, b.y);
                    }
                    ASSERT_NEAR (blocks->correlation.load(), single->correlation.load(), 1.0e-6f);
                    ASSERT_NEAR (blocks->widthPercent.load(), single->widthPercent.load(), 1.0e-4f);
                    // Relative to the reading, since a fixed tolerance would prove nothing once a
                    // peak has decayed to near zero.
                    ASSERT_NEAR (blocks->peakL.load(), single->peakL.load(), 1.0e-6f * single->peakL.load());
                    ASSERT_NEAR (blocks->peakR.load(), single->peakR.load(), 1.0e-6f * single->peakR.load());
                }
            }
        });
}

TEST (StereoScope, ANonFiniteSampleDoesNotHoldTheReadouts)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        StereoScope scope;
        scope.prepare (48000.0);
        std::vector<float> block (512);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = 0.5f * std::sin ((float) i * 0.05f);
        auto spoilt = block;
        spoilt[100] = bad;
        scope.push (spoilt.data(), block.data(), 512);
        for (int k = 0; k < 200; ++k) // two seconds of identical channels
            scope.push (block.data(), block.data(), 512);
        EXPECT_NEAR (scope.correlation.load(), 1.0f, 1.0e-4f);
        EXPECT_NEAR (scope.widthPercent.load(), 0.0f, 0.1f);
        EXPECT_NEAR (scope.peakL.load(), 0.5f, 0.01f);
        EXPECT_NEAR (scope.peakR.load(), 0.5f, 0.01f);
    }
}

TEST (StereoScope, PushAllocatesNothing)
{
    StereoScope scope;
    scope.prepare (48000.0);
    std::vector<float> left (1000, 0.25f), right (1000, -0.5f);
    // Counting begins after prepare and the two vectors, whose own memory is thereby left out.
    const testing::CountingScope counting;
    for (int i = 0; i < 4096; ++i)
        scope.push (std::sin (i * 0.1), std::cos (i * 0.1));
    for (int n : { 1000, 512, 7, 1 })
        scope.push (left.data(), right.data(), n);
    EXPECT_EQ (counting.counts().allocations, 0);
    EXPECT_EQ (counting.counts().locks, 0);
}
} // namespace
} // namespace corvane::imager
