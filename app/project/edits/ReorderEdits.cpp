#include "app/project/document/ProjectDocument.h"

namespace mirelo
{
namespace
{
/** Moves the node to a row among its parent's children of its own type; children of other types
    keep their places. False when the row is out of range or already the node's. */
bool moveRow (juce::ValueTree node, int newRow, const juce::String& transactionName, juce::UndoManager& um)
{
    auto parent = node.getParent();
    juce::Array<int> rowChildIndices;
    int currentRow = -1;
    for (int i = 0; i < parent.getNumChildren(); ++i)
    {
        auto child = parent.getChild (i);
        if (!child.hasType (node.getType()))
            continue;
        if (child == node)
            currentRow = rowChildIndices.size();
        rowChildIndices.add (i);
    }

    if (newRow < 0 || newRow >= rowChildIndices.size() || newRow == currentRow)
        return false;

    um.beginNewTransaction (transactionName);
    parent.moveChild (rowChildIndices[currentRow], rowChildIndices[newRow], &um);
    return true;
}
} // namespace

bool ProjectDocument::moveArrangeTrack (const juce::ValueTree& track, int newIndex)
{
    if (!isNodeInProject (tree, track, ids::ARRTRACK) || !track.getParent().hasType (ids::ARRANGEMENT))
        return false;
    return moveRow (track, newIndex, "Reorder tracks", *undoManager);
}

bool ProjectDocument::movePattern (const juce::ValueTree& pattern, int newIndex)
{
    if (!isNodeInProject (tree, pattern, ids::PATTERN) || !pattern.getParent().hasType (ids::PATTERNS))
        return false;
    return moveRow (pattern, newIndex, "Reorder patterns", *undoManager);
}

bool ProjectDocument::moveInstrument (const juce::ValueTree& part, int newIndex)
{
    const auto pattern = part.getParent();
    if (!isNodeInProject (tree, part, ids::PART) || !pattern.hasType (ids::PATTERN) ||
        !pattern.getParent().hasType (ids::PATTERNS))
        return false;
    return moveRow (part, newIndex, "Reorder instruments", *undoManager);
}
} // namespace mirelo
