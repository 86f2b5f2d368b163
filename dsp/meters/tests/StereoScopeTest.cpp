#include "dsp/meters/StereoScope.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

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
        std::mt19937 random (7);
        std::normal_distribution<double> normal (0.0, 0.3);
        for (int i = 0; i < 96000; ++i)
        {
            const auto [l, r] = c.pair (random, normal, i);
            scope->push (l, r);
        }
        EXPECT_NEAR (scope->correlation.load(), c.correlation, c.tolerance);
        EXPECT_NEAR (scope->widthPercent.load(), c.width, std::max (c.tolerance * 100.0f, 1.0e-3f));
    }
}

TEST (StereoScope, PeaksDecayIntoSilence)
{
    StereoScope scope;
    scope.prepare (48000.0);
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
    for (int i = 1; i <= 100; ++i)
        scope.push (i, -i);
    EXPECT_EQ (scope.written.load(), 12u);
    auto shot = scope.snapshot();
    EXPECT_EQ (shot.count, 12);
    EXPECT_EQ (shot.x[0], 8.0f);
    EXPECT_EQ (shot.x[11], 96.0f);
    EXPECT_EQ (shot.y[11], -96.0f);
    EXPECT_EQ (shot.x[12], 0.0f);

    for (int i = 101; i <= 10000; ++i)
        scope.push (i, -i);
    shot = scope.snapshot();
    EXPECT_EQ (shot.count, 512);
    EXPECT_EQ (shot.x[511], 10000.0f);
    EXPECT_EQ (shot.x[0], 10000.0f - 511.0f * 8.0f);

    scope.prepare (48000.0);
    EXPECT_EQ (scope.snapshot().count, 0);
}

TEST (StereoScope, PushAllocatesNothing)
{
    StereoScope scope;
    scope.prepare (48000.0);
    const testing::CountingScope counting;
    for (int i = 0; i < 4096; ++i)
        scope.push (std::sin (i * 0.1), std::cos (i * 0.1));
    EXPECT_EQ (counting.counts().allocations, 0);
    EXPECT_EQ (counting.counts().locks, 0);
}
} // namespace
} // namespace corvane::imager
