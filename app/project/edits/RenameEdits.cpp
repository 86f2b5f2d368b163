/*
 * Renames nodes of the project and the project itself, with names trimmed and empty ones refused.
 * An arrangement track and its own mixer strip are renamed together in one undo step, whichever of
 * the two the caller passes in.
 */
#include "app/project/document/ProjectDocument.h"

namespace mirelo
{
namespace
{
/** An arrangement track and its own "track" strip share one name; anything else stands alone. */
juce::ValueTree linkedNameNode (const juce::ValueTree& project, const juce::ValueTree& node)
{
    if (node.hasType (ids::ARRTRACK))
    {
        auto strip = findMixTrack (project, node[ids::mixer].toString());
        // A track may also play straight into a bus or the master. Those strips have names of
        // their own, so they are not linked.
        return strip[ids::role].toString() == "track" ? strip : juce::ValueTree();
    }

    if (node.hasType (ids::MIXTRACK) && node[ids::role].toString() == "track")
    {
        const auto stripId = node[ids::id].toString();
        // Without this, a strip with no id would match the first track that has no mixer property.
        if (stripId.isEmpty())
            return {};
        for (auto track : project.getChildWithName (ids::ARRANGEMENT))
            if (track.hasType (ids::ARRTRACK) && track[ids::mixer].toString() == stripId)
                return track;
    }
    return {};
}

juce::String entityWord (const juce::ValueTree& node)
{
    if (node.hasType (ids::CHANNEL))
        return "channel";
    if (node.hasType (ids::PATTERN))
        return "pattern";
    if (node.hasType (ids::ARRTRACK))
        return "Arrange track";
    if (node.hasType (ids::MIXTRACK))
        return "mixer track";
    return "entity";
}
} // namespace

bool ProjectDocument::rename (const juce::ValueTree& node, const juce::String& newName)
{
    const auto name = newName.trim();
    if (!node.isValid() || node.getRoot() != tree || name.isEmpty())
        return false;

    auto linked = linkedNameNode (tree, node);
    // Both names are compared, so a pair that has drifted apart can be joined again: renaming a
    // track to the name it already has still updates a strip that differs.
    const bool nodeNeedsName = node[ids::name].toString() != name;
    const bool linkedNeedsName = linked.isValid() && linked[ids::name].toString() != name;
    if (!nodeNeedsName && !linkedNeedsName)
        return false;

    undoManager->beginNewTransaction ("Rename " + entityWord (node));
    // The node is const, but a ValueTree is a reference to shared data, so setting the property on
    // a temporary copy changes the real node.
    if (nodeNeedsName)
        juce::ValueTree (node).setProperty (ids::name, name, undo());
    if (linkedNeedsName)
        linked.setProperty (ids::name, name, undo());
    return true;
}

bool ProjectDocument::renameProject (const juce::String& title)
{
    const auto trimmed = title.trim();
    // Compared before META is made, so a refused rename leaves the tree as it was.
    if (trimmed.isEmpty() || trimmed == getTitle())
        return false;

    auto meta = getOrCreateChild (tree, ids::META);
    undoManager->beginNewTransaction ("Rename project");
    meta.setProperty (ids::title, trimmed, undo());
    return true;
}
} // namespace mirelo
