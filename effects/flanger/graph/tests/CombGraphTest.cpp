/*
 * Pins down the curves drawn for the flanger: the frequency response as lists of points, and the
 * delay over time for either channel. Settings go into CombCurves::rebuild, which splits the
 * response into one exact curve and, from a limit frequency up, an upper and a lower dense band.
 * CombCache tells whether a change of settings calls for a rebuild. Screen y grows downwards, so a
 * higher level or a longer delay is a smaller y in the comparisons.
 */
#include "effects/flanger/graph/CombGraph.h"
#include "effects/flanger/tests/FlangerTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace corvane::flanger
{
namespace
{
TEST (CombGraph, TheResponseKeyOfTheDefaults)
{
    EXPECT_EQ (responseKey ({}), "0.750000|0.400000|0.500000|5.000000|50.000|8000.000|0.000|1.000000|014100");
    // The last field packs digits without separators: from 014100 to 218110 the first follows
    // variant (0 to 2), the third stages (4 to 8) and the fifth invert (0 to 1). The output has a
    // field of its own.
    EXPECT_EQ (responseKey (test::with (
                   [] (Settings& s)
                   {
                       s.variant = 2;
                       s.stages = 8;
                       s.invert = true;
                       s.output = -0.5;
                   })),
               "0.750000|0.400000|0.500000|5.000000|50.000|8000.000|-0.500|1.000000|218110");
}

TEST (CombGraph, OnlySettingsOfTheResponseRebuildTheCurves)
{
    CombCache cache;
    Settings s;
    EXPECT_TRUE (cache.update (s));
    struct Case
    {
        const char* what;
        std::function<void (Settings&)> change;
        bool rebuilds;
    };
    // s is carried from case to case, so a change is measured against what the earlier cases left
    // behind. A case meant to rebuild has to differ from the current value: feedback goes from 0.4
    // to -0.2.
    const Case cases[] = {
        { "rate", [] (Settings& x) { x.rate = 4.0; }, false },
        { "phase", [] (Settings& x) { x.phase = 20.0; }, false },
        { "width", [] (Settings& x) { x.width = 0.3; }, false },
        { "stereo offset", [] (Settings& x) { x.stereoOffset = 0.5; }, false },
        { "stereo mode", [] (Settings& x) { x.stereoMode = 2; }, false },
        { "feedback", [] (Settings& x) { x.feedback = -0.2; }, true },
        { "stages", [] (Settings& x) { x.stages = 6; }, true },
        { "auto gain", [] (Settings& x) { x.autoGain = true; }, true },
    };
    for (const auto& c : cases)
    {
        const int before = cache.rebuilds();
        c.change (s);
        EXPECT_EQ (cache.update (s), c.rebuilds) << c.what;
        EXPECT_EQ (cache.rebuilds(), before + (c.rebuilds ? 1 : 0)) << c.what;
    }
}

TEST (CombGraph, TheDefaultsTurnDenseNearThreeKilohertz)
{
    const double limit = CombCurves::denseLimitHz ({});
    // ln 1000 is about 6.908, so the quotient is 697 / 0.2413, near 2888 Hz, which also lies
    // within 50 Hz of 2900.
    EXPECT_NEAR (limit, 697.0 / (4.0 * std::log (1000.0) * 0.008734), 1.0);
    EXPECT_NEAR (limit, 2900.0, 50.0);
    CombCurves curves;
    curves.rebuild ({});
    EXPECT_GE (graph::combFrequency (curves.denseIndex), limit);
    EXPECT_LT (graph::combFrequency (curves.denseIndex - 1), limit);
    // The exact curve runs up to the first dense point, the bands from it to 20 kHz.
    EXPECT_EQ ((int) curves.centre.size(), curves.denseIndex + 1);
    // The point at denseIndex belongs to both the exact curve and the bands, so their sizes add up
    // to combPoints + 1 and no gap opens where they meet.
    EXPECT_EQ ((int) curves.denseUpper.size(), graph::combPoints - curves.denseIndex);
    EXPECT_EQ (curves.upper.size(), (size_t) graph::combPoints);
    EXPECT_EQ (curves.lower.size(), (size_t) graph::combPoints);
    for (size_t i = 0; i < curves.denseUpper.size(); ++i)
        ASSERT_LE (curves.denseUpper[i].y, curves.denseLower[i].y) << i; // up is a smaller y
}

TEST (CombGraph, AllDryLiesOnTheOutputGainAndOutOfRangeValuesDrawAtTheEdges)
{
    struct Case
    {
        const char* what;
        Settings settings;
        float y;
    };
    const Case cases[] = {
        { "mix 0 at 0 dB", test::with ([] (Settings& s) { s.mix = 0.0; }), graph::yOfDecibels (0.0) },
        { "mix 0 at -9 dB",
          test::with (
              [] (Settings& s)
              {
                  s.mix = 0.0;
                  s.output = -9.0;
              }),
          graph::yOfDecibels (-9.0) },
        // An inverted wet at the dry's own delay cancels it: -120 dB, drawn at the bottom.
        { "cancelled",
          test::with (
              [] (Settings& s)
              {
                  // Half mix makes dry and wet equally strong, no feedback leaves a single wet
                  // copy, and zero depth holds that copy at the manual delay of 5 ms.
                  s.mix = 0.5;
                  s.invert = true;
                  s.feedback = 0.0;
                  s.depth = 0.0;
                  s.throughZero = true;
              }),
          graph::bottom },
    };
    for (const auto& c : cases)
    {
        CombCurves curves;
        curves.rebuild (c.settings);
        for (const auto* list :
             { &curves.centre, &curves.upper, &curves.lower, &curves.denseUpper, &curves.denseLower })
            for (const auto& point : *list)
                ASSERT_FLOAT_EQ (point.y, c.y) << c.what << " at x " << point.x;
    }
    // Strong resonance goes beyond +12 dB: those points sit on the top line, none above it.
    CombCurves loud;
    loud.rebuild (test::with (
        [] (Settings& s)
        {
            s.feedback = 0.95;
            s.voicing = 2;
            s.output = 6.0;
            s.lowCut = 0.0;
        }));
    int onTop = 0;
    for (const auto& point : loud.upper)
    {
        // top is the smallest y allowed, so a clamped point equals it exactly. The count shows
        // that the settings really drove points to that edge.
        ASSERT_GE (point.y, graph::top);
        onTop += point.y == graph::top ? 1 : 0;
    }
    EXPECT_GT (onTop, 0);
}

TEST (CombGraph, TheTimeViewCountsCyclesAndPhase)
{
    // Synced at 120 BPM to "1/4": 2 Hz, ten cycles over five seconds, ten upward crossings of the
    // base delay counted from the start; half a cycle apart the right curve mirrors the left.
    const Settings s = test::with (
        [] (Settings& x)
        {
            x.sync = true;
            x.tempo = 120.0;
            x.division = 1;
            // Ignored while synced: at 0.3 Hz the five seconds would hold only one and a half
            // cycles.
            x.rate = 0.3;
        });
    const auto leftCurve = timeCurve (s, 0), rightCurve = timeCurve (s, 1);
    ASSERT_EQ (leftCurve.size(), 301u);
    const float middle = graph::yOfMilliseconds (5.0);
    int cycles = 0;
    // 301 points make 300 steps, 30 to a cycle, so a crossing can land right on a point. The
    // margin of 0.01 counts a point on the middle line as already across despite rounding, and a
    // first point on that line adds no crossing.
    for (size_t i = 1; i < leftCurve.size(); ++i)
        cycles += (leftCurve[i - 1].y >= middle + 0.01f && leftCurve[i].y < middle + 0.01f) ? 1 : 0;
    EXPECT_EQ (cycles, 10);
    for (size_t i = 0; i < leftCurve.size(); ++i)
    {
        EXPECT_FLOAT_EQ (leftCurve[i].x, rightCurve[i].x);
        EXPECT_NEAR (leftCurve[i].y - middle, middle - rightCurve[i].y, 1e-3) << i;
    }
}
} // namespace
} // namespace corvane::flanger
