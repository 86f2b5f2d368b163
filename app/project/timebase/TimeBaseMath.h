#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

namespace mirelo
{
/** Rounds to the nearest integer, halves away from zero; NaN gives 0 and values beyond the
    64-bit range give its ends. Any thread, allocates nothing. */
juce::int64 roundToInt64Saturating (double value) noexcept;

/** Rounds down, with the same saturation as roundToInt64Saturating. */
juce::int64 floorToInt64Saturating (double value) noexcept;

/** True for a finite tempo from 20 to 999 bpm. */
bool isValidTempoBpm (double bpm) noexcept;

/** Cleans the change points of a tempo or meter map: keeps the usable ones at tick 0 or later,
    sorts them by tick keeping the first of each tick, uses the fallback when none is left, and
    puts a copy of the first point at tick 0 when the first lies later. */
template <typename PointType, typename IsUsable>
void cleanTimeBasePoints (std::vector<PointType>& points, IsUsable isUsable, const PointType& fallback)
{
    points.erase (std::remove_if (points.begin(), points.end(),
                                  [&isUsable] (const PointType& p) { return p.tick < 0 || !isUsable (p); }),
                  points.end());
    std::stable_sort (points.begin(), points.end(),
                      [] (const PointType& a, const PointType& b) { return a.tick < b.tick; });
    points.erase (std::unique (points.begin(), points.end(),
                               [] (const PointType& a, const PointType& b) { return a.tick == b.tick; }),
                  points.end());

    if (points.empty())
        points.push_back (fallback);
    else if (points.front().tick > 0)
    {
        auto atStart = points.front();
        atStart.tick = 0;
        points.insert (points.begin(), atStart);
    }
}

/** Swing in percent, 50 (straight) to 75; a value that is not finite is straight. */
double clampSwingPercent (double percent) noexcept;
} // namespace mirelo
