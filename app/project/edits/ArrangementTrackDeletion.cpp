/*
 * Removes an arrangement track together with its mixer strip in one undo step, or keeps the strip
 * as a bus while something still plays into it.
 */
#include "app/project/document/ArrangementNodes.h"
#include "app/project/document/MixerNodes.h"
#include "app/project/document/ProjectDocument.h"

namespace mirelo
{
bool ProjectDocument::deleteArrangeTrack (juce::ValueTree track)
{
    if (!isPlacedTrack (tree, track))
        return false;

    auto strip = findMixTrack (tree, track[ids::mixer].toString());

    undoManager->beginNewTransaction ("Delete Arrange track");
    removeFromParent (track);

    // Only a strip with the role "track" goes with its track; one with another role is left as it
    // is.
    if (stripHasRole (strip, "track"))
    {
        const auto stripId = strip[ids::id].toString();
        if (isMixTrackReferenced (tree, stripId))
        {
            // A channel or another strip still plays into it: keep it as a bus.
            strip.setProperty (ids::role, "bus", undo());
        }
        else
        {
            removeAutomationLanesFor (true, stripId);
            removeFromParent (strip);
        }
    }
    return true;
}
} // namespace mirelo
