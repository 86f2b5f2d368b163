/*
 * Tests adding, copying, duplicating and deleting clips on an arrange track. ClipFixture supplies
 * a document with a track, a pattern clip and an audio clip; the tests adjust those nodes with a
 * null undo manager so that their setup stays out of the history. New clips from copying or
 * duplicating are inserted next to their source, while a new audio clip goes to the end of the
 * track. Accepted edits are checked for a single named undo step, and refused ones against a
 * snapshot.
 */
#include "app/project/edits/tests/ClipTestFixture.h"

#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
using testing::child;
using testing::DocumentSnapshot;
using ClipEdits = testing::ClipFixture;

TEST_F (ClipEdits, AudioClipStoresItsRangeAndANonZeroGain)
{
    // A gain of zero is represented by the missing property, which is why only five properties are
    // expected below.
    EXPECT_FALSE (audioClip.hasProperty (ids::gain));
    // The order of the properties is checked as well as their presence, so setting them in a
    // different sequence would fail this test.
    const juce::Identifier order[] = { ids::itemType, ids::ref, ids::start, ids::clipStart, ids::clipLength };
    ASSERT_EQ (audioClip.getNumProperties(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (audioClip.getPropertyName (i), order[i]);
    EXPECT_TRUE (audioClip[ids::start].isInt64());

    auto quieter = doc.addAudioClip (track, "asset-1", 0, 100, 200, -3.5);
    EXPECT_EQ (static_cast<double> (quieter[ids::gain]), -3.5);
    EXPECT_EQ (track.indexOf (quieter), track.getNumChildren() - 1);
}

TEST_F (ClipEdits, AudioClipRefusals)
{
    child (doc, ids::ASSETS)
        .appendChild (juce::ValueTree (ids::ASSET, { { ids::id, "midi-1" }, { ids::kind, "midi" } }),
                      nullptr);
    ProjectDocument other ("Other");
    doc.getUndoManager().clearUndoHistory();

    struct Case
    {
        const char* label;
        juce::ValueTree track;
        juce::String assetId;
        juce::int64 start, clipStart, clipLength;
        double gain;
    };
    // Each row spoils one argument of a call that would otherwise be accepted: frames 0 to 10 of
    // "asset-1" at tick 0 with no gain. "midi-1" does exist, so it is refused for its kind and not
    // as missing.
    const Case cases[] = {
        { "infinite gain", track, "asset-1", 0, 0, 10, INFINITY },
        { "NaN gain", track, "asset-1", 0, 0, 10, std::nan ("") },
        { "zero length", track, "asset-1", 0, 0, 0, 0.0 },
        { "negative start", track, "asset-1", -1, 0, 10, 0.0 },
        { "negative offset", track, "asset-1", 0, -1, 10, 0.0 },
        { "empty asset id", track, "", 0, 0, 10, 0.0 },
        { "asset of another kind", track, "midi-1", 0, 0, 10, 0.0 },
        { "missing asset", track, "asset-9", 0, 0, 10, 0.0 },
        { "track of another project", other.appendArrangeTrack ("T", {}), "asset-1", 0, 0, 10, 0.0 },
    };
    for (const auto& c : cases)
    {
        const DocumentSnapshot before (doc);
        EXPECT_FALSE (
            doc.addAudioClip (c.track, c.assetId, c.start, c.clipStart, c.clipLength, c.gain).isValid())
            << c.label;
        EXPECT_TRUE (before.untouched()) << c.label;
    }
}

TEST_F (ClipEdits, CopyPlacesAPatternClipRightAfterItsSource)
{
    const DocumentSnapshot before (doc);
    EXPECT_FALSE (doc.copyClip (audioClip).isValid());
    // A copy must refer to an existing pattern. The reference is put back before the snapshot is
    // compared, as the comparison would otherwise see the test's own change.
    patternClip.setProperty (ids::ref, "pat-9", nullptr);
    EXPECT_FALSE (doc.copyClip (patternClip).isValid());
    patternClip.setProperty (ids::ref, "pat-1", nullptr);
    EXPECT_TRUE (before.untouched());

    auto copy = doc.copyClip (patternClip);
    ASSERT_TRUE (copy.isValid());
    // Same contents, including the start, but a different node. The copy therefore lies on top of
    // its source in time; "right after" refers to the order of the track's children.
    EXPECT_TRUE (copy.isEquivalentTo (patternClip));
    EXPECT_NE (copy, patternClip);
    EXPECT_EQ (track.indexOf (copy), track.indexOf (patternClip) + 1);
    EXPECT_EQ (testing::undoSteps (doc), juce::StringArray ("Copy clip"));
}

TEST_F (ClipEdits, DuplicateCopiesThePatternUnderTheNextFreeNumberedName)
{
    doc.addPattern ("pat-2", "Drums 2", 3840, {});
    doc.findOrAddPart (pattern, "ch-1");
    // The two edits above went through the undo manager. Clearing them leaves the duplicate as the
    // only step, which the undoSteps check and the single undo below rely on.
    doc.getUndoManager().clearUndoHistory();
    const DocumentSnapshot before (doc);

    auto clip = doc.duplicateClipAsNewPattern (patternClip);
    ASSERT_TRUE (clip.isValid());
    auto patterns = child (doc, ids::PATTERNS);
    // The new pattern is appended, so it is the last child. "Drums 2" is already taken, which
    // pushes its name on to "Drums 3".
    auto copy = patterns.getChild (patterns.getNumChildren() - 1);
    EXPECT_EQ (copy[ids::name].toString(), "Drums 3");
    const auto id = copy[ids::id].toString();
    EXPECT_TRUE (id.startsWith ("pat-"));
    // Four characters of prefix plus eight hex digits make 12.
    EXPECT_EQ (id.length(), 12);
    EXPECT_TRUE (id.substring (4).containsOnly ("0123456789abcdef"));
    EXPECT_EQ (copy.getNumChildren(), pattern.getNumChildren()); // parts come along

    EXPECT_EQ (clip[ids::ref].toString(), id);
    // The new clip begins where the source ends: 1920 + 3840 = 5760.
    EXPECT_EQ (get (clip, ids::start), 1920 + 3840);
    EXPECT_EQ (track.indexOf (clip), track.indexOf (patternClip) + 1);

    EXPECT_EQ (testing::undoSteps (doc), juce::StringArray ("Duplicate clip as new pattern"));
    doc.getUndoManager().undo();
    EXPECT_TRUE (before.sameTree());
}

TEST_F (ClipEdits, DuplicateRefusesWhatItCannotPlace)
{
    struct Case
    {
        const char* label;
        juce::int64 start, length;
    };
    // The duplicate starts at start + length, so that sum must not overflow. In the last row only
    // 10 ticks remain below the int64 maximum and the length is 20.
    const Case cases[] = {
        { "negative start", -1, 3840 },
        { "zero length", 0, 0 },
        { "end past int64", std::numeric_limits<juce::int64>::max() - 10, 20 },
    };
    for (const auto& c : cases)
    {
        patternClip.setProperty (ids::start, c.start, nullptr);
        patternClip.setProperty (ids::length, c.length, nullptr);
        const DocumentSnapshot before (doc);
        EXPECT_FALSE (doc.duplicateClipAsNewPattern (patternClip).isValid()) << c.label;
        EXPECT_TRUE (before.untouched()) << c.label;
    }

    // Restores a valid range first, so that the reference set below is the only reason left for
    // refusing.
    patternClip.setProperty (ids::start, 0, nullptr);
    patternClip.setProperty (ids::length, 3840, nullptr);
    child (doc, ids::PATTERNS).addChild (juce::ValueTree ("FOLDER", { { ids::id, "pat-x" } }), 0, nullptr);
    patternClip.setProperty (ids::ref, "pat-x", nullptr); // the first child with that id is no PATTERN
    const DocumentSnapshot before (doc);
    EXPECT_FALSE (doc.duplicateClipAsNewPattern (patternClip).isValid());
    EXPECT_FALSE (doc.duplicateClipAsNewPattern (audioClip).isValid());
    EXPECT_TRUE (before.untouched());
}

TEST_F (ClipEdits, DeleteRemovesOnlyPlacedClips)
{
    // An ITEM that was never put on a track has no parent to be removed from; the call must fail
    // without leaving an undo step.
    juce::ValueTree loose (ids::ITEM);
    EXPECT_FALSE (doc.deleteClip (loose));
    EXPECT_FALSE (doc.getUndoManager().canUndo());

    ASSERT_TRUE (doc.deleteClip (audioClip));
    EXPECT_EQ (track.getNumChildren(), 1);
    EXPECT_EQ (testing::undoSteps (doc), juce::StringArray ("Delete clip"));
    doc.getUndoManager().undo();
    // Equality here means the same underlying node: undo reinserts it at its old index, so handles
    // held from before the deletion are usable again.
    EXPECT_EQ (track.getChild (1), audioClip);
}
} // namespace
} // namespace mirelo
