#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

namespace mirelo
{
namespace automation_curve
{
/** One automation point in memory: a timeline tick and a value in the unit of its lane's kind. */
struct Point
{
    juce::int64 tick = 0;
    double value = 0.0;

    bool operator== (const Point& other) const noexcept { return tick == other.tick && value == other.value; }
    bool operator!= (const Point& other) const noexcept { return !operator== (other); }
};
} // namespace automation_curve

/** Piecewise-linear curves through automation points. There are no other shapes: a step is two
    points one tick apart. */
struct AutomationCurve
{
    /** The curve's value at a tick, on a normalized run of points. Holds the end values outward;
        no points or a tick that is not finite give the fallback. Any thread, allocates nothing. */
    static double valueAt (const automation_curve::Point* points, std::size_t count, double tick,
                           double fallback) noexcept;

    static double valueAt (const std::vector<automation_curve::Point>& points, double tick,
                           double fallback) noexcept
    {
        return valueAt (points.data(), points.size(), tick, fallback);
    }
};

/** Sorts by tick (stable) and keeps one point per tick, the one that came last, so a point given
    later replaces an earlier one at its tick. Any thread. */
void normalizeAutomationPoints (std::vector<automation_curve::Point>& points);

/** Thins a recorded gesture: a normalized copy reduced so that no dropped point lies further
    than the tolerance from the line between its kept neighbours, measured along the value axis.
    The ends and the first lowest and highest points always stay. A negative or non-finite
    tolerance, or fewer than 3 points, keeps everything. Any thread. */
std::vector<automation_curve::Point> simplifyAutomationPoints (std::vector<automation_curve::Point> points,
                                                               double tolerance);
} // namespace mirelo
