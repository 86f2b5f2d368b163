/*
 * Checks adding, muting and deleting arrangement tracks along with the mixer strips they own. The
 * first group builds a fresh document in each test. The second uses a fixture with one track, its
 * strip and three automation lanes, and compares tree copies taken before and after a deletion.
 */
#include "app/project/document/ProjectDocument.h"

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
    // The test opens the transaction itself, because the calls below add to the current one. That
    // is what lets the single undo at the end remove all four tracks.
    doc.getUndoManager().beginNewTransaction ("Add tracks");
    auto first = doc.appendArrangeTrack ("One", {});
    auto last = doc.appendArrangeTrack ("Two", {});
    // Out-of-range positions are clamped: -5 puts the track first and 99 puts it last.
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
        stripIds.addIfNotAlreadyThere (strip[ids::id].toString());
    }
    // Repeated ids were skipped while collecting, so four entries prove that no two tracks share a
    // strip.
    EXPECT_EQ (stripIds.size(), 4);

    // The building blocks joined the caller's one transaction.
    doc.getUndoManager().undo();
    EXPECT_EQ (arrangement (doc).getNumChildren(), 0);
    // The one strip left is the master that a new document starts with.
    EXPECT_EQ (mixer (doc).getNumChildren(), 1);
}

TEST (ArrangementTrackEdits, TrackOutputFallsBackToMasterUnlessMasterOrBus)
{
    ProjectDocument doc ("Untitled");
    auto bus = doc.addMixerBus();
    const auto busId = bus[ids::id].toString();
    auto other = doc.appendArrangeTrack ("Other", {});
    const auto trackStripId = other[ids::mixer].toString();

    struct Case
    {
        juce::String requested, expected;
    };
    // A bus and the master are accepted as outputs. Another track's strip and an unknown id both
    // end up at the master.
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
    // Setup steps are dropped from the history, so canUndo shows whether the refused call below
    // opened a transaction.
    doc.getUndoManager().clearUndoHistory();

    EXPECT_FALSE (doc.setTrackMute (track, false)); // absent reads as not muted
    EXPECT_FALSE (doc.getUndoManager().canUndo());
    EXPECT_TRUE (doc.setTrackMute (track, true));
    EXPECT_EQ (doc.getUndoManager().getUndoDescription(), "Mute track");
    EXPECT_FALSE (doc.setTrackMute (track, true));
    EXPECT_TRUE (doc.setTrackMute (track, false));
    EXPECT_EQ (doc.getUndoManager().getUndoDescription(), "Unmute track");

    // This track was never placed in the document, so the edit must refuse it.
    juce::ValueTree foreign (ids::ARRTRACK);
    EXPECT_FALSE (doc.setTrackMute (foreign, true));
}
} // namespace
} // namespace mirelo

namespace mirelo
{
namespace
{
// The members depend on one another and are initialised in the order they are declared: the
// document, then its track, then the id of that track's strip.
struct TrackDeletion : ::testing::Test
{
    ProjectDocument doc { "Untitled" };
    juce::ValueTree track = doc.appendArrangeTrack ("Drums", {});
    juce::String stripId = track[ids::mixer].toString();

    TrackDeletion()
    {
        // The item gives the deletion some content that undo must restore, and it later serves as
        // a node that is not a track.
        track.appendChild (juce::ValueTree (ids::ITEM), nullptr);
        // Two lanes address the strip under "mixer/". The third has the same id under "channel/",
        // so it must survive when the strip's lanes are removed.
        for (auto path : { "mixer/" + stripId + "/gain", "mixer/" + stripId + "/insert/0/param/1",
                           juce::String ("channel/" + stripId + "/param/0") })
            doc.addAutomationLane (path, {}, 0.0, {});
        doc.getUndoManager().clearUndoHistory();
    }

    juce::StringArray laneTargets() const
    {
        juce::StringArray targets;
        for (auto lane : doc.getTree().getChildWithName (ids::AUTOMATION))
            targets.add (lane[ids::target].toString());
        return targets;
    }
};

TEST_F (TrackDeletion, TheOnlyTrackOfAStripTakesTheStripAndItsMixerLanes)
{
    // A deep copy is needed here, since a plain ValueTree copy would refer to the same nodes and
    // change with them.
    const auto before = doc.getTree().createCopy();
    ASSERT_TRUE (doc.deleteArrangeTrack (track));
    EXPECT_EQ (arrangement (doc).getNumChildren(), 0);
    EXPECT_FALSE (findMixTrack (doc.getTree(), stripId).isValid());
    EXPECT_EQ (laneTargets(), juce::StringArray ("channel/" + stripId + "/param/0"));
    EXPECT_EQ (doc.getUndoManager().getUndoDescription(), "Delete Arrange track");

    doc.getUndoManager().undo();
    EXPECT_TRUE (doc.getTree().isEquivalentTo (before));
}

TEST_F (TrackDeletion, AStripSomethingStillPlaysIntoStaysAsABusWithItsLanes)
{
    // This channel plays into the track's strip, so deleting the track must not leave the channel
    // without an output.
    doc.addChannel ("ch-1", "Inst 1", {}, 60, stripId);
    ASSERT_TRUE (doc.deleteArrangeTrack (track));
    auto strip = findMixTrack (doc.getTree(), stripId);
    // The strip changes role from "track" to "bus" because it no longer belongs to a track, and
    // its three lanes remain.
    EXPECT_EQ (strip[ids::role].toString(), "bus");
    EXPECT_EQ (laneTargets().size(), 3);
}

TEST_F (TrackDeletion, StripsOfOtherRolesAreLeftAlone)
{
    auto bus = doc.addMixerBus();
    for (const auto& target : { bus[ids::id].toString(), juce::String ("mix-master") })
    {
        auto other = doc.appendArrangeTrack ("Other", {});
        // Points the track at a shared strip. The strip made for it stays in the mixer, so the
        // copy is taken after this line and must still match once the track is gone.
        other.setProperty (ids::mixer, target, nullptr);
        const auto mixerBefore = mixer (doc).createCopy();
        ASSERT_TRUE (doc.deleteArrangeTrack (other));
        EXPECT_TRUE (mixer (doc).isEquivalentTo (mixerBefore)) << target;
    }
}

TEST_F (TrackDeletion, OnlyPlacedTracksAreDeleted)
{
    ProjectDocument other ("Other");
    juce::ValueTree loose (ids::ARRTRACK);
    // The candidates are a track without a parent, a track of another document and an item inside
    // a real track. Each must be refused with the tree and the undo history unchanged.
    for (auto candidate : { loose, other.appendArrangeTrack ("X", {}), track.getChild (0) })
    {
        const auto before = doc.getTree().createCopy();
        EXPECT_FALSE (doc.deleteArrangeTrack (candidate));
        EXPECT_TRUE (doc.getTree().isEquivalentTo (before));
        EXPECT_FALSE (doc.getUndoManager().canUndo());
    }
}
} // namespace
} // namespace mirelo
