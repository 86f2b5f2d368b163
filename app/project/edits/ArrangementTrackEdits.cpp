/*
 * Adds arrangement tracks, each tied to a new mixer strip by the strip's id, and switches a
 * track's mute. The two methods that add a track begin no transaction themselves, so the caller
 * groups the step; setTrackMute begins its own.
 */
#include "app/project/document/ArrangementNodes.h"
#include "app/project/document/MixerNodes.h"
#include "app/project/document/ProjectDocument.h"

namespace mirelo
{
juce::ValueTree ProjectDocument::insertArrangeTrack (const juce::String& name,
                                                     const juce::String& outputStripId, int index)
{
    // makeMixerStrip falls back to the master for an output that is not the master or a bus.
    auto strip = makeMixerStrip (newMixerStripId (tree), name, "track", outputStripId);

    juce::ValueTree track (ids::ARRTRACK);
    // Set without undo because the track is not in the project yet; undoing the insertion takes it
    // out whole.
    track.setProperty (ids::name, name, nullptr);
    track.setProperty (ids::mixer, strip[ids::id], nullptr);

    auto arrangement = getOrCreateChild (tree, ids::ARRANGEMENT);
    // With three tracks, index 7 becomes 3 and -1 becomes 0; addChild alone would take -1 as the
    // end.
    arrangement.addChild (track, juce::jlimit (0, arrangement.getNumChildren(), index), undo());
    return track;
}

juce::ValueTree ProjectDocument::appendArrangeTrack (const juce::String& name,
                                                     const juce::String& outputStripId)
{
    return insertArrangeTrack (name, outputStripId,
                               getOrCreateChild (tree, ids::ARRANGEMENT).getNumChildren());
}

bool ProjectDocument::setTrackMute (juce::ValueTree track, bool mute)
{
    // A missing mute property counts as false, so unmuting such a track returns false and records
    // nothing.
    if (!track.isValid() || !track.hasType (ids::ARRTRACK) || track.getRoot() != tree ||
        static_cast<bool> (track.getProperty (ids::mute, false)) == mute)
        return false;

    undoManager->beginNewTransaction (mute ? "Mute track" : "Unmute track");
    track.setProperty (ids::mute, mute, undo());
    return true;
}
} // namespace mirelo
