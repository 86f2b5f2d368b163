/*
 * Finds channel ids that nothing in the project refers to, and tests whether a node belongs to the
 * project. The UUID form of newChannelId only supplies the candidates; the other form holds the
 * retry loop.
 */
#include "app/project/edits/ChannelEditTypes.h"

#include "app/project/document/ProjectIds.h"

namespace mirelo
{
namespace
{
bool channelIdInUse (const juce::ValueTree& project, const juce::String& id)
{
    for (auto channel : project.getChildWithName (ids::CHANNELS))
        if (channel[ids::id].toString() == id)
            return true;

    // An orphaned part or lane would silently attach itself to a new channel that reused its id.
    for (auto pattern : project.getChildWithName (ids::PATTERNS))
        for (auto part : pattern)
            if (part.hasType (ids::PART) && part[ids::channel].toString() == id)
                return true;

    // The closing slash keeps "ch-1" from matching a lane of "ch-12".
    const auto lanePrefix = "channel/" + id + "/";
    for (auto lane : project.getChildWithName (ids::AUTOMATION))
        if (lane[ids::target].toString().startsWith (lanePrefix))
            return true;
    return false;
}
} // namespace

juce::String newChannelId (const juce::ValueTree& project)
{
    return newChannelId (project,
                         [] { return "ch-" + juce::Uuid().toString().toLowerCase().substring (0, 8); });
}

juce::String newChannelId (const juce::ValueTree& project, const std::function<juce::String()>& drawCandidate)
{
    // Ends only on a free id, so drawCandidate must sooner or later return one that is not in use.
    for (;;)
        if (auto id = drawCandidate(); !channelIdInUse (project, id))
            return id;
}

bool isNodeInProject (const juce::ValueTree& project, const juce::ValueTree& node,
                      const juce::Identifier& type)
{
    // Comparing ValueTrees tests for the same underlying node, so a node inside an equal copy of
    // the project is refused.
    return node.isValid() && node.hasType (type) && node.getRoot() == project;
}
} // namespace mirelo
