/*
 * Moves or removes a mixer insert and keeps the automation lanes aimed at that strip's inserts
 * pointing at the right one. A lane names its insert by index inside its target path, so any
 * change of insert order must rewrite those paths. Both edits check first, then open one undo
 * transaction, then change lanes and strip within it, so a single undo restores both. The path
 * helpers parse a target to decide whether a lane is affected and build the renumbered path.
 */
#include "app/project/automation/AutomationTarget.h"
#include "app/project/document/MixerInserts.h"
#include "app/project/document/MixerNodes.h"
#include "app/project/document/ProjectDocument.h"

#include <optional>

namespace mirelo
{
namespace
{
/** The insert index a lane drives on the given strip; none for any other lane. */
std::optional<int> laneInsertIndexOn (const juce::ValueTree& lane, const std::string& stripIdUtf8)
{
    const auto target = parseAutomationTarget (lane[ids::target].toString().toStdString());
    if (target.targetKind != AutomationTargetKind::insertParam || target.targetId != stripIdUtf8)
        return std::nullopt;
    return target.insertIndex;
}

int laneParamIndex (const juce::ValueTree& lane)
{
    return parseAutomationTarget (lane[ids::target].toString().toStdString()).paramIndex;
}

/** The strip's child position of its insert with the given insert index; -1 when none. */
int childIndexOfInsert (const juce::ValueTree& strip, int insertIndex)
{
    // Counts INSERT children only: seen++ runs after the type check, so a SEND takes up a child
    // position but no insert index.
    int seen = 0;
    for (int i = 0; i < strip.getNumChildren(); ++i)
        if (strip.getChild (i).hasType (ids::INSERT) && seen++ == insertIndex)
            return i;
    return -1;
}
} // namespace

juce::String insertParamTargetPath (const juce::String& stripId, int insertIndex, int paramIndex)
{
    // The id is percent-encoded here, while parsed targets are compared with the plain strip id.
    return "mixer/" + juce::String::fromUTF8 (percentEncodePathSegment (stripId.toStdString()).c_str()) +
           "/insert/" + juce::String (insertIndex) + "/param/" + juce::String (paramIndex);
}

bool ProjectDocument::moveInsert (juce::ValueTree insert, int step)
{
    if (!isInsertOfMixer (tree, insert) || (step != -1 && step != 1))
        return false;

    auto strip = insert.getParent();
    const int from = insertIndexOf (insert);
    const int to = from + step;
    if (to < 0 || to >= countInserts (strip))
        return false;

    undoManager->beginNewTransaction ("Reorder insert");

    const auto stripId = strip[ids::id].toString();
    for (auto lane : tree.getChildWithName (ids::AUTOMATION))
    {
        // Each lane is read and rewritten once, so a lane just renumbered is not swapped back.
        const auto index = laneInsertIndexOn (lane, stripId.toStdString());
        if (!index || (*index != from && *index != to))
            continue;
        // A one-place move swaps the two inserts, so their lanes swap too.
        const int renumbered = *index == from ? to : from;
        lane.setProperty (ids::target, insertParamTargetPath (stripId, renumbered, laneParamIndex (lane)),
                          undo());
    }

    // Swap the two inserts' child positions, so that a SEND between them stays where it is.
    const int fromChild = strip.indexOf (insert);
    // Looked up before the first move, which shifts the positions.
    const int toChild = childIndexOfInsert (strip, to);
    strip.moveChild (fromChild, toChild, undo());
    // The first move shifted the other insert one place towards fromChild. With A, SEND, B and A
    // moving from 0 to 2, the children become SEND, B, A; B now sits at 2 - 1 = 1 and moves to 0,
    // giving B, SEND, A.
    strip.moveChild (fromChild < toChild ? toChild - 1 : toChild + 1, fromChild, undo());
    return true;
}

bool ProjectDocument::removeInsert (juce::ValueTree insert)
{
    if (!isInsertOfMixer (tree, insert))
        return false;

    auto strip = insert.getParent();
    const int removed = insertIndexOf (insert);
    const auto stripId = strip[ids::id].toString();

    undoManager->beginNewTransaction ("Remove insert");

    auto automation = tree.getChildWithName (ids::AUTOMATION);
    // Runs backwards because removing a lane shifts the ones after it.
    for (int i = automation.getNumChildren(); --i >= 0;)
    {
        auto lane = automation.getChild (i);
        const auto index = laneInsertIndexOn (lane, stripId.toStdString());
        if (!index || *index < removed)
            continue;
        // With insert 1 removed, its lanes go and a lane on insert 3 is renumbered to 2.
        if (*index == removed)
            automation.removeChild (i, undo());
        else
            lane.setProperty (ids::target, insertParamTargetPath (stripId, *index - 1, laneParamIndex (lane)),
                              undo());
    }

    strip.removeChild (insert, undo());
    return true;
}
} // namespace mirelo
