/*
 * Adds a plug-in channel and its part in a pattern as one undo step. The arguments are checked
 * before the transaction opens; a name of only spaces is refused like an empty one.
 */
#include "app/project/ProjectDocument.h"

namespace mirelo
{
juce::ValueTree ProjectDocument::addPluginInstrument (const juce::ValueTree& pattern, const juce::String& uid,
                                                      const juce::String& name)
{
    const auto trimmedName = name.trim();
    if (!isNodeInProject (tree, pattern, ids::PATTERN) || uid.isEmpty() || trimmedName.isEmpty())
        return {};

    undoManager->beginNewTransaction ("add plugin instrument");
    const auto id = newChannelId (tree);
    auto channel = addPluginChannel (id, trimmedName, uid, findMasterStripId (tree));
    findOrAddPart (pattern, id);
    return channel;
}
} // namespace mirelo
