/*
 * Checks ProjectDocument's rename and renameProject by acting on a document, reading the changed
 * nodes back and comparing the whole document with a snapshot taken earlier. The fixture builds a
 * track and a mixer strip joined by an id, since a rename of one has to reach the other. Accepted
 * renames must store the trimmed name, leave a step with a fixed title and come back with one
 * undo. Refused ones must return false and leave the snapshot untouched. Two further groups use no
 * fixture: one renames a track made by appendArrangeTrack, the other the project title.
 */
#include "app/project/edits/tests/EditTestSupport.h"

namespace mirelo
{
namespace
{
using testing::child;
using testing::DocumentSnapshot;

/** A project with one channel, one pattern, an arrangement track with its own "track" strip
    and a bus strip. */
class RenameEdits : public ::testing::Test
{
protected:
    // These edits pass nullptr as undo manager, so the mixer and track setup adds no undo steps
    // and a test's undo() can't remove it.
    void SetUp() override
    {
        testing::populate (document, 1, 1);
        auto mixer = child (document, ids::MIXER);
        strip = makeStrip ("mix-track-00000001", "Drums", "track");
        bus = makeStrip ("mix-track-00000002", "Reverb", "bus");
        mixer.appendChild (strip, nullptr);
        mixer.appendChild (bus, nullptr);
        track = juce::ValueTree (ids::ARRTRACK);
        track.setProperty (ids::name, "Drums", nullptr);
        // This property is the link between the two nodes: the track holds the strip's id. Both
        // start out as "Drums", which the refusal case for an unchanged linked name depends on.
        track.setProperty (ids::mixer, strip[ids::id], nullptr);
        child (document, ids::ARRANGEMENT).appendChild (track, nullptr);
    }

    // Returns a strip that belongs to no tree yet; the caller appends it. The two strips differ in
    // id, name and role, so a different result for the bus comes from its role or from no track
    // pointing at it.
    static juce::ValueTree makeStrip (const juce::String& id, const juce::String& name,
                                      const juce::String& role)
    {
        juce::ValueTree s (ids::MIXTRACK);
        s.setProperty (ids::id, id, nullptr);
        s.setProperty (ids::name, name, nullptr);
        s.setProperty (ids::role, role, nullptr);
        s.setProperty (ids::sendTo, "mix-master", nullptr);
        return s;
    }

    ProjectDocument document { "Untitled" };
    juce::ValueTree strip, bus, track;
};

// Each case ends with an undo, so the next one starts with track and strip both named "Drums"
// again. Without that, the two comparisons against "Lead Vox" would still hold from an earlier
// case.
TEST_F (RenameEdits, NamesTheStepAfterTheEntityAndRenamesLinkedNodesTogether)
{
    const struct
    {
        const char* label;
        juce::ValueTree node;
        juce::String step;
        bool renamesTrackAndStrip;
    } cases[] = {
        { "channel", child (document, ids::CHANNELS).getChild (0), "Rename channel", false },
        { "pattern", child (document, ids::PATTERNS).getChild (0), "Rename pattern", false },
        { "track", track, "Rename Arrange track", true },
        { "track strip", strip, "Rename mixer track", true },
        { "bus strip", bus, "Rename mixer track", false },
        { "other node", child (document, ids::META), "Rename entity", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DocumentSnapshot before (document);
        // The padding of spaces and a tab must be gone from the stored name, which is read back
        // below as "Lead Vox".
        ASSERT_TRUE (document.rename (c.node, "  Lead Vox \t"));

        // Index 0 is the newest step, so earlier history doesn't disturb the check.
        EXPECT_EQ (testing::undoSteps (document)[0], c.step);
        EXPECT_EQ (c.node[ids::name].toString(), "Lead Vox");
        // Comparing two booleans tests both directions: the pair must take the new name when
        // linked, and must keep "Drums" when a channel, pattern, bus or other node is renamed.
        EXPECT_EQ (track[ids::name] == "Lead Vox", c.renamesTrackAndStrip);
        EXPECT_EQ (strip[ids::name] == "Lead Vox", c.renamesTrackAndStrip);

        ASSERT_TRUE (document.getUndoManager().undo());
        EXPECT_TRUE (before.sameTree());
    }
}

// The track already has the requested name, but its strip doesn't, so the call counts as a change.
// The single recorded action is the strip's new name; the track needs none.
TEST_F (RenameEdits, MendsALinkedNameThatDrifted)
{
    strip.setProperty (ids::name, "Old", nullptr);
    ASSERT_TRUE (document.rename (track, "Drums"));
    EXPECT_EQ (strip[ids::name].toString(), "Drums");
    EXPECT_EQ (document.getUndoManager().getNumActionsInCurrentTransaction(), 1);
}

// A name is compared after trimming, so "Pattern 1 " equals the current one. For the track,
// refusal needs both linked names to match already, unlike the drifted case above.
TEST_F (RenameEdits, Refusals)
{
    ProjectDocument other ("Other");
    const struct
    {
        const char* label;
        juce::ValueTree node;
        juce::String name;
    } cases[] = {
        { "blank name", child (document, ids::PATTERNS).getChild (0), " \t " },
        { "same name", child (document, ids::PATTERNS).getChild (0), "Pattern 1 " },
        { "same name on track and strip", track, "Drums" },
        { "other document", other.getTree().getChildWithName (ids::MIXER).getChild (0), "Main" },
        { "invalid", {}, "Name" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DocumentSnapshot before (document);
        EXPECT_FALSE (document.rename (c.node, c.name));
        EXPECT_TRUE (before.untouched());
    }
}

TEST (RenameArrangeTrack, KeepsATrackMadeByTheMixerEditsInStepWithItsStrip)
{
    ProjectDocument document ("Untitled");
    // Opens a named transaction, so the track's creation is kept apart from the renames that
    // follow.
    document.getUndoManager().beginNewTransaction ("Add track");
    auto track = document.appendArrangeTrack ("Audio 1", "mix-master");
    // Follows the id stored in the track's mixer property, the same link the fixture sets by hand.
    auto strip = findMixTrack (document.getTree(), track[ids::mixer].toString());
    ASSERT_TRUE (strip.isValid());

    ASSERT_TRUE (document.rename (strip, "Vocals"));
    EXPECT_EQ (track[ids::name].toString(), "Vocals");
    EXPECT_EQ (testing::undoSteps (document)[0], "Rename mixer track");

    ASSERT_TRUE (document.rename (track, "Lead"));
    EXPECT_EQ (strip[ids::name].toString(), "Lead");
    EXPECT_EQ (testing::undoSteps (document)[0], "Rename Arrange track");
}

TEST (RenameProject, SetsTheTitleAsOneStep)
{
    ProjectDocument document ("Untitled");
    DocumentSnapshot before (document);

    ASSERT_TRUE (document.renameProject ("  Night Drive "));
    EXPECT_EQ (document.getTitle(), "Night Drive");
    // Compares the full list, so a second step beside the rename would fail the test.
    EXPECT_EQ (testing::undoSteps (document), juce::StringArray ("Rename project"));

    document.getUndoManager().undo();
    EXPECT_TRUE (before.sameTree());
}

TEST (RenameProject, RefusesBlankOrUnchangedTitlesWithoutMakingMeta)
{
    ProjectDocument withMeta ("Demo");
    juce::ValueTree bare (ids::PROJECT);
    ProjectDocument adopted (bare);
    // With META gone, a refused rename that created it again would show up as a change against the
    // snapshot.
    adopted.getTree().removeChild (adopted.getTree().getChildWithName (ids::META), nullptr);

    for (auto* document : { &withMeta, &adopted })
    {
        DocumentSnapshot before (*document);
        EXPECT_FALSE (document->renameProject ("   "));
        // The added space tests that the title is trimmed before it is compared with the current
        // one.
        EXPECT_FALSE (document->renameProject (document->getTitle() + " "));
        EXPECT_TRUE (before.untouched());
    }

    // An accepted title must work from the same state, with no META present beforehand.
    ASSERT_TRUE (adopted.renameProject ("Demo"));
    EXPECT_EQ (adopted.getTitle(), "Demo");
}
} // namespace
} // namespace mirelo
