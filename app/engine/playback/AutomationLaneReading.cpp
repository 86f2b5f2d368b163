/*
 * Filters, clamps and then normalizes the points of one automation lane in a single pass.
 */
#include "app/engine/playback/AutomationLaneReading.h"

#include "app/project/document/ProjectIds.h"
#include "app/project/json/JsonNumbers.h"

#include <cmath>

namespace mirelo
{
std::vector<automation_curve::Point> readLanePointsForKind (const juce::ValueTree& lane,
                                                            AutomationTargetKind kind)
{
    std::vector<automation_curve::Point> points;
    points.reserve ((size_t) lane.getNumChildren());
    for (const auto& point : lane)
    {
        if (!point.hasType (ids::POINT))
            continue;
        const auto tick = readInteger64 (point[ids::tick], -1);
        auto value = (double) point.getProperty (ids::value, 0.0);
        // The finite test must come before the clamp: jlimit would pass a NaN on to the curve and
        // turn an infinity into a limit value that looks valid.
        if (tick < 0 || !std::isfinite (value))
            continue;
        // A pan of -3 becomes -1 and a gain of 20 becomes 12; a kind not listed here keeps its
        // value as read.
        if (kind == AutomationTargetKind::mixerPan)
            value = juce::jlimit (-1.0, 1.0, value);
        else if (kind == AutomationTargetKind::insertParam || kind == AutomationTargetKind::channelParam)
            value = juce::jlimit (0.0, 1.0, value);
        else if (kind == AutomationTargetKind::mixerGain)
            value = juce::jlimit (-60.0, 12.0, value); // nothing after the mixer limits a file's gain
        points.push_back ({ tick, value });
    }
    normalizeAutomationPoints (points);
    return points;
}
} // namespace mirelo
