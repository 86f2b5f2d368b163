/*
 * Brings a remembered window rectangle back onto a display that is present now. The choosing and
 * clamping work on a plain list of areas, and the desktop version only collects that list from the
 * displays.
 */
#include "app/shell/windows/ScreenPlacement.h"

#include <algorithm>
#include <limits>

namespace mirelo
{
namespace
{
juce::int64 areaOf (juce::Rectangle<int> r)
{
    // Widened before multiplying, so that large sides do not overflow an int.
    return (juce::int64) r.getWidth() * (juce::int64) r.getHeight();
}

// The squared distance, enough for comparing; an axis on which the point lies within the area adds
// 0.
double distanceToArea (juce::Point<int> p, juce::Rectangle<int> area)
{
    const double dx = std::max ({ area.getX() - p.x, 0, p.x - area.getRight() });
    const double dy = std::max ({ area.getY() - p.y, 0, p.y - area.getBottom() });
    return dx * dx + dy * dy;
}
} // namespace

juce::Rectangle<int> moveOntoScreen (juce::Rectangle<int> bounds,
                                     const std::vector<juce::Rectangle<int>>& userAreas)
{
    const juce::Rectangle<int>* chosen = nullptr;
    juce::int64 bestOverlap = 0;
    for (const auto& area : userAreas)
    {
        const auto overlap = areaOf (area.getIntersection (bounds));
        // On a tie the earlier area stays, and no overlap at all leaves the choice to the distance
        // search.
        if (overlap > bestOverlap)
        {
            bestOverlap = overlap;
            chosen = &area;
        }
    }
    if (chosen == nullptr)
    {
        double nearest = std::numeric_limits<double>::max();
        for (const auto& area : userAreas)
            if (const auto d = distanceToArea (bounds.getCentre(), area); d < nearest)
            {
                nearest = d;
                chosen = &area;
            }
    }
    if (chosen == nullptr)
        return bounds;

    const auto& area = *chosen;
    const int width = std::min (bounds.getWidth(), area.getWidth());
    const int height = std::min (bounds.getHeight(), area.getHeight());
    // The width was cut to the area's first, so the upper limit cannot fall below the lower one.
    // An 800 wide window at 1500 on an area from 0 to 1920 moves to 1120.
    const int x = juce::jlimit (area.getX(), area.getRight() - width, bounds.getX());
    const int y = juce::jlimit (area.getY(), area.getBottom() - height, bounds.getY());
    return { x, y, width, height };
}

juce::Rectangle<int> moveOntoDesktop (juce::Rectangle<int> bounds)
{
    std::vector<juce::Rectangle<int>> areas;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        areas.push_back (display.userArea);
    return moveOntoScreen (bounds, areas);
}
} // namespace mirelo
