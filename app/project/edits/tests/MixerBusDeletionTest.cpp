/*
 * Tests deleting a mixer bus that other parts of the project still refer to. The fixture points a
 * channel, a track strip, another bus, a send and three lanes at the bus, next to a send and a
 * lane that do not concern it. Deletion has to redirect the outputs to the master, drop the sends
 * and lanes of the bus, and be reversed by one undo. The refusals show which strips cannot be
 * deleted and that a master must exist.
 */
#include "app/project/edits/tests/EditTestSupport.h"

namespace mirelo
{
namespace
{
using testing::child;
using testing::DocumentSnapshot;

/** A bus that a channel, a track, two strips' outputs and a send play into, with lanes on it. */
struct BusInUse : ::testing::Test
{
    ProjectDocument doc { "Untitled" };
    juce::ValueTree bus = doc.addMixerBus();
    juce::String busId = bus[ids::id].toString();
    juce::ValueTree keptBus = doc.addMixerBus();
    juce::ValueTree track = doc.appendArrangeTrack ("Drums", busId);
    juce::ValueTree trackStrip = findMixTrack (doc.getTree(), track[ids::mixer].toString());

    BusInUse()
    {
        doc.addChannel ("ch-1", "Inst 1", {}, 60, busId);
        juce::String error;
        keptBus.setProperty (ids::sendTo, busId, nullptr);
        doc.addSend (trackStrip, busId, -6.0, error);
        doc.addSend (trackStrip, keptBus[ids::id].toString(), -3.0, error);
        // Three lanes belong to the bus, one of them on an insert parameter, and the fourth
        // belongs to the master and must survive the deletion.
        for (auto path : { "mixer/" + busId + "/gain", "mixer/" + busId + "/pan",
                           "mixer/" + busId + "/insert/0/param/2", juce::String ("mixer/mix-master/gain") })
            doc.addAutomationLane (path, {}, 0.0, {});
        doc.getUndoManager().clearUndoHistory();
    }
};

TEST_F (BusInUse, DeletingMovesEverythingToMasterAndOneUndoRestoresIt)
{
    ASSERT_EQ (child (doc, ids::AUTOMATION).getNumChildren(), 4);
    ASSERT_EQ (trackStrip.getNumChildren(), 2);
    const DocumentSnapshot before (doc);
    ASSERT_TRUE (doc.deleteMixerBus (bus));

    EXPECT_FALSE (findMixTrack (doc.getTree(), busId).isValid());
    EXPECT_EQ (child (doc, ids::CHANNELS).getChild (0)[ids::mixer].toString(), "mix-master");
    EXPECT_EQ (trackStrip[ids::sendTo].toString(), "mix-master");
    EXPECT_EQ (keptBus[ids::sendTo].toString(), "mix-master");
    ASSERT_EQ (trackStrip.getNumChildren(), 1);
    // The send into the deleted bus is removed, not redirected to the master as outputs are; the
    // send to the kept bus stays.
    EXPECT_EQ (trackStrip.getChild (0)[ids::target].toString(), keptBus[ids::id].toString());

    auto automation = child (doc, ids::AUTOMATION);
    ASSERT_EQ (automation.getNumChildren(), 1);
    EXPECT_EQ (automation.getChild (0)[ids::target].toString(), "mixer/mix-master/gain");

    EXPECT_EQ (testing::undoSteps (doc), juce::StringArray ("Delete mixer bus"));
    doc.getUndoManager().undo();
    EXPECT_TRUE (before.sameTree());
}

TEST_F (BusInUse, AnArrangementTrackNamingTheBusMovesToMaster)
{
    // The track normally names its own strip here, so it is pointed straight at the bus to cover
    // references held by the arrangement.
    track.setProperty (ids::mixer, busId, nullptr);
    ASSERT_TRUE (doc.deleteMixerBus (bus));
    EXPECT_EQ (track[ids::mixer].toString(), "mix-master");
}

TEST_F (BusInUse, OnlyBusesOfThisMixerCanBeDeleted)
{
    ProjectDocument other ("Other");
    auto master = findMixTrack (doc.getTree(), "mix-master");
    // The first two are in this mixer but are not buses; the last two are a loose node and a bus
    // of another document.
    const juce::ValueTree refused[] = { master, trackStrip, juce::ValueTree (ids::MIXTRACK),
                                        other.addMixerBus() };
    for (const auto& strip : refused)
    {
        const DocumentSnapshot before (doc);
        EXPECT_FALSE (doc.deleteMixerBus (strip));
        EXPECT_TRUE (before.untouched());
    }

    // Without a master there is nowhere to move the routing to.
    master.setProperty (ids::role, "bus", nullptr);
    const DocumentSnapshot before (doc);
    EXPECT_FALSE (doc.deleteMixerBus (bus));
    EXPECT_TRUE (before.untouched());
}
} // namespace
} // namespace mirelo
