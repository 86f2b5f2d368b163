/*
 * Checks ProjectDocument::applyMidiImport on selections built by hand, without a MIDI file. Small
 * builders make streams and selections whose counts agree, and the refusal test then spoils one
 * value at a time. The fixture starts each test with one pattern and one channel. Covered are the
 * new pattern, clipping and extending an existing one, refusals that must leave the project
 * untouched, and the channel cap, which uses a crowded document of its own.
 */
#include "app/project/edits/tests/EditTestSupport.h"

namespace mirelo
{
namespace
{
using testing::child;
using testing::DocumentSnapshot;

PreparedMidiStream stream (const juce::String& name, std::vector<PreparedMidiNote> notes,
                           std::vector<PreparedMidiController> controllers = {}, int channel = 0)
{
    // Fills the first four members in their declared order, so reordering PreparedMidiStream
    // breaks this; the rest keep their defaults, which the import does not read.
    return { name, channel, std::move (notes), std::move (controllers) };
}

MidiImportSelection selection (std::vector<PreparedMidiStream> streams, juce::int64 lengthTicks = 960)
{
    MidiImportSelection s;
    s.name = "Imported";
    s.lengthTicks = lengthTicks;
    // Counted before the move below empties the list.
    for (const auto& one : streams)
        s.noteCount += static_cast<juce::int64> (one.notes.size());
    s.streams = std::move (streams);
    return s;
}

// Writes each note as start+duration:pitch, such as 1920+240:60, in stored order; a part without
// notes gives an empty text.
juce::String describeNotes (const juce::ValueTree& part)
{
    juce::StringArray texts;
    for (auto note : part.getChildWithName (ids::NOTES))
        texts.add (note[ids::t].toString() + "+" + note[ids::d].toString() + ":" + note[ids::n].toString());
    return texts.joinIntoString (" ");
}

class MidiImport : public ::testing::Test
{
protected:
    // Supplies the pattern pat-1, 3840 ticks long, and the channel ch-1 that the tests refer to.
    void SetUp() override { testing::populate (document, 1, 1); }

    juce::ValueTree pattern() { return child (document, ids::PATTERNS).getChild (0); }
    juce::ValueTree channels() { return child (document, ids::CHANNELS); }

    ProjectDocument document { "Untitled" };
    juce::String error;
};

TEST_F (MidiImport, ANewPatternHoldsEveryNoteOfALateStart)
{
    MidiImportDestination destination;
    destination.startTick = 1920;
    // The second Lead note is on channel 1 while its stream is on 3, so the checks below can tell
    // a note's own channel from the one given to controllers.
    const auto source = selection (
        { stream ("Lead", { { 0, 240, 60, 100, 0 }, { 720, 240, 64, 90, 1 } }, { { 480, 7, 100 } }, 3),
          stream ("Bass", { { 0, 960, 36, 80, 0 } }) });

    const auto imported = document.applyMidiImport (source, destination, error);

    ASSERT_TRUE (imported.isValid()) << error;
    EXPECT_TRUE (imported[ids::id].toString().matchesWildcard ("pat-????????", false));
    EXPECT_EQ (imported[ids::name].toString(), "Imported");
    // 1920 plus 960; the last Lead note, 2640 to 2880, ends exactly there.
    EXPECT_EQ (imported[ids::length].toString(), "2880");
    ASSERT_EQ (channels().getNumChildren(), 3);
    EXPECT_EQ (channels().getChild (1)[ids::name].toString(), "Lead");
    EXPECT_EQ (channels().getChild (2)[ids::name].toString(), "Bass");

    const auto lead = document.findOrAddPart (imported, channels().getChild (1)[ids::id].toString());
    EXPECT_EQ (describeNotes (lead), "1920+240:60 2640+240:64");
    EXPECT_EQ (lead.getChildWithName (ids::NOTES).getChild (1)[ids::ch].toString(), "1");
    const auto cc = lead.getChildWithName (ids::CONTROLS).getChild (0);
    EXPECT_EQ (cc[ids::t].toString() + "/" + cc[ids::num].toString() + "/" + cc[ids::val].toString() + "/" +
                   cc[ids::ch].toString(),
               "2400/7/100/3");
    EXPECT_EQ (testing::undoSteps (document), juce::StringArray ("Import MIDI"));

    document.getUndoManager().undo();
    EXPECT_EQ (child (document, ids::PATTERNS).getNumChildren(), 1);
    EXPECT_EQ (channels().getNumChildren(), 1);
}

// Only 480 ticks remain after 3360 in a pattern of 3840: the first note is cut from 960 to 480,
// and the second, shifted to 3840, falls on the end and is dropped.
TEST_F (MidiImport, AnExistingPatternClipsNotesAtItsEndUnlessExtended)
{
    MidiImportDestination destination;
    destination.patternId = "pat-1";
    destination.channelIds = { "ch-1" };
    destination.startTick = 3360;
    const auto source = selection ({ stream ("Keys", { { 0, 960, 60, 100, 0 }, { 480, 10, 62, 100, 0 } }) });

    ASSERT_TRUE (document.applyMidiImport (source, destination, error).isValid()) << error;
    EXPECT_EQ (pattern()[ids::length].toString(), "3840");
    EXPECT_EQ (describeNotes (document.findOrAddPart (pattern(), "ch-1")), "3360+480:60");
    EXPECT_EQ (channels().getNumChildren(), 1);

    // A start on the end itself is already refused, as no tick of the pattern is left.
    destination.startTick = 3840;
    DocumentSnapshot before (document);
    EXPECT_FALSE (document.applyMidiImport (source, destination, error).isValid());
    EXPECT_EQ (error, "The import starts after the end of the pattern.");
    EXPECT_TRUE (before.untouched());

    destination.extendPattern = true;
    ASSERT_TRUE (document.applyMidiImport (source, destination, error).isValid()) << error;
    // The sentence of the refusal before must not survive a success.
    EXPECT_EQ (error, "");
    EXPECT_EQ (pattern()[ids::length].toString(), "4800");
}

TEST_F (MidiImport, RefusesWhatNoLongerFitsTheProject)
{
    const auto good = stream ("Lead", { { 0, 240, 60, 100, 0 } });
    // One good note is swapped for another, so the count stays 1 and the note's content is the
    // only thing that can be refused.
    auto withNote = [&good] (PreparedMidiNote note)
    {
        auto one = good;
        one.notes = { note };
        return selection ({ one });
    };
    auto withController = [&good] (PreparedMidiController event)
    {
        auto one = good;
        one.controllers = { event };
        return selection ({ one });
    };
    // 129 streams of one note also count 129 notes, so the stream cap of 128 is the only limit
    // exceeded.
    auto manyStreams = selection (std::vector<PreparedMidiStream> (129, good));
    auto blankName = selection ({ good });
    blankName.name = "  ";
    auto noLength = selection ({ good });
    noLength.lengthTicks = 0;
    auto miscounted = selection ({ good });
    miscounted.noteCount = 2;
    auto noNotes = selection ({ good });
    noNotes.noteCount = 0;

    MidiImportDestination fresh, missingPattern, missingChannel, negativeStart, overflowing;
    missingPattern.patternId = "pat-gone";
    missingChannel.channelIds = { "ch-gone" };
    negativeStart.startTick = -1;
    overflowing.patternId = "pat-1";
    // Leaves 10 ticks below the 64-bit maximum, fewer than the 960 of the import, so the sum must
    // be refused before it is computed.
    overflowing.startTick = std::numeric_limits<juce::int64>::max() - 10;

    const juce::String limits = "The prepared MIDI import exceeds the project limits.";
    const juce::String badNote = "The prepared MIDI import contains an invalid note.";
    struct Case
    {
        const char* label;
        MidiImportSelection source;
        MidiImportDestination destination;
        juce::String error;
    };
    // Several cases sit right on an edge: a controller at 960 is one past the last tick 959, and a
    // note of 61 ticks from 900 would end at 961.
    const std::vector<Case> cases {
        { "missing pattern", selection ({ good }), missingPattern,
          "The pattern to import into no longer exists." },
        { "missing channel", selection ({ good }), missingChannel,
          "A channel to import into no longer exists." },
        { "blank new name", blankName, fresh, limits },
        { "no length", noLength, fresh, limits },
        { "no streams", selection ({}), fresh, limits },
        { "129 streams", manyStreams, fresh, limits },
        { "no notes counted", noNotes, fresh, limits },
        { "negative start", selection ({ good }), negativeStart, limits },
        { "end overflows", selection ({ good }), overflowing, limits },
        { "blank stream", selection ({ stream (" ", good.notes) }), fresh,
          "The prepared MIDI import contains an invalid stream." },
        { "stream channel 16", selection ({ stream ("x", good.notes, {}, 16) }), fresh,
          "The prepared MIDI import contains an invalid stream." },
        { "controller value 128", withController ({ 0, 7, 128 }), fresh,
          "The prepared MIDI import contains an invalid controller event." },
        { "controller past the range", withController ({ 960, 7, 1 }), fresh,
          "The prepared MIDI import contains an invalid controller event." },
        { "velocity 0", withNote ({ 0, 240, 60, 0, 0 }), fresh, badNote },
        { "note channel 16", withNote ({ 0, 240, 60, 100, 16 }), fresh, badNote },
        { "negative pitch", withNote ({ 0, 240, -1, 100, 0 }), fresh, badNote },
        { "ends past the range", withNote ({ 900, 61, 60, 100, 0 }), fresh, badNote },
        { "zero duration", withNote ({ 0, 0, 60, 100, 0 }), fresh, badNote },
        { "count says 2", miscounted, fresh, "The prepared MIDI import note count is inconsistent." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Taken anew for each case, so a change is pinned to the case that made it.
        DocumentSnapshot before (document);
        EXPECT_FALSE (document.applyMidiImport (c.source, c.destination, error).isValid());
        EXPECT_EQ (error, c.error);
        EXPECT_TRUE (before.untouched());
    }
}

// 127 channels and two new ones make 129, one over the cap.
TEST_F (MidiImport, NewChannelsMayNotPassOneHundredTwentyEight)
{
    ProjectDocument crowded ("Untitled");
    testing::populate (crowded, 0, 127);
    const auto source =
        selection ({ stream ("a", { { 0, 1, 60, 1, 0 } }), stream ("b", { { 0, 1, 60, 1, 0 } }) });
    EXPECT_FALSE (crowded.applyMidiImport (source, {}, error).isValid());
    EXPECT_EQ (error, "The prepared MIDI import exceeds the project limits.");

    MidiImportDestination reuseOne;
    // The list names a channel for the first stream only; the second lies past its end and gets
    // the single new channel, for 128 in all.
    reuseOne.channelIds = { "ch-1" };
    EXPECT_TRUE (crowded.applyMidiImport (source, reuseOne, error).isValid()) << error;
}
} // namespace
} // namespace mirelo
