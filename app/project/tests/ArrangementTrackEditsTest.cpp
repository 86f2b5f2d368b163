/*
 * Checks track edits in the arrangement together with the mixer strips that belong to them. Adding
 * a track must also create a strip, linked through the track's mixer property, and route it to a
 * permitted output. Tests read the result back from the document's tree and then use its undo
 * manager to see how the edits were grouped. Adding tracks joins a transaction the caller has
 * begun, while muting makes a step of its own.
 */
#include "app/project/ProjectDocument.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
juce::ValueTree arrangement (ProjectDocument& doc)
{
    return doc.getTree().getChildWithName (ids::ARRANGEMENT);
}
juce::ValueTree mixer (ProjectDocument& doc)
{
    return doc.getTree().getChildWithName (ids::MIXER);
}

TEST (ArrangementTrackEdits, InsertedTrackGetsItsOwnStripAtAClampedIndex)
{
    ProjectDocument doc ("Untitled");
    doc.getUndoManager().beginNewTransaction ("Add tracks");
    auto first = doc.appendArrangeTrack ("One", {});
    auto last = doc.appendArrangeTrack ("Two", {});
    // Out-of-range positions are clamped: -5 becomes 0, and 99 becomes the end, index 3 with three
    // tracks present. The order is then Front, One, Two, Back.
    auto front = doc.insertArrangeTrack ("Front", {}, -5);
    auto back = doc.insertArrangeTrack ("Back", {}, 99);

    ASSERT_EQ (arrangement (doc).getNumChildren(), 4);
    EXPECT_EQ (arrangement (doc).getChild (0), front);
    EXPECT_EQ (arrangement (doc).getChild (1), first);
    EXPECT_EQ (arrangement (doc).getChild (2), last);
    EXPECT_EQ (arrangement (doc).getChild (3), back);

    juce::StringArray stripIds;
    for (auto track : arrangement (doc))
    {
        auto strip = findMixTrack (doc.getTree(), track[ids::mixer].toString());
        ASSERT_TRUE (strip.isValid());
        EXPECT_EQ (strip[ids::role].toString(), "track");
        EXPECT_EQ (strip[ids::name].toString(), track[ids::name].toString());
        EXPECT_EQ (strip[ids::sendTo].toString(), "mix-master");
        EXPECT_TRUE (strip[ids::id].toString().matchesWildcard ("mix-track-????????", false));
        // Duplicates are dropped, so the count of 4 below holds only if no two tracks share a
        // strip.
        stripIds.addIfNotAlreadyThere (strip[ids::id].toString());
    }
    EXPECT_EQ (stripIds.size(), 4);

    // The building blocks joined the caller's one transaction.
    doc.getUndoManager().undo();
    EXPECT_EQ (arrangement (doc).getNumChildren(), 0);
    EXPECT_EQ (mixer (doc).getNumChildren(), 1);
}

TEST (ArrangementTrackEdits, TrackOutputFallsBackToMasterUnlessMasterOrBus)
{
    ProjectDocument doc ("Untitled");
    auto bus = doc.addMixerBus();
    const auto busId = bus[ids::id].toString();
    auto other = doc.appendArrangeTrack ("Other", {});
    // The id of a strip that exists but belongs to a track. It must fall back to the master just
    // as the unknown id does, so being found is not enough for an output.
    const auto trackStripId = other[ids::mixer].toString();

    struct Case
    {
        juce::String requested, expected;
    };
    for (const auto& c : { Case { busId, busId }, Case { "mix-master", "mix-master" },
                           Case { trackStripId, "mix-master" }, Case { "nothing", "mix-master" } })
    {
        auto track = doc.appendArrangeTrack ("T", c.requested);
        auto strip = findMixTrack (doc.getTree(), track[ids::mixer].toString());
        EXPECT_EQ (strip[ids::sendTo].toString(), c.expected) << c.requested;
    }
}

TEST (ArrangementTrackEdits, MuteIsOneStepAndRefusesTheCurrentState)
{
    ProjectDocument doc ("Untitled");
    auto track = doc.appendArrangeTrack ("T", {});
    // Adding the track left undo history behind. Once it is cleared, canUndo() tells whether the
    // refused mute recorded anything.
    doc.getUndoManager().clearUndoHistory();

    EXPECT_FALSE (doc.setTrackMute (track, false)); // absent reads as not muted
    EXPECT_FALSE (doc.getUndoManager().canUndo());
    EXPECT_TRUE (doc.setTrackMute (track, true));
    EXPECT_EQ (doc.getUndoManager().getUndoDescription(), "Mute track");
    EXPECT_FALSE (doc.setTrackMute (track, true));
    EXPECT_TRUE (doc.setTrackMute (track, false));
    EXPECT_EQ (doc.getUndoManager().getUndoDescription(), "Unmute track");

    // The right type but not part of this document, so it is refused although its state would
    // change.
    juce::ValueTree foreign (ids::ARRTRACK);
    EXPECT_FALSE (doc.setTrackMute (foreign, true));
}
} // namespace
} // namespace mirelo
