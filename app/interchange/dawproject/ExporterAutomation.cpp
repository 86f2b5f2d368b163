/*
 * Writes the project's automation into the arrangement XML: mixer gain and pan lanes as Points
 * elements, tempo and meter changes as timelines of their own. A lane is matched to its channel
 * through the volume and pan parameter maps, which must be filled before writeAutomationLanes
 * runs. Its points are then read, converted to the unit of the file and written behind a Target.
 * Lanes that cannot be matched are counted and named in the report instead of failing the export.
 */
#include "app/interchange/dawproject/Exporter.h"

#include "app/interchange/dawproject/AutomationRefinement.h"
#include "app/interchange/dawproject/ExportValues.h"
#include "app/project/automation/AutomationTarget.h"
#include "app/project/document/ProjectIds.h"

#include <cmath>

namespace mirelo::dawproject
{
namespace
{
constexpr int maxGainLanePoints = 20000;

std::vector<automation_curve::Point> lanePoints (const juce::ValueTree& lane)
{
    std::vector<automation_curve::Point> points;
    for (const auto& point : lane)
    {
        if (!point.hasType (ids::POINT))
            continue;
        // A missing tick becomes -1 and is dropped by the same test as a negative one. A missing
        // value counts as 0, and the points keep the order of the lane.
        const auto tick = point.hasProperty (ids::tick) ? static_cast<juce::int64> (point[ids::tick]) : -1;
        const auto value = static_cast<double> (point.getProperty (ids::value, 0.0));
        if (tick >= 0 && std::isfinite (value))
            points.push_back ({ tick, value });
    }
    return points;
}
} // namespace

void Exporter::writeAutomationLanes (juce::XmlElement& lanes)
{
    int exported = 0;
    for (const auto& lane : project.getChildWithName (ids::AUTOMATION))
    {
        if (!lane.hasType (ids::LANE))
            continue;
        const auto targetText = lane[ids::target].toString();
        const auto target = parseAutomationTarget (targetText.toStdString());
        const auto isGain = target.targetKind == AutomationTargetKind::mixerGain;
        // Every target that is not gain looks in the pan map, so the condition below has to check
        // for mixerPan as well.
        const auto& parameters = isGain ? volumeParameterMap : panParameterMap;
        const auto parameter = parameters.find (juce::String::fromUTF8 (target.targetId.c_str()));
        // Disabled lanes, other kinds of target and targets without a written parameter all end up
        // here. The count rises for each lane, while a repeated target is named once.
        if (!static_cast<bool> (lane.getProperty (ids::enabled, true)) ||
            (!isGain && target.targetKind != AutomationTargetKind::mixerPan) || parameter == parameters.end())
        {
            ++result.report.unsupportedLaneCount;
            result.report.unsupportedLaneNames.addIfNotAlreadyThere (targetText);
            continue;
        }

        auto* points = lanes.createNewChildElement ("Points");
        // The number advances for exported lanes alone, so skipped lanes leave no gap: if the
        // second of three is skipped, the third becomes "automation-2".
        points->setAttribute ("id", "automation-" + juce::String (++exported));
        points->setAttribute ("timeUnit", "beats");
        points->setAttribute ("unit", isGain ? "linear" : "normalized");

        auto values = lanePoints (lane);
        // A straight line in dB is curved in gain, so gain lanes may gain points, up to 20000 in
        // all. Pan is only shifted and scaled from -1..1 to 0..1, for example -0.5 to 0.25, and
        // keeps its number of points; values outside the range are clamped first.
        if (isGain)
            values = gainAutomationFromDb (values, maxGainLanePoints);
        else
            for (auto& point : values)
                point.value = (juce::jlimit (-1.0, 1.0, point.value) + 1.0) * 0.5;
        PendingChildren written;
        // Added before the points because moveInto keeps the order of adding, which makes Target
        // the first child.
        written.add ("Target").setAttribute ("parameter", parameter->second);
        for (const auto& point : values)
        {
            auto& element = written.add ("RealPoint");
            element.setAttribute ("time", beats (point.tick));
            element.setAttribute ("value", numberText (point.value));
            element.setAttribute ("interpolation", "linear");
        }
        // Points has attributes but no children yet, as moveInto requires.
        written.moveInto (*points);
        ++result.report.exportedLaneCount;
    }
}

void Exporter::writeTimelineAutomation (juce::XmlElement& arrangement)
{
    const auto tempos = tempoMap.changes();
    // A single entry means the tempo does not change, so no timeline is written; the meter below
    // follows the same rule.
    if (tempos.size() > 1)
    {
        auto* automation = arrangement.createNewChildElement ("TempoAutomation");
        automation->setAttribute ("id", "arrangement-tempo");
        automation->setAttribute ("timeUnit", "beats");
        automation->setAttribute ("unit", "bpm");
        automation->createNewChildElement ("Target");
        for (const auto& change : tempos)
        {
            auto* point = automation->createNewChildElement ("RealPoint");
            point->setAttribute ("time", beats (change.tick));
            point->setAttribute ("value", numberText (change.bpm));
            // Holding keeps each tempo until the next point, so changes are written as steps and
            // not as ramps.
            point->setAttribute ("interpolation", "hold");
        }
    }

    const auto signatures = meterMap.changes();
    if (signatures.size() > 1)
    {
        auto* automation = arrangement.createNewChildElement ("TimeSignatureAutomation");
        automation->setAttribute ("id", "arrangement-signature");
        // The published schema requires a Target first, as in every other Points timeline.
        automation->createNewChildElement ("Target");
        // Numerator and denominator are separate attributes, and the point carries no
        // interpolation, unlike the tempo points above.
        for (const auto& change : signatures)
        {
            auto* point = automation->createNewChildElement ("TimeSignaturePoint");
            point->setAttribute ("time", beats (change.tick));
            point->setAttribute ("numerator", change.num);
            point->setAttribute ("denominator", change.den);
        }
    }
}
} // namespace mirelo::dawproject
