/*
 * Reads a lane's points sorted by tick with one per tick, so a position in the result need not
 * match the child-order index that AutomationPointEdit uses.
 */
#include "app/project/automation/AutomationLanePoints.h"

#include "app/project/document/ProjectIds.h"

namespace mirelo
{
std::vector<automation_curve::Point> readLanePoints (const juce::ValueTree& lane)
{
    std::vector<automation_curve::Point> points;
    for (const auto& child : lane)
        if (child.hasType (ids::POINT))
            points.push_back ({ static_cast<juce::int64> (child.getProperty (ids::tick, 0)),
                                static_cast<double> (child.getProperty (ids::value, 0.0)) });
    normalizeAutomationPoints (points);
    return points;
}
} // namespace mirelo
