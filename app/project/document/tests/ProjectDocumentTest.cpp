/*
 * Checks what a ProjectDocument exposes: its default tree, its getters, its app extension text and
 * its undo history. The tests reach into the document through getTree(), change nodes and then ask
 * the document again. This works because a juce::ValueTree is a handle on a shared node, so an
 * edit through a local handle is an edit of the document. Setup edits pass a null undo manager to
 * stay out of the history under test.
 */
#include "app/project/document/ProjectDocument.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
juce::ValueTree child (const juce::ValueTree& parent, const juce::Identifier& type)
{
    // getChildWithName returns an invalid tree when nothing matches, so a missing container shows
    // up as failed expectations on its properties, not as a crash.
    return parent.getChildWithName (type);
}

TEST (ProjectDocument, NewDocumentHoldsTheDefaultTree)
{
    ProjectDocument doc ("Untitled");
    const auto& tree = doc.getTree();

    EXPECT_EQ (tree.getType(), ids::PROJECT);
    EXPECT_EQ (tree[ids::formatVersion].toString(), "1.3.0");

    // Child order is part of the contract. AUTOMATION precedes MIXER here, while repairing an
    // empty tree appends them the other way round.
    const juce::Identifier expectedOrder[] = { ids::META,       ids::TIMEBASE, ids::ASSETS,
                                               ids::CHANNELS,   ids::PATTERNS, ids::ARRANGEMENT,
                                               ids::AUTOMATION, ids::MIXER };
    ASSERT_EQ (tree.getNumChildren(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (tree.getChild (i).getType(), expectedOrder[i]) << i;

    auto timebase = child (tree, ids::TIMEBASE);
    // The type is checked apart from the value, because a juce::var converts freely and a double
    // 960.0 would pass the cast below.
    EXPECT_TRUE (timebase[ids::ppq].isInt());
    EXPECT_EQ (static_cast<int> (timebase[ids::ppq]), 960);
    auto tempo = child (timebase, ids::TEMPO);
    EXPECT_TRUE (tempo[ids::tick].isInt64());
    EXPECT_TRUE (tempo[ids::bpm].isDouble());

    auto mixer = child (tree, ids::MIXER);
    ASSERT_EQ (mixer.getNumChildren(), 1);
    auto master = mixer.getChild (0);
    EXPECT_EQ (master[ids::id].toString(), "mix-master");
    EXPECT_EQ (master[ids::name].toString(), "Master");
    EXPECT_EQ (master[ids::role].toString(), "master");
    EXPECT_FALSE (master.hasProperty (ids::sendTo));

    EXPECT_EQ (doc.getTitle(), "Untitled");
    EXPECT_EQ (doc.getPpq(), 960);
    EXPECT_EQ (doc.getBpm(), 120.0);
    EXPECT_EQ (doc.getTimeSignatureNumerator(), 4);
    EXPECT_EQ (doc.getTimeSignatureDenominator(), 4);
    EXPECT_EQ (doc.getKey(), "C");
    EXPECT_EQ (ProjectDocument::findMasterStripId (tree), "mix-master");
    // Building the default tree must leave no recorded action, or the first user step would undo
    // part of the setup too.
    EXPECT_FALSE (doc.getUndoManager().canUndo());
    EXPECT_EQ (doc.getUndoManager().getNumActionsInCurrentTransaction(), 0);
}

TEST (ProjectDocument, QueriesClampWhatTheTreeHolds)
{
    struct Case
    {
        juce::var bpm, num, den, key;
        double expectedBpm;
        int expectedNum, expectedDen;
        const char* expectedKey;
    };
    // Tempo is clamped to 20..999, but NaN has no nearest bound and reads as 120. A bad meter
    // value falls back to 4 instead of the closest limit: 0 and 33 as numerator, 12 as
    // denominator. In the last row the values exceed 32 bits; narrowing them before the range
    // check would let 5 and 2 through, so 4 and 4 are expected.
    const Case cases[] = {
        { 10.0, 4, 4, "H", 20.0, 4, 4, "C" },
        { 1500.0, 0, 12, "c", 999.0, 4, 4, "C" },
        { std::numeric_limits<double>::quiet_NaN(), 33, 16, "F#m", 120.0, 4, 16, "F#m" },
        { 87.5, 7, 8, "A#", 87.5, 7, 8, "A#" },
        { 90.0, juce::int64 { 4294967301 }, juce::int64 { 4294967298 }, "G", 90.0, 4, 4,
          "G" }, // low bits 5 and 2
    };

    for (const auto& c : cases)
    {
        // The bad values go in after construction, so the getters meet them raw and must correct
        // them on reading.
        ProjectDocument doc ("Untitled");
        auto timebase = doc.getTree().getChildWithName (ids::TIMEBASE);
        timebase.setProperty (ids::key, c.key, nullptr);
        timebase.getChildWithName (ids::TEMPO).setProperty (ids::bpm, c.bpm, nullptr);
        timebase.getChildWithName (ids::TIMESIG).setProperty (ids::num, c.num, nullptr);
        timebase.getChildWithName (ids::TIMESIG).setProperty (ids::den, c.den, nullptr);

        EXPECT_EQ (doc.getBpm(), c.expectedBpm);
        EXPECT_EQ (doc.getTimeSignatureNumerator(), c.expectedNum);
        EXPECT_EQ (doc.getTimeSignatureDenominator(), c.expectedDen);
        EXPECT_EQ (doc.getKey(), c.expectedKey);
    }
}

TEST (ProjectDocument, QueriesOfAnEmptyMetaAndTimebaseReadTheDefaults)
{
    ProjectDocument doc ("Untitled");
    auto& tree = doc.getTree();
    // A missing property reads as a void var, which would convert to an empty string or 0. The
    // getters have to supply the defaults themselves.
    tree.getChildWithName (ids::META).removeProperty (ids::title, nullptr);
    auto timebase = tree.getChildWithName (ids::TIMEBASE);
    timebase.removeProperty (ids::ppq, nullptr);
    timebase.getChildWithName (ids::TEMPO).removeProperty (ids::bpm, nullptr);

    EXPECT_EQ (doc.getTitle(), "Untitled");
    EXPECT_EQ (doc.getPpq(), 960);
    EXPECT_EQ (doc.getBpm(), 120.0);
}

TEST (ProjectDocument, AppExtensionsKeepUnrelatedMembersAndRecordNoUndo)
{
    ProjectDocument doc ("Untitled");
    EXPECT_TRUE (doc.readAppExtensions ("playbackMode").isVoid());

    // The write is kept out of the undo history, as the canUndo check below shows.
    doc.writeAppExtensions ("playbackMode", "song");
    const auto text = doc.getTree()[ids::extensions].toString();
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_EQ (doc.readAppExtensions ("playbackMode").toString(), "song");
    EXPECT_FALSE (doc.getUndoManager().canUndo());

    // Two neighbours are planted: another vendor's object and a second member beside playbackMode.
    // A write that rebuilt the text from scratch would lose them.
    doc.getTree().setProperty (
        ids::extensions, R"({"org.other":{"x":1},"com.corvane.app":{"zoom":2.5,"playbackMode":"song"}})",
        nullptr);
    doc.writeAppExtensions ("playbackMode", "pattern");
    const auto parsed = juce::JSON::parse (doc.getTree()[ids::extensions].toString());
    EXPECT_EQ (static_cast<int> (parsed["org.other"]["x"]), 1);
    EXPECT_EQ (static_cast<double> (parsed["com.corvane.app"]["zoom"]), 2.5);
    EXPECT_EQ (parsed["com.corvane.app"]["playbackMode"].toString(), "pattern");
}

TEST (ProjectDocument, AppExtensionsSurviveGarbage)
{
    // One text fails to parse, one parses to an array, and two hold a number or a string where the
    // app's object belongs. Each reads as void, and a later write must still succeed.
    const char* garbage[] = { "not json", "[1,2,3]", R"({"com.corvane.app":5})",
                              R"({"com.corvane.app":"text"})" };
    for (auto* text : garbage)
    {
        ProjectDocument doc ("Untitled");
        doc.getTree().setProperty (ids::extensions, text, nullptr);
        EXPECT_TRUE (doc.readAppExtensions ("playbackMode").isVoid()) << text;
        doc.writeAppExtensions ("playbackMode", "song");
        EXPECT_EQ (doc.readAppExtensions ("playbackMode").toString(), "song") << text;
    }
}

TEST (ProjectDocument, RemoveFromParentRecordsIntoTheOpenTransaction)
{
    ProjectDocument doc ("Untitled");
    auto patterns = doc.getTree().getChildWithName (ids::PATTERNS);
    juce::ValueTree pattern (ids::PATTERN);
    // Appended without undo, so that the removal is the sole step in the history.
    patterns.appendChild (pattern, nullptr);

    doc.removeFromParent (doc.getTree()); // the root has no parent: nothing happens
    EXPECT_TRUE (doc.getTree().isValid());
    EXPECT_FALSE (doc.getUndoManager().canUndo());

    // removeFromParent opens no transaction of its own: the caller opens and names one first, and
    // that name is what getUndoDescription returns.
    doc.getUndoManager().beginNewTransaction ("Delete Pattern");
    doc.removeFromParent (pattern);
    EXPECT_EQ (patterns.getNumChildren(), 0);
    EXPECT_EQ (doc.getUndoManager().getUndoDescription(), "Delete Pattern");
    doc.getUndoManager().undo();
    EXPECT_EQ (patterns.getNumChildren(), 1);
}

TEST (ProjectDocument, UndoManagerKeepsLongHistories)
{
    ProjectDocument doc ("Untitled");
    auto meta = doc.getTree().getChildWithName (ids::META);
    for (int i = 0; i < 1300; ++i)
    {
        // A transaction per pass keeps the renames as separate steps; without it they would
        // collapse into one.
        doc.getUndoManager().beginNewTransaction ("Rename");
        // The title differs on each pass because setting an equal value records nothing.
        meta.setProperty (ids::title, "T" + juce::String (i), doc.undo());
    }
    int steps = 0;
    while (doc.getUndoManager().undo())
        ++steps;
    // Up to 100 of the 1300 steps may be dropped as the manager trims its oldest entries.
    EXPECT_GE (steps, 1200);
}
} // namespace
} // namespace mirelo
