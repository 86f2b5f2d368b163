/*
 * Tests the mixer edits of ProjectDocument: adding buses, building strips, adding sends, choosing
 * outputs and muting. Sends and outputs form one routing graph, in which addSend and routeStrip
 * refuse to close a cycle; they report a refusal through a false result and an error sentence. The
 * refusal tables first set up the routing they need, then clear the undo history and pass each
 * case to expectRefusedUnchanged, which needs that history to be empty.
 */
#include "app/project/document/ProjectDocument.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mirelo
{
namespace
{
/** A project with a track strip and two buses, its history cleared. */
struct MixerFixture : ::testing::Test
{
    ProjectDocument doc { "Untitled" };
    // appendArrangeTrack returns the arrangement track, so its mixer strip is looked up through
    // the id in the track's mixer property.
    juce::ValueTree track =
        findMixTrack (doc.getTree(), doc.appendArrangeTrack ("Drums", {})[ids::mixer].toString());
    juce::ValueTree busA = doc.addMixerBus();
    juce::ValueTree busB = doc.addMixerBus();
    juce::ValueTree master = findMixTrack (doc.getTree(), "mix-master");

    MixerFixture() { doc.getUndoManager().clearUndoHistory(); }

    juce::String idOf (const juce::ValueTree& strip) const { return strip[ids::id].toString(); }

    /** Runs a refused edit and checks it left the tree and the history alone. */
    template <typename Edit>
    void expectRefusedUnchanged (Edit&& edit)
    {
        // The tree is kept as text because a second ValueTree handle would share the same data and
        // change along with it.
        const auto before = doc.getTree().toXmlString();
        EXPECT_FALSE (edit());
        EXPECT_EQ (doc.getTree().toXmlString(), before);
        // This can only hold if the history was empty before the edit, so callers clear it after
        // their set-up.
        EXPECT_FALSE (doc.getUndoManager().canUndo());
    }
};

TEST_F (MixerFixture, BusTakesTheSmallestFreeNumberAmongBuses)
{
    EXPECT_EQ (busA[ids::name].toString(), "Bus 1");
    EXPECT_EQ (busB[ids::name].toString(), "Bus 2");
    EXPECT_EQ (busA[ids::sendTo].toString(), "mix-master");
    EXPECT_EQ (busA[ids::role].toString(), "bus");

    busB.setProperty (ids::name, "Bus 3", nullptr);
    track.setProperty (ids::name, "Bus 2", nullptr); // a track strip's name does not count
    // The buses are now called "Bus 1" and "Bus 3", so the new one fills the gap at 2 and does not
    // become "Bus 4".
    auto next = doc.addMixerBus();
    EXPECT_EQ (next[ids::name].toString(), "Bus 2");
    EXPECT_EQ (doc.getUndoManager().getUndoDescription(), "Add mixer bus");
    // The fixture already has four strips, the master, the track strip and two buses, so index 4
    // is the end of the mixer.
    EXPECT_EQ (doc.getTree().getChildWithName (ids::MIXER).indexOf (next), 4);

    doc.getUndoManager().undo();
    // The handle outlives the undo; losing its parent is what shows that the bus left the mixer.
    EXPECT_FALSE (next.getParent().isValid());
}

TEST_F (MixerFixture, NewStripIdsAreDistinctLowerCaseHex)
{
    juce::StringArray seen;
    for (int i = 0; i < 200; ++i)
    {
        const auto id = newMixerStripId (doc.getTree());
        ASSERT_TRUE (id.startsWith ("mix-track-"));
        const auto digits = id.fromFirstOccurrenceOf ("mix-track-", false, false);
        EXPECT_EQ (digits.length(), 8);
        EXPECT_TRUE (digits.containsOnly ("0123456789abcdef")) << id;
        // Building a strip puts the id into the mixer, where the next call of newMixerStripId can
        // see that it is taken.
        doc.makeMixerStrip (id, "S", "bus", {});
        EXPECT_FALSE (seen.contains (id));
        seen.add (id);
    }
}

TEST_F (MixerFixture, StripBuilderRoutesOnlyToMasterOrBus)
{
    auto viaBus = doc.makeMixerStrip ("s1", "S1", "track", idOf (busA));
    auto viaTrack = doc.makeMixerStrip ("s2", "S2", "track", idOf (track));
    auto secondMaster = doc.makeMixerStrip ("s3", "S3", "master", idOf (busA));
    EXPECT_EQ (viaBus[ids::sendTo].toString(), idOf (busA));
    // A track strip cannot receive another strip's output, so the request falls back to the
    // master. A strip with the master role gets no output at all, even when a bus is asked for.
    EXPECT_EQ (viaTrack[ids::sendTo].toString(), "mix-master");
    EXPECT_FALSE (secondMaster.hasProperty (ids::sendTo));

    ProjectDocument bare { juce::ValueTree (ids::PROJECT) };
    // With the mixer emptied there is no master to fall back to, so the output stays unset.
    bare.getTree().getChildWithName (ids::MIXER).removeAllChildren (nullptr);
    EXPECT_FALSE (bare.makeMixerStrip ("x", "X", "bus", "nothing").hasProperty (ids::sendTo));
}

TEST_F (MixerFixture, SendLevelIsClampedIntoItsRange)
{
    struct Case
    {
        double requested, stored;
    };
    // A finite level outside the range is accepted and stored at the nearer limit, -60 or 6. Only
    // levels that are not finite are refused, as the next test shows.
    for (const auto& c : { Case { 10.0, 6.0 }, Case { -100.0, -60.0 }, Case { -3.5, -3.5 } })
    {
        // Each case gets its own strip, since a second send from one strip to the same bus would
        // be refused as a duplicate.
        auto strip = doc.makeMixerStrip (newMixerStripId (doc.getTree()), "S", "track", {});
        // The text starts out non-empty to show that a successful call clears it.
        juce::String error = "stale";
        ASSERT_TRUE (doc.addSend (strip, idOf (busA), c.requested, error));
        EXPECT_TRUE (error.isEmpty());
        EXPECT_EQ (doc.getUndoManager().getUndoDescription(), "Add mixer send");
        auto send = strip.getChildWithName (ids::SEND);
        EXPECT_EQ (send[ids::target].toString(), idOf (busA));
        EXPECT_EQ (static_cast<double> (send[ids::gainDb]), c.stored);
    }
}

TEST_F (MixerFixture, SendRefusalsGiveTheirSentenceAndChangeNothing)
{
    juce::String error;
    ASSERT_TRUE (doc.addSend (track, idOf (busA), 0.0, error));
    // From here busB plays into busA through its output, and further down bus-d plays into bus-c
    // through a send. The two "back along" cases ask for the opposite direction, which would close
    // a loop through either kind of connection.
    busB.setProperty (ids::sendTo, idOf (busA), nullptr);
    juce::ValueTree busC = doc.makeMixerStrip ("bus-c", "Bus C", "bus", {});
    juce::ValueTree busD = doc.makeMixerStrip ("bus-d", "Bus D", "bus", {});
    busD.appendChild (juce::ValueTree (ids::SEND, { { ids::target, "bus-c" } }), nullptr);
    doc.getUndoManager().clearUndoHistory();

    struct Case
    {
        const char* label;
        juce::ValueTree strip;
        juce::String targetId;
        double level;
        const char* sentence;
    };
    // The cases with an invalid level use busB and bus-c, a pair with no loop or existing send
    // between them, so that the level is what gets refused. A bus sending to itself counts as the
    // shortest cycle and not as a wrong destination.
    const Case cases[] = {
        { "from master", master, idOf (busA), 0.0, "Only non-master mixer strips can add sends." },
        { "foreign strip", juce::ValueTree (ids::MIXTRACK), idOf (busA), 0.0,
          "Only non-master mixer strips can add sends." },
        { "NaN level", busB, "bus-c", std::nan (""), "The send level is invalid." },
        { "infinite level", busB, "bus-c", INFINITY, "The send level is invalid." },
        { "to a track strip", busA, idOf (track), 0.0, "Choose a user bus as the send destination." },
        { "to master", busA, "mix-master", 0.0, "Choose a user bus as the send destination." },
        { "to nothing", busA, "ghost", 0.0, "Choose a user bus as the send destination." },
        { "twice", track, idOf (busA), -6.0, "That send already exists." },
        { "to itself", busA, idOf (busA), 0.0, "That send would create a mixer routing cycle." },
        { "back along an output", busA, idOf (busB), 0.0, "That send would create a mixer routing cycle." },
        { "back along a send", busC, "bus-d", 0.0, "That send would create a mixer routing cycle." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        expectRefusedUnchanged (
            [&]
            {
                // Cleared before each call, so a sentence left by the case before cannot satisfy
                // the comparison below.
                error.clear();
                return doc.addSend (c.strip, c.targetId, c.level, error);
            });
        EXPECT_EQ (error, c.sentence);
    }
}

TEST_F (MixerFixture, RouteRefusalsGiveTheirSentenceAndChangeNothing)
{
    busB.setProperty (ids::sendTo, idOf (busA), nullptr);
    auto stray = doc.makeMixerStrip ("stray", "Stray", "bus", {});
    // The output names a strip that does not exist, so a chain through this bus ends before it
    // reaches the master.
    stray.setProperty (ids::sendTo, "ghost", nullptr);
    doc.getUndoManager().clearUndoHistory();

    struct Case
    {
        const char* label;
        juce::ValueTree strip;
        juce::String outputId;
        const char* sentence;
    };
    // Unlike a send, an output may go to the master, and a bus is accepted only if its own chain
    // arrives there. With busB playing into busA, sending busA's output to busB would run in a
    // circle.
    const Case cases[] = {
        { "master", master, idOf (busA), "Only non-master mixer strips can change output." },
        { "foreign strip", juce::ValueTree (ids::MIXTRACK), "mix-master",
          "Only non-master mixer strips can change output." },
        { "to a track strip", busA, idOf (track), "Choose Master or a user bus as the strip output." },
        { "to nothing", busA, "ghost", "Choose Master or a user bus as the strip output." },
        { "to itself", busA, idOf (busA), "That output would create a mixer routing cycle." },
        { "into its own chain", busA, idOf (busB), "That output would create a mixer routing cycle." },
        { "to a dead end", track, "stray", "The selected output does not reach Master." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::String error;
        expectRefusedUnchanged ([&] { return doc.routeStrip (c.strip, c.outputId, error); });
        EXPECT_EQ (error, c.sentence);
    }
}

TEST_F (MixerFixture, RoutingToTheCurrentOutputAddsNoStep)
{
    juce::String error = "stale";
    // Choosing the output a strip already has counts as success but records nothing, whereas
    // setStripMute returns false for an unchanged state.
    EXPECT_TRUE (doc.routeStrip (track, "mix-master", error));
    EXPECT_TRUE (error.isEmpty());
    EXPECT_FALSE (doc.getUndoManager().canUndo());

    EXPECT_TRUE (doc.routeStrip (track, idOf (busB), error));
    EXPECT_EQ (track[ids::sendTo].toString(), idOf (busB));
    EXPECT_EQ (doc.getUndoManager().getUndoDescription(), "Route mixer strip");
    doc.getUndoManager().undo();
    EXPECT_EQ (track[ids::sendTo].toString(), "mix-master");
}

TEST_F (MixerFixture, MuteWorksOnEveryStripAndRefusesTheCurrentState)
{
    EXPECT_TRUE (doc.setStripMute (master, true));
    EXPECT_EQ (doc.getUndoManager().getUndoDescription(), "Mute strip");
    EXPECT_FALSE (doc.setStripMute (master, true));
    EXPECT_TRUE (doc.setStripMute (master, false));
    EXPECT_EQ (doc.getUndoManager().getUndoDescription(), "Unmute strip");

    // The mute steps above are still in the history and would fail the canUndo check in
    // expectRefusedUnchanged.
    doc.getUndoManager().clearUndoHistory();
    // A new strip is not muted, so unmuting it asks for the state it already has.
    expectRefusedUnchanged ([&] { return doc.setStripMute (track, false); });
    expectRefusedUnchanged ([&] { return doc.setStripMute (juce::ValueTree (ids::MIXTRACK), true); });
}
} // namespace
} // namespace mirelo
