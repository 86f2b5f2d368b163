/*
 * Tests adding, moving and removing the inserts of a mixer strip, and the ids that identify them.
 * The fixture gives two strips the same inserts and lanes, so an edit can be checked to renumber
 * the lanes of its own strip and leave the other's alone. An insert is known in two ways: by its
 * index among the strip's inserts, which lane targets use and edits change, and by its id, which
 * stays with it. The last tests work without the fixture and cover giving ids to raw INSERT nodes
 * and keeping ids through JSON.
 */
#include "app/project/document/MixerInserts.h"
#include "app/project/edits/tests/EditTestSupport.h"
#include "app/project/json/ProjectJson.h"

#include <set>

namespace mirelo
{
namespace
{
using testing::child;
using testing::DocumentSnapshot;

/** Two strips with three inserts each and lanes on every insert of both. */
struct StripWithInserts : ::testing::Test
{
    ProjectDocument doc { "Untitled" };
    juce::ValueTree strip = doc.addMixerBus();
    juce::ValueTree otherStrip = doc.addMixerBus();
    juce::String stripId = strip[ids::id].toString();
    juce::String otherId = otherStrip[ids::id].toString();

    StripWithInserts()
    {
        juce::String error;
        for (auto* s : { &strip, &otherStrip })
            for (auto uid : { "builtin:gain", "builtin:lopass", "vst3-x" })
                doc.addInsert (*s, uid, {});
        // A send between the inserts: insert indices count INSERT children only.
        strip.addChild (juce::ValueTree (ids::SEND, { { ids::target, otherId } }), 1, nullptr);
        // The lanes of the two strips alternate in the AUTOMATION list, so an edit that renumbered
        // by lane position instead of by target path would be caught.
        for (int insert = 0; insert < 3; ++insert)
            for (const auto& id : { stripId, otherId })
                doc.addAutomationLane (insertParamTargetPath (id, insert, 7), {}, 0.5, {});
        doc.getUndoManager().clearUndoHistory();
    }

    // Counts down on INSERT children only, because the && skips the decrement for a send. With the
    // children gain, SEND, lopass and vst3-x, index 1 drops to 0 at gain, passes the send
    // untouched and matches lopass. An index past the last insert gives an invalid tree.
    juce::ValueTree insertAt (int index) const
    {
        for (auto c : strip)
            if (c.hasType (ids::INSERT) && index-- == 0)
                return c;
        return {};
    }

    /** The insert indices of this strip's lanes, in lane order. */
    std::vector<int> laneIndicesOf (const juce::String& id) const
    {
        std::vector<int> result;
        // Whole paths are compared for indices 0 to 2, so a lane that was removed, or that names a
        // higher index, is simply absent from the result.
        for (auto lane : doc.getTree().getChildWithName (ids::AUTOMATION))
            for (int i = 0; i < 3; ++i)
                if (lane[ids::target].toString() == insertParamTargetPath (id, i, 7))
                    result.push_back (i);
        return result;
    }

    juce::StringArray uidsInOrder() const
    {
        juce::StringArray uids;
        for (auto c : strip)
            if (c.hasType (ids::INSERT))
                uids.add (c[ids::uid].toString());
        return uids;
    }
};

TEST (InsertTargetPath, EncodesTheStripId)
{
    EXPECT_EQ (insertParamTargetPath ("mix-track-1a2b3c4d", 0, 12),
               "mixer/mix-track-1a2b3c4d/insert/0/param/12");
    // The strip id is percent-encoded so that a slash inside it cannot be taken for a path
    // separator; the path keeps its six parts.
    EXPECT_EQ (insertParamTargetPath ("Bus 1/2", 3, 0), "mixer/Bus%201%2F2/insert/3/param/0");
}

TEST_F (StripWithInserts, NewInsertsCarryUniqueStableIds)
{
    juce::StringArray seen;
    for (auto s : doc.getTree().getChildWithName (ids::MIXER))
        for (auto insert : s)
            if (insert.hasType (ids::INSERT))
            {
                const auto id = insert[ids::id].toString();
                EXPECT_EQ (id.length(), 32);
                EXPECT_TRUE (id.containsOnly ("0123456789abcdef")) << id;
                EXPECT_FALSE (seen.contains (id));
                seen.add (id);
            }
    // Two strips with three inserts each: no id is shared, even between strips.
    EXPECT_EQ (seen.size(), 6);

    auto added = doc.addInsert (strip, "builtin:gain", "Gain (built-in)");
    EXPECT_EQ (added[ids::name].toString(), "Gain (built-in)");
    // A new insert goes behind the last child of the strip, whatever type that child has.
    EXPECT_EQ (strip.indexOf (added), strip.getNumChildren() - 1);
    EXPECT_EQ (testing::undoSteps (doc), juce::StringArray ("add insert"));
    // With no name given, the property is left out instead of being stored empty.
    EXPECT_FALSE (doc.addInsert (strip, "builtin:gain", {}).hasProperty (ids::name));

    // The id moves with its insert: the device pool keys plug-in instances by it.
    const auto firstId = insertAt (0)[ids::id].toString();
    ASSERT_TRUE (doc.moveInsert (insertAt (0), 1));
    EXPECT_EQ (insertAt (1)[ids::id].toString(), firstId);
}

TEST_F (StripWithInserts, AddingIsRefusedOutsideTheMixerAndPastTheCap)
{
    ProjectDocument other ("Other");
    const DocumentSnapshot before (doc);
    // The first strip lives in another document and the second in none; an invalid tree is how
    // addInsert reports the refusal.
    EXPECT_FALSE (doc.addInsert (other.addMixerBus(), "builtin:gain", {}).isValid());
    EXPECT_FALSE (doc.addInsert (juce::ValueTree (ids::MIXTRACK), "builtin:gain", {}).isValid());
    EXPECT_TRUE (before.untouched());

    // Fills the strip up to the cap with raw nodes and no undo manager, then takes a new snapshot,
    // so the refusal below is measured against the full strip.
    while (countInserts (strip) < maxInsertsPerStrip)
        strip.appendChild (juce::ValueTree (ids::INSERT), nullptr);
    const DocumentSnapshot full (doc);
    EXPECT_FALSE (doc.addInsert (strip, "builtin:gain", {}).isValid());
    EXPECT_TRUE (full.untouched());
}

TEST_F (StripWithInserts, MovesBeyondTheEndsOrByOtherStepsAreRefused)
{
    struct Case
    {
        int index, step;
    };
    // Insert 0 has no neighbour before it and insert 2 none after it. The steps 2 and -2 would
    // land on existing inserts (0 + 2 and 2 - 2) and are refused all the same, so a move goes
    // exactly one place.
    for (const auto& c : { Case { 0, -1 }, Case { 2, 1 }, Case { 1, 0 }, Case { 0, 2 }, Case { 2, -2 } })
    {
        const DocumentSnapshot before (doc);
        EXPECT_FALSE (doc.moveInsert (insertAt (c.index), c.step)) << c.index << " by " << c.step;
        EXPECT_TRUE (before.untouched());
    }
    const DocumentSnapshot before (doc);
    // An insert without a parent strip has nothing to move within.
    EXPECT_FALSE (doc.moveInsert (juce::ValueTree (ids::INSERT), 1));
    EXPECT_TRUE (before.untouched());
}

TEST_F (StripWithInserts, MovingSwapsTheLanesOfTheTwoInserts)
{
    auto moved = insertAt (0);
    ASSERT_TRUE (doc.moveInsert (moved, 1));

    EXPECT_EQ (uidsInOrder(), juce::StringArray ("builtin:lopass", "builtin:gain", "vst3-x"));
    EXPECT_EQ (strip.getChild (1).getType(), ids::SEND); // other children keep their places
    // Lanes keep their places in the AUTOMATION list and only their targets are rewritten. The
    // lane of insert 0 now names 1 and the lane of insert 1 names 0, so 0, 1, 2 reads 1, 0, 2.
    EXPECT_EQ (laneIndicesOf (stripId), (std::vector<int> { 1, 0, 2 }));
    EXPECT_EQ (laneIndicesOf (otherId), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (testing::undoSteps (doc), juce::StringArray ("Reorder insert"));

    ASSERT_TRUE (doc.moveInsert (insertAt (2), -1));
    EXPECT_EQ (uidsInOrder(), juce::StringArray ("builtin:lopass", "vst3-x", "builtin:gain"));
    // This move swaps indices 1 and 2, turning 1, 0, 2 into 2, 0, 1. The first lane still follows
    // builtin:gain, which now sits at index 2.
    EXPECT_EQ (laneIndicesOf (stripId), (std::vector<int> { 2, 0, 1 }));
}

TEST_F (StripWithInserts, RemovingDropsItsLanesAndRenumbersLaterOnes)
{
    const DocumentSnapshot before (doc);
    ASSERT_TRUE (doc.removeInsert (insertAt (1)));

    EXPECT_EQ (uidsInOrder(), juce::StringArray ("builtin:gain", "vst3-x"));
    // The lane of insert 1 is gone and the lane of insert 2 has moved down to index 1.
    EXPECT_EQ (laneIndicesOf (stripId), (std::vector<int> { 0, 1 }));
    EXPECT_EQ (laneIndicesOf (otherId), (std::vector<int> { 0, 1, 2 }));

    // A single undo has to bring back the insert, its lane and the old numbering together.
    doc.getUndoManager().undo();
    EXPECT_TRUE (before.sameTree());

    ProjectDocument other ("Other");
    auto foreign = other.addInsert (other.addMixerBus(), "builtin:gain", {});
    const DocumentSnapshot again (doc);
    EXPECT_FALSE (doc.removeInsert (foreign));
    EXPECT_TRUE (again.untouched());
}

TEST (InsertIds, AdoptedInsertsWithoutOrWithRepeatedIdsGetFreshOnes)
{
    ProjectDocument doc ("Untitled");
    auto strip = doc.addMixerBus();
    for (const char* id : { "", "keep", "keep", "other" })
    {
        juce::ValueTree insert (ids::INSERT);
        if (*id != 0)
            insert.setProperty (ids::id, id, nullptr);
        strip.appendChild (insert, nullptr);
    }

    giveInsertsUniqueIds (doc.getTree());
    juce::StringArray seen;
    for (auto insert : strip)
        seen.addIfNotAlreadyThere (insert[ids::id].toString());
    EXPECT_EQ (seen.size(), 4);
    // The first holder of a repeated id keeps it, so the fresh one goes to child 2.
    EXPECT_EQ (strip.getChild (1)[ids::id].toString(), "keep");
    EXPECT_EQ (strip.getChild (3)[ids::id].toString(), "other");
    EXPECT_EQ (strip.getChild (0)[ids::id].toString().length(), 32);
}

TEST (InsertIds, AFileFullOfInsertsWithoutIdsIsGivenThemInOnePass)
{
    // A 16 MB project file holds millions of "{}" inserts; each fresh id must not search the tree.
    constexpr int insertCount = 100000;
    ProjectDocument doc ("Untitled");
    auto strip = doc.addMixerBus();
    for (int i = 0; i < insertCount; ++i)
        strip.appendChild (juce::ValueTree (ids::INSERT), nullptr);
    // One insert has an id beforehand, to show that the pass leaves an id alone when it is already
    // unique.
    strip.getChild (7).setProperty (ids::id, "kept", nullptr);

    giveInsertsUniqueIds (doc.getTree());
    std::set<juce::String> distinct;
    for (auto insert : strip)
        distinct.insert (insert[ids::id].toString());
    EXPECT_EQ (distinct.size(), static_cast<size_t> (insertCount));
    // A missing id would read as an empty string, so this shows that no insert was passed over.
    EXPECT_EQ (distinct.count ({}), 0u);
    EXPECT_EQ (strip.getChild (7)[ids::id].toString(), "kept");
}

TEST (InsertIds, SurviveAWriteAndReadOfTheProject)
{
    ProjectDocument doc ("Untitled");
    auto strip = doc.addMixerBus();
    const auto id = doc.addInsert (strip, "builtin:gain", {})[ids::id].toString();
    doc.addInsert (strip, "builtin:lopass", {});
    // The move puts builtin:gain at index 1 with the id it received at index 0, so the reopened
    // project is checked for order and id together.
    ASSERT_TRUE (doc.moveInsert (strip.getChild (0), 1));

    const auto text = juce::JSON::toString (projectToJson (doc.getTree()));
    ProjectDocument reopened (projectFromJson (juce::JSON::parse (text)));
    auto readStrip = findMixTrack (reopened.getTree(), strip[ids::id].toString());
    ASSERT_EQ (readStrip.getNumChildren(), 2);
    EXPECT_EQ (readStrip.getChild (1)[ids::uid].toString(), "builtin:gain");
    EXPECT_EQ (readStrip.getChild (1)[ids::id].toString(), id);
}
} // namespace
} // namespace mirelo
