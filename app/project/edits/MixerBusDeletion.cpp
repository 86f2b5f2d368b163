/*
 * Deletes a bus strip and, in the same undo step, clears up what refers to it. Channels,
 * arrangement tracks and strip outputs move to the master, while sends into the bus and its
 * automation lanes are removed.
 */
#include "app/project/document/MixerNodes.h"
#include "app/project/document/ProjectDocument.h"

#include <utility>

namespace mirelo
{
bool ProjectDocument::deleteMixerBus (juce::ValueTree bus)
{
    const auto busId = bus[ids::id].toString();
    const auto masterId = findMasterStripId (tree);
    // A missing property reads as an empty string, so an empty bus id would match every player or
    // strip that has no output set.
    if (!isStripOfMixer (tree, bus) || !stripHasRole (bus, "bus") || busId.isEmpty() || masterId.isEmpty())
        return false;

    undoManager->beginNewTransaction ("Delete mixer bus");
    removeAutomationLanesFor (true, busId);

    const std::pair<const juce::Identifier*, const juce::Identifier*> players[] = {
        { &ids::CHANNELS, &ids::CHANNEL }, { &ids::ARRANGEMENT, &ids::ARRTRACK }
    };
    for (const auto& [container, type] : players)
        for (auto node : tree.getChildWithName (*container))
            if (node.hasType (*type) && node[ids::mixer].toString() == busId)
                node.setProperty (ids::mixer, masterId, undo());

    for (auto strip : tree.getChildWithName (ids::MIXER))
    {
        if (strip == bus || !strip.hasType (ids::MIXTRACK))
            continue;
        if (strip[ids::sendTo].toString() == busId)
            strip.setProperty (ids::sendTo, masterId, undo());
        // Counting down keeps the remaining indices right, since each removal shifts the later
        // children.
        for (int i = strip.getNumChildren(); --i >= 0;)
            if (auto send = strip.getChild (i);
                send.hasType (ids::SEND) && send[ids::target].toString() == busId)
                strip.removeChild (i, undo());
    }

    removeFromParent (bus);
    return true;
}
} // namespace mirelo
