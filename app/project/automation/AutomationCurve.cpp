/*
 * Evaluates automation curves made of straight lines between points, and cleans up and thins their
 * point lists. Evaluation relies on points sorted by tick, the order that normalizing produces.
 * Simplifying normalizes first, fixes the ends and the extreme values, and then adds the points
 * that a straight line would miss by more than the tolerance.
 */
#include "app/project/automation/AutomationCurve.h"

#include <algorithm>
#include <cmath>

namespace mirelo
{
using automation_curve::Point;

namespace
{
/** to - from as a double: exact where the integers allow it, without overflow where they do not. */
double ticksBetween (juce::int64 from, juce::int64 to) noexcept
{
    // With equal signs the difference fits in 64 bits. With opposite signs it may not: from -9e18
    // to 9e18 is 1.8e19, beyond the limit of about 9.2e18, so each side is converted first.
    if ((from < 0) == (to < 0))
        return static_cast<double> (to - from);
    return static_cast<double> (to) - static_cast<double> (from);
}
} // namespace

double AutomationCurve::valueAt (const Point* points, std::size_t count, double tick,
                                 double fallback) noexcept
{
    // Must come before the pointer arithmetic below, because count - 1 would wrap around for an
    // empty list.
    if (points == nullptr || count == 0 || !std::isfinite (tick))
        return fallback;

    const auto* first = points;
    const auto* last = points + count - 1;
    // Before the first point and after the last one, the curve holds the value of that point.
    if (tick <= static_cast<double> (first->tick))
        return first->value;
    if (tick >= static_cast<double> (last->tick))
        return last->value;

    // The tick now lies strictly between the ends, so the search finds a point after the first and
    // no later than the last. That makes both next and next - 1 valid.
    const auto* next = std::upper_bound (
        first, last + 1, tick, [] (double t, const Point& p) { return t < static_cast<double> (p.tick); });
    const auto* prev = next - 1;
    if (next->tick == prev->tick)
        return next->value;

    // Between tick 0 with value 0 and tick 100 with value 1, tick 25 gives the fraction 0.25 and
    // the value 0.25.
    const double fraction = (tick - static_cast<double> (prev->tick)) / ticksBetween (prev->tick, next->tick);
    return prev->value + fraction * (next->value - prev->value);
}

void normalizeAutomationPoints (std::vector<Point>& points)
{
    // Must be stable, so that the last point of a run is the one given last: ticks 10, 5, 10 with
    // values a, b, c become 5 with b and 10 with c.
    std::stable_sort (points.begin(), points.end(),
                      [] (const Point& a, const Point& b) { return a.tick < b.tick; });

    // Keep the last of each run of equal ticks.
    size_t kept = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (i + 1 < points.size() && points[i + 1].tick == points[i].tick)
            continue;
        // Packing in place is possible because kept never passes i, so no unread point is
        // overwritten.
        points[kept++] = points[i];
    }
    points.resize (kept);
}

namespace
{
double lineValueAt (const Point& a, const Point& b, juce::int64 tick) noexcept
{
    if (a.tick == b.tick)
        return a.value;
    const double fraction = ticksBetween (a.tick, tick) / ticksBetween (a.tick, b.tick);
    return a.value + fraction * (b.value - a.value);
}

/** The range step between two kept points: keeps the first worst point beyond the tolerance and
    repeats on both sides of it. */
void simplifyRange (const std::vector<Point>& points, size_t first, size_t last, double tolerance,
                    std::vector<bool>& keep)
{
    // An explicit work list instead of recursion: a long gesture must not exhaust the stack.
    std::vector<std::pair<size_t, size_t>> ranges { { first, last } };
    while (!ranges.empty())
    {
        // Copies the pair, because pop_back destroys the element it came from.
        const auto [a, b] = ranges.back();
        ranges.pop_back();
        if (b - a < 2)
            continue;

        // Lies below any distance, so even an error of zero is recorded. The strict comparison in
        // the loop keeps the first of several equal errors.
        double largestError = -1.0;
        size_t worst = a;
        for (size_t i = a + 1; i < b; ++i)
        {
            const double error =
                std::abs (points[i].value - lineValueAt (points[a], points[b], points[i].tick));
            if (error > largestError)
            {
                largestError = error;
                worst = i;
            }
        }
        // Errors are differences in value at the same tick. For points (0, 0), (10, 0.4), (20, 1)
        // the line gives 0.5 at tick 10, an error of 0.1: a tolerance of 0.05 keeps the middle
        // point, 0.2 drops it.
        if (largestError > tolerance)
        {
            keep[worst] = true;
            ranges.emplace_back (worst, b);
            ranges.emplace_back (a, worst);
        }
    }
}
} // namespace

std::vector<Point> simplifyAutomationPoints (std::vector<Point> points, double tolerance)
{
    normalizeAutomationPoints (points);
    // A list too short to thin, or a tolerance that is negative or not finite, still gives back
    // the normalized points.
    if (points.size() < 3 || !std::isfinite (tolerance) || tolerance < 0.0)
        return points;

    std::vector<bool> keep (points.size(), false);
    size_t lowest = 0, highest = 0;
    for (size_t i = 1; i < points.size(); ++i)
    {
        if (points[i].value < points[lowest].value)
            lowest = i;
        if (points[i].value > points[highest].value)
            highest = i;
    }
    // Keeps the lowest and highest values even where they lie within the tolerance, so thinning
    // does not flatten a peak. Among equal extremes the first is kept.
    keep.front() = keep.back() = keep[lowest] = keep[highest] = true;

    for (size_t a = 0, b = 1; b < points.size(); ++b)
    {
        if (!keep[b])
            continue;
        // Marks points strictly between a and b, which this loop has already passed, so the new
        // marks do not disturb the walk.
        simplifyRange (points, a, b, tolerance, keep);
        a = b;
    }

    std::vector<Point> result;
    for (size_t i = 0; i < points.size(); ++i)
        if (keep[i])
            result.push_back (points[i]);
    return result;
}
} // namespace mirelo
