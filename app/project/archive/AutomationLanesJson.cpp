/*
 * Converts automation lanes between the project tree and JSON, in both directions. Writing walks
 * the LANE children of AUTOMATION and their POINT children and turns each into an object. Reading
 * builds a new, detached tree and gives up at the first broken rule with an invalid tree, so a
 * caller never receives part of a list. The parsed target of a lane decides whether its point
 * values are clamped.
 */
#include "app/project/archive/AutomationLanesJson.h"

#include "app/project/automation/AutomationTarget.h"
#include "app/project/document/ProjectIds.h"

#include <cmath>
#include <set>

namespace mirelo
{
namespace
{
bool isObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr && !value.isArray();
}

juce::var laneToJson (const juce::ValueTree& lane)
{
    auto* object = new juce::DynamicObject();
    object->setProperty (ids::target, lane[ids::target]);
    if (lane.hasProperty (ids::name))
        object->setProperty (ids::name, lane[ids::name]);
    // Absence means enabled: automationFromJson fills in true when the property is missing, so
    // only a disabled lane needs it written.
    if (lane.hasProperty (ids::enabled) && !static_cast<bool> (lane[ids::enabled]))
        object->setProperty (ids::enabled, false);

    juce::Array<juce::var> points;
    for (const auto& point : lane)
    {
        if (!point.hasType (ids::POINT))
            continue;
        auto* pointObject = new juce::DynamicObject();
        // A point without a tick is written at 0.
        pointObject->setProperty (ids::tick, static_cast<juce::int64> (point.getProperty (ids::tick, 0)));
        pointObject->setProperty (ids::value, static_cast<double> (point[ids::value]));
        points.add (pointObject);
    }
    object->setProperty ("points", points);
    return object;
}

juce::ValueTree pointFromJson (const juce::var& json, bool isStripGain)
{
    auto* object = json.getDynamicObject();
    // object may be null here; isObject runs first and stops the condition before the pointer is
    // used.
    if (!isObject (json) || !object->hasProperty (ids::tick) || !object->hasProperty (ids::value))
        return {};
    const auto tick = static_cast<juce::int64> (object->getProperty (ids::tick));
    auto value = static_cast<double> (object->getProperty (ids::value));
    // The finite check has to come before the clamp, which would turn an infinite gain into 12 and
    // let it pass.
    if (tick < 0 || !std::isfinite (value))
        return {};
    // A strip gain of 20 becomes 12 and -90 becomes -60; values of other targets are kept as they
    // are.
    if (isStripGain)
        value = juce::jlimit (-60.0, 12.0, value);

    juce::ValueTree point (ids::POINT);
    point.setProperty (ids::tick, tick, nullptr);
    point.setProperty (ids::value, value, nullptr);
    return point;
}
} // namespace

juce::var automationToJson (const juce::ValueTree& project)
{
    juce::Array<juce::var> lanes;
    for (const auto& lane : project.getChildWithName (ids::AUTOMATION))
        if (lane.hasType (ids::LANE))
            lanes.add (laneToJson (lane));

    auto* object = new juce::DynamicObject();
    object->setProperty ("lanes", lanes);
    return object;
}

juce::ValueTree automationFromJson (const juce::var& json)
{
    // The pointer outlives the temporary var because array vars share one reference-counted array,
    // which json still holds.
    const auto* lanes = json.getProperty ("lanes", {}).getArray();
    if (!isObject (json) || lanes == nullptr)
        return {};

    juce::ValueTree automation (ids::AUTOMATION);
    std::set<juce::String> targets;

    for (const auto& element : *lanes)
    {
        if (!isObject (element))
            return {};
        const auto target = element[ids::target].toString();
        const auto* points = element.getProperty ("points", {}).getArray();
        // The insert doubles as the duplicate test: a second lane with exactly the same target
        // refuses the whole value.
        if (target.isEmpty() || !targets.insert (target).second || points == nullptr || points->isEmpty())
            return {};

        juce::ValueTree lane (ids::LANE);
        lane.setProperty (ids::target, target, nullptr);
        if (element.hasProperty (ids::name))
            lane.setProperty (ids::name, element[ids::name], nullptr);
        // Set on every lane read, so code after this finds the property even where the JSON left
        // it out.
        lane.setProperty (
            ids::enabled,
            element.hasProperty (ids::enabled) ? static_cast<bool> (element[ids::enabled]) : true, nullptr);

        const auto parsed = parseAutomationTarget (target.toStdString());
        const auto isStripGain = parsed.targetKind == AutomationTargetKind::mixerGain;
        for (const auto& pointJson : *points)
        {
            auto point = pointFromJson (pointJson, isStripGain);
            if (!point.isValid())
                return {};
            lane.appendChild (point, nullptr);
        }
        automation.appendChild (lane, nullptr);
    }
    return automation;
}
} // namespace mirelo
