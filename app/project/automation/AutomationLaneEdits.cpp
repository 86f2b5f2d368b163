/*
 * Implements the document's edits of automation lanes as changes to the AUTOMATION subtree. Edits
 * of a given lane check it and their whole input before touching the tree, so a refused call
 * leaves no partial change. Most point edits read the POINT children into a vector, normalize the
 * new list and write it back whole; deletion removes the nodes directly. Undo transactions are
 * opened just before writing, while an empty transaction name in two of the methods, and removal
 * of lanes by id, join the transaction already open.
 */
#include "app/project/automation/AutomationTarget.h"
#include "app/project/document/ProjectDocument.h"

#include <algorithm>
#include <cmath>

namespace mirelo
{
using automation_curve::Point;

namespace
{
// A ValueTree is a handle to a shared node, so a caller may still hold a lane that an undo or a
// deletion has detached. Comparing the parent refuses such lanes, and those of another tree.
bool isPlacedLane (const juce::ValueTree& project, const juce::ValueTree& lane)
{
    if (!lane.hasType (ids::LANE))
        return false;
    const auto automation = project.getChildWithName (ids::AUTOMATION);
    return automation.isValid() && lane.getParent() == automation;
}

AutomationTargetKind laneKind (const juce::ValueTree& lane)
{
    return parseAutomationTarget (lane[ids::target].toString().toStdString()).targetKind;
}

// The range for none is 0 to 0, so the value 0 would pass here; callers test for none themselves.
bool isLaneValue (AutomationTargetKind kind, double value)
{
    return std::isfinite (value) && automationLaneRange (kind).contains (value);
}

/** The lane's POINT children in child order, unsorted, as the edits see them. */
std::vector<Point> pointChildren (const juce::ValueTree& lane)
{
    std::vector<Point> points;
    for (const auto& child : lane)
        if (child.hasType (ids::POINT))
            points.push_back ({ static_cast<juce::int64> (child.getProperty (ids::tick, 0)),
                                static_cast<double> (child.getProperty (ids::value, 0.0)) });
    return points;
}

void rewritePoints (juce::ValueTree lane, const std::vector<Point>& points, juce::UndoManager* undo)
{
    // Goes backwards because a removal shifts the children after it. Children of other types stay,
    // and the points are appended behind them as new nodes, so handles to the old POINT nodes no
    // longer belong to the lane.
    for (int i = lane.getNumChildren(); --i >= 0;)
        if (lane.getChild (i).hasType (ids::POINT))
            lane.removeChild (i, undo);

    for (const auto& point : points)
    {
        juce::ValueTree node (ids::POINT);
        node.setProperty (ids::tick, point.tick, nullptr);
        node.setProperty (ids::value, point.value, nullptr);
        lane.appendChild (node, undo);
    }
}
} // namespace

juce::ValueTree ProjectDocument::addAutomationLane (const juce::String& targetPath,
                                                    const juce::String& laneName, double initialValue,
                                                    const juce::String& transactionName)
{
    const auto kind = parseAutomationTarget (targetPath.toStdString()).targetKind;
    if (kind == AutomationTargetKind::none || !isLaneValue (kind, initialValue))
        return {};

    for (const auto& existing : tree.getChildWithName (ids::AUTOMATION))
        if (existing.hasType (ids::LANE) && existing[ids::target].toString() == targetPath)
            return {};

    // The lane is filled without an undo manager while still detached; what gets recorded is
    // attaching it, and undoing that takes its contents along.
    juce::ValueTree lane (ids::LANE);
    lane.setProperty (ids::target, targetPath, nullptr);
    const auto trimmedName = laneName.trim();
    if (trimmedName.isNotEmpty())
        lane.setProperty (ids::name, trimmedName, nullptr);
    lane.setProperty (ids::enabled, true, nullptr);
    juce::ValueTree point (ids::POINT);
    point.setProperty (ids::tick, juce::int64 { 0 }, nullptr);
    point.setProperty (ids::value, initialValue, nullptr);
    lane.appendChild (point, nullptr);

    if (transactionName.isNotEmpty())
        undoManager->beginNewTransaction (transactionName);
    getOrCreateChild (tree, ids::AUTOMATION).appendChild (lane, undo());
    return lane;
}

bool ProjectDocument::replaceLanePoints (juce::ValueTree lane, const std::vector<Point>& points,
                                         const juce::String& transactionName)
{
    if (!isPlacedLane (tree, lane) || points.empty())
        return false;
    const auto kind = laneKind (lane);
    if (kind == AutomationTargetKind::none)
        return false;

    // The given points are merged into the lane: existing ones stay unless a given point has the
    // same tick. Appended last, the given ones win in normalizeAutomationPoints, so (0, 0), (480,
    // -6) with (480, -3) becomes (0, 0), (480, -3).
    const auto existing = pointChildren (lane);
    auto merged = existing;
    for (const auto& point : points)
    {
        if (point.tick < 0 || !isLaneValue (kind, point.value))
            return false;
        merged.push_back (point);
    }
    normalizeAutomationPoints (merged);

    // The points are already there: an undo step that changes nothing would only confuse.
    if (merged == existing)
        return true;

    undoManager->beginNewTransaction (transactionName);
    rewritePoints (lane, merged, undo());
    return true;
}

bool ProjectDocument::replaceAutomationRange (juce::ValueTree lane, juce::int64 firstTick,
                                              juce::int64 lastTick, const std::vector<Point>& points,
                                              const juce::String& transactionName)
{
    if (!isPlacedLane (tree, lane) || firstTick < 0 || lastTick < firstTick || points.empty())
        return false;
    const auto kind = laneKind (lane);
    if (kind == AutomationTargetKind::none)
        return false;

    // Both ends are inclusive: for 100 to 200, a point at 200 is dropped and one at 201 stays.
    auto existing = pointChildren (lane);
    std::vector<Point> replaced;
    for (const auto& point : existing)
        if (point.tick < firstTick || point.tick > lastTick)
            replaced.push_back (point);

    for (const auto& point : points)
    {
        if (point.tick < firstTick || point.tick > lastTick || !isLaneValue (kind, point.value))
            return false;
        replaced.push_back (point);
    }

    // The old points are normalized too, so a lane that differs just in child order counts as
    // unchanged. Unlike replaceLanePoints, this returns false for an unchanged lane.
    normalizeAutomationPoints (existing);
    normalizeAutomationPoints (replaced);
    if (existing == replaced)
        return false;

    // Touch recording passes an empty name to keep a gesture's writes in the step it opened.
    if (transactionName.isNotEmpty())
        undoManager->beginNewTransaction (transactionName);
    rewritePoints (lane, replaced, undo());
    return true;
}

bool ProjectDocument::editAutomationPoints (juce::ValueTree lane,
                                            const std::vector<AutomationPointEdit>& edits,
                                            const juce::String& transactionName)
{
    if (!isPlacedLane (tree, lane) || edits.empty())
        return false;
    const auto kind = laneKind (lane);
    if (kind == AutomationTargetKind::none)
        return false;

    const auto existing = pointChildren (lane);
    if (existing.empty())
        return false;

    std::vector<bool> edited (existing.size(), false);
    bool changesSomething = false;
    for (const auto& edit : edits)
    {
        if (edit.pointIndex < 0 || edit.pointIndex >= static_cast<int> (existing.size()))
            return false;
        const auto index = static_cast<size_t> (edit.pointIndex);
        // Two entries for one index would turn one point into two, so a repeat is refused.
        if (edited[index] || edit.tick < 0 || !isLaneValue (kind, edit.value))
            return false;
        edited[index] = true;
        changesSomething = changesSomething || existing[index] != Point { edit.tick, edit.value };
    }
    if (!changesSomething)
        return false;

    // Unedited points go first so that a moved point wins where it lands: with points at 0, 10 and
    // 20, moving index 1 to 20 leaves two points, and the old one at 20 is gone. If two edits land
    // on one tick, the later entry wins.
    std::vector<Point> result;
    for (size_t i = 0; i < existing.size(); ++i)
        if (!edited[i])
            result.push_back (existing[i]);
    for (const auto& edit : edits)
        result.push_back ({ edit.tick, edit.value });
    normalizeAutomationPoints (result);

    undoManager->beginNewTransaction (transactionName);
    rewritePoints (lane, result, undo());
    return true;
}

bool ProjectDocument::deleteAutomationPoints (juce::ValueTree lane, const std::vector<int>& pointIndices,
                                              const juce::String& transactionName)
{
    // A lane whose target no longer parses takes no point edits, deletions included.
    if (!isPlacedLane (tree, lane) || pointIndices.empty() || laneKind (lane) == AutomationTargetKind::none)
        return false;

    // Sorting puts the lowest and highest index at the ends and repeats side by side; a repeat
    // would otherwise remove a second, unrelated child.
    auto indices = pointIndices;
    std::sort (indices.begin(), indices.end());
    if (indices.front() < 0 || std::adjacent_find (indices.begin(), indices.end()) != indices.end())
        return false;

    // Maps point index to child index, since children of other types also take up positions.
    std::vector<int> childIndices;
    for (int i = 0; i < lane.getNumChildren(); ++i)
        if (lane.getChild (i).hasType (ids::POINT))
            childIndices.push_back (i);

    const auto pointCount = static_cast<int> (childIndices.size());
    // At least one point always remains; the lane itself is deleted from its menu.
    if (indices.back() >= pointCount || static_cast<int> (indices.size()) >= pointCount)
        return false;

    undoManager->beginNewTransaction (transactionName);
    // Highest first, so the child indices still to come stay valid.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        lane.removeChild (childIndices[static_cast<size_t> (*it)], undo());
    return true;
}

bool ProjectDocument::setLaneEnabled (juce::ValueTree lane, bool enabled)
{
    // A lane without the property counts as enabled, so enabling it returns false. The target is
    // not checked: a lane whose path does not parse can still be switched.
    if (!isPlacedLane (tree, lane) || static_cast<bool> (lane.getProperty (ids::enabled, true)) == enabled)
        return false;

    undoManager->beginNewTransaction (enabled ? "Enable automation lane" : "Disable automation lane");
    lane.setProperty (ids::enabled, enabled, undo());
    return true;
}

bool ProjectDocument::deleteAutomationLane (juce::ValueTree lane)
{
    if (!isPlacedLane (tree, lane))
        return false;

    undoManager->beginNewTransaction ("Delete automation lane");
    lane.getParent().removeChild (lane, undo());
    return true;
}

// Opens no transaction, so the removed lanes come back with the step the caller has open. The flag
// keeps an id used by both a strip and a channel from matching the wrong kind, and ids are
// compared in decoded form. Without an AUTOMATION node the invalid tree has no children and
// nothing happens.
void ProjectDocument::removeAutomationLanesFor (bool mixerKinds, const juce::String& stripOrChannelId)
{
    auto automation = tree.getChildWithName (ids::AUTOMATION);
    const auto id = stripOrChannelId.toStdString();

    for (int i = automation.getNumChildren(); --i >= 0;)
    {
        const auto target =
            parseAutomationTarget (automation.getChild (i)[ids::target].toString().toStdString());
        const bool kindMatches = mixerKinds ? (target.targetKind == AutomationTargetKind::mixerGain ||
                                               target.targetKind == AutomationTargetKind::mixerPan ||
                                               target.targetKind == AutomationTargetKind::insertParam)
                                            : target.targetKind == AutomationTargetKind::channelParam;
        if (kindMatches && target.targetId == id)
            automation.removeChild (i, undo());
    }
}
} // namespace mirelo
