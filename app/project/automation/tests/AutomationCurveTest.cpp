/*
 * Checks how automation curves are evaluated, normalized, thinned and read from a lane's tree.
 * Evaluation is linear between points and holds the end values outside them. Thinning is tested
 * with a value tolerance of 0.1 and must keep the ends, points off the line and the extremes of
 * small gestures. Reading a lane goes through the same sort-and-deduplicate rule as normalizing,
 * so the expected lists are in tick order with one point per tick.
 */
#include "app/project/automation/AutomationCurve.h"
#include "app/project/automation/AutomationLanePoints.h"
#include "app/project/document/ProjectIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
using automation_curve::Point;
using Points = std::vector<Point>;

TEST (AutomationCurveTest, InterpolatesAndHoldsEndValues)
{
    const Points ramp { { 0, 0.0 }, { 960, 1.0 } };
    struct Case
    {
        double tick;
        double expected;
    };
    // On this ramp the value is tick / 960, so tick 240 gives 0.25. Ticks before 0 or after 960
    // hold the nearest end value.
    const Case cases[] = { { 480.0, 0.5 }, { 240.0, 0.25 }, { 0.5, 0.5 / 960.0 }, { -10.0, 0.0 },
                           { 0.0, 0.0 },   { 960.0, 1.0 },  { 5000.0, 1.0 } };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (AutomationCurve::valueAt (ramp, c.tick, -7.0), c.expected) << c.tick;

    const double inf = std::numeric_limits<double>::infinity();
    // The fallback -7.0 lies outside the ramp's 0 to 1, so getting it back shows that no point was
    // used.
    for (const double tick : { std::nan (""), inf, -inf })
        EXPECT_EQ (AutomationCurve::valueAt (ramp, tick, -7.0), -7.0);
    EXPECT_EQ (AutomationCurve::valueAt (Points {}, 100.0, -7.0), -7.0);
    EXPECT_EQ (AutomationCurve::valueAt (nullptr, 0, 100.0, -7.0), -7.0);
}

TEST (AutomationCurveTest, FindsTheSegmentAmongMany)
{
    // A step made of two points one tick apart, between two ramps.
    const Points curve { { 0, 0.0 }, { 100, 1.0 }, { 200, 1.0 }, { 201, -1.0 }, { 300, 0.0 } };
    EXPECT_DOUBLE_EQ (AutomationCurve::valueAt (curve, 50.0, 9.0), 0.5);
    EXPECT_DOUBLE_EQ (AutomationCurve::valueAt (curve, 150.0, 9.0), 1.0);
    // Halfway down the one-tick step from 1.0 to -1.0.
    EXPECT_DOUBLE_EQ (AutomationCurve::valueAt (curve, 200.5, 9.0), 0.0);
    EXPECT_DOUBLE_EQ (AutomationCurve::valueAt (curve, 201.0, 9.0), -1.0);
    EXPECT_DOUBLE_EQ (AutomationCurve::valueAt (curve, 250.5, 9.0), -0.5);
}

TEST (AutomationCurveTest, TicksAtTheEndsOfTheRangeDoNotOverflow)
{
    // The distance between these two ticks does not fit in a signed 64-bit integer, so subtracting
    // them directly would overflow.
    const auto lowest = std::numeric_limits<juce::int64>::min(),
               highest = std::numeric_limits<juce::int64>::max();
    const Points wide { { lowest, 0.0 }, { highest, 1.0 } };
    EXPECT_NEAR (AutomationCurve::valueAt (wide, 0.0, -7.0), 0.5, 1.0e-9);

    // The middle point lies on the line between the ends, so thinning drops it.
    EXPECT_EQ (simplifyAutomationPoints ({ { lowest, 0.0 }, { 0, 0.5 }, { highest, 1.0 } }, 0.1), wide);

    // Close ticks far out, where a double no longer tells them apart, still measure exactly.
    const juce::int64 far = juce::int64 { 1 } << 60;
    // At 2^60 neighbouring doubles are 256 apart, so far + 128 converted on its own would round to
    // far and its 0.5 would look like a jump.
    EXPECT_EQ (simplifyAutomationPoints ({ { far, 0.0 }, { far + 128, 0.5 }, { far + 256, 1.0 } }, 0.1),
               (Points { { far, 0.0 }, { far + 256, 1.0 } }));
}

TEST (AutomationCurveTest, NormalizeKeepsTheLastPointOfEachTick)
{
    // Input order decides between equal ticks: tick 5 has 2.0 then 4.0 and keeps 4.0.
    Points points { { 10, 1.0 }, { 5, 2.0 }, { 10, 3.0 }, { 5, 4.0 }, { 7, 5.0 } };
    normalizeAutomationPoints (points);
    EXPECT_EQ (points, (Points { { 5, 4.0 }, { 7, 5.0 }, { 10, 3.0 } }));
}

TEST (AutomationCurveTest, ReadLanePointsSkipsOtherChildrenAndNormalizes)
{
    juce::ValueTree lane (ids::LANE);
    // A void tick or value leaves that property off the child altogether.
    auto add = [&lane] (const juce::Identifier& type, const juce::var& tick, const juce::var& value)
    {
        juce::ValueTree child (type);
        if (!tick.isVoid())
            child.setProperty (ids::tick, tick, nullptr);
        if (!value.isVoid())
            child.setProperty (ids::value, value, nullptr);
        lane.appendChild (child, nullptr);
    };
    add (ids::POINT, juce::int64 { 960 }, 0.5);
    add (ids::NOTE, juce::int64 { 10 }, 9.0);
    add (ids::POINT, {}, 0.25);  // missing tick reads 0
    add (ids::POINT, "480", {}); // numeric text, missing value reads 0
    add (ids::POINT, juce::int64 { 960 }, 0.75);
    // This tick needs more than 32 bits, so reading it as an int would lose it.
    add (ids::POINT, juce::int64 { 1LL << 40 }, 1.0);

    EXPECT_EQ (readLanePoints (lane),
               (Points { { 0, 0.25 }, { 480, 0.0 }, { 960, 0.75 }, { 1LL << 40, 1.0 } }));
}

Points ramp (int count)
{
    Points points;
    // Rises 0.01 every 10 ticks, so all points lie on one line.
    for (int i = 0; i < count; ++i)
        points.push_back ({ i * 10, i * 0.01 });
    return points;
}

TEST (AutomationSimplifyTest, StraightRampKeepsItsEnds)
{
    const auto points = ramp (100);
    EXPECT_EQ (simplifyAutomationPoints (points, 0.1), (Points { points.front(), points.back() }));
}

TEST (AutomationSimplifyTest, KeepsAPointOffTheLine)
{
    auto points = ramp (100);
    // Lifts the point at tick 400 from 0.4 to 0.9, five times the tolerance away from the ramp.
    points[40].value += 0.5;
    const auto kept = simplifyAutomationPoints (points, 0.1);
    EXPECT_NE (std::find (kept.begin(), kept.end(), points[40]), kept.end());
    EXPECT_EQ (kept.front(), points.front());
    EXPECT_EQ (kept.back(), points.back());
}

TEST (AutomationSimplifyTest, KeepsPeakAndTroughOfAShortGesture)
{
    // Every inner point is within tolerance of the line from first to last, yet the extremes stay.
    const Points gesture { { 0, 0.5 }, { 10, 0.55 }, { 20, 0.45 }, { 30, 0.5 } };
    EXPECT_EQ (simplifyAutomationPoints (gesture, 0.1), gesture);

    const Points flatWithDip { { 0, 0.5 }, { 10, 0.5 }, { 20, 0.49 }, { 30, 0.5 }, { 40, 0.5 } };
    // The dip of 0.01 is far below the tolerance but is the lowest value, so it stays; the flat
    // neighbours at 10 and 30 go.
    EXPECT_EQ (simplifyAutomationPoints (flatWithDip, 0.1),
               (Points { { 0, 0.5 }, { 20, 0.49 }, { 40, 0.5 } }));
}

TEST (AutomationSimplifyTest, BadToleranceOrFewPointsKeepsTheNormalizedCopy)
{
    const auto points = ramp (50);
    // A negative or NaN tolerance turns thinning off, so even this straight ramp keeps all 50
    // points.
    EXPECT_EQ (simplifyAutomationPoints (points, -1.0), points);
    EXPECT_EQ (simplifyAutomationPoints (points, std::nan ("")), points);
    EXPECT_EQ (simplifyAutomationPoints ({ { 20, 1.0 }, { 10, 2.0 }, { 20, 3.0 } }, 0.1),
               (Points { { 10, 2.0 }, { 20, 3.0 } }));
}

} // namespace
} // namespace mirelo
