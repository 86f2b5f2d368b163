/*
 * Deletes a pattern and the arrangement items that play it as one undo step, so undo brings back
 * both.
 */
#include "app/project/document/ProjectDocument.h"

namespace mirelo
{
bool ProjectDocument::deletePattern (const juce::ValueTree& pattern)
{
    if (!isNodeInProject (tree, pattern, ids::PATTERN) || !pattern.getParent().hasType (ids::PATTERNS))
        return false;

    undoManager->beginNewTransaction ("Delete pattern");
    const auto patternId = pattern[ids::id].toString();
    for (auto track : tree.getChildWithName (ids::ARRANGEMENT))
        for (int i = track.getNumChildren(); --i >= 0;)
        {
            auto item = track.getChild (i);
            if (item.hasType (ids::ITEM) && item[ids::itemType].toString() == "pattern" &&
                item[ids::ref].toString() == patternId)
                track.removeChild (i, undo());
        }
    removeFromParent (pattern);
    return true;
}
} // namespace mirelo
