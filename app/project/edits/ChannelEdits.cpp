/*
 * Adds plugin instruments and deletes instruments, each as one undo step. Adding makes a channel
 * that plays into the master strip and gives it a part in the chosen pattern; deleting also takes
 * away the channel's automation lanes and its parts in every pattern.
 */
#include "app/project/document/ProjectDocument.h"

namespace mirelo
{
juce::ValueTree ProjectDocument::addPluginInstrument (const juce::ValueTree& pattern, const juce::String& uid,
                                                      const juce::String& name)
{
    const auto trimmedName = name.trim();
    if (!isNodeInProject (tree, pattern, ids::PATTERN) || uid.isEmpty() || trimmedName.isEmpty())
        return {};

    // Begun before the helpers run, because addPluginChannel and findOrAddPart record their
    // changes without a transaction of their own.
    undoManager->beginNewTransaction ("add plugin instrument");
    const auto id = newChannelId (tree);
    auto channel = addPluginChannel (id, trimmedName, uid, findMasterStripId (tree));
    findOrAddPart (pattern, id);
    return channel;
}

bool ProjectDocument::deleteInstrument (const juce::ValueTree& channel)
{
    if (!isNodeInProject (tree, channel, ids::CHANNEL) || !channel.getParent().hasType (ids::CHANNELS))
        return false;

    undoManager->beginNewTransaction ("Delete instrument");
    const auto channelId = channel[ids::id].toString();
    removeAutomationLanesFor (false, channelId);
    // Counting down keeps the indexes still to be visited valid: going up, removing child 1 would
    // move child 2 into its place and skip it.
    for (auto pattern : tree.getChildWithName (ids::PATTERNS))
        for (int i = pattern.getNumChildren(); --i >= 0;)
        {
            auto part = pattern.getChild (i);
            if (part.hasType (ids::PART) && part[ids::channel].toString() == channelId)
                pattern.removeChild (i, undo());
        }
    // The asset and the mixer strip stay: other rows or tracks may still use them.
    removeFromParent (channel);
    return true;
}
} // namespace mirelo
