/*
 * Checks how recorded MIDI becomes notes in a pattern part, feeding it in at three depths.
 * Messages sent through the engine's input test the whole path, events written straight into the
 * engine's FIFO test the pairing of note-ons with their ends, and direct calls with start and end
 * samples test how a finished note is fitted into the pattern. The recorder and the engine share
 * that FIFO: begin() settles the target part, drain() turns queued events into written or held
 * notes, and end() closes what is still held. Expected lengths rest on 25 samples per tick.
 */
#include "app/shell/flows/ScoreRecorder.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/flows/tests/RecordingFlowTestSupport.h"

namespace mirelo
{
namespace
{
struct ScoreRecorderTest : testing::RecordingRig, ::testing::Test
{
    // Bases are built before members, so controller and engine must be ready once RecordingRig is
    // constructed; creating them in SetUp() would be too late for these dereferences. The recorder
    // is also destroyed before the rig it was given.
    ScoreRecorder recorder { *controller, *rig.engine };
    ProjectDocument& document() { return controller->getDocument(); }

    juce::ValueTree onlyPattern()
    {
        // Clearing the list makes pat-1 the only pattern, so a fallback to some other pattern
        // cannot blur a result. The null undo manager keeps the removal out of the undo history.
        auto patterns = document().getTree().getChildWithName (ids::PATTERNS);
        patterns.removeAllChildren (nullptr);
        return document().addPattern ("pat-1", "Pattern 1", 3840, "#ff0000");
    }

    /** A pattern with one part, armed as the target. */
    juce::ValueTree armOnPart()
    {
        const auto pattern = onlyPattern();
        document().addChannel ("ch-a", "Keys", {}, 60,
                               ProjectDocument::findMasterStripId (document().getTree()));
        const auto part = document().findOrAddPart (pattern, "ch-a");
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE (recorder.begin ("pat-1", part));
        return part;
    }

    // Returns notes in stored order, which follows when each note was finished, not when it began.
    // A part without a notes child gives an empty list.
    static std::vector<juce::ValueTree> notesOf (const juce::ValueTree& part)
    {
        std::vector<juce::ValueTree> notes;
        for (const auto& note : part.getChildWithName (ids::NOTES))
            notes.push_back (note);
        return notes;
    }

    /** The hub places a message by its arrival time, in this block or the next. */
    void send (const juce::MidiMessage& message)
    {
        rig.engine->midiInput.addMessage (message);
        rig.block (256);
        rig.block (256);
    }

    // Bypasses the input and the audio blocks, so a test can choose exact sample positions. With
    // allOff set, the event ends held notes of its channel whatever the note number says.
    void queue (std::int64_t sample, int channel, int note, bool on, bool allOff = false)
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        auto& fifo = rig.engine->recordedMidiFifo;
        fifo.prepareToWrite (1, start1, size1, start2, size2);
        // A full FIFO offers no slot and fails here. Otherwise exactly one of the two regions has
        // size 1, and the index below picks that one. finishedWrite() must come last, as it makes
        // the event visible to drain().
        ASSERT_EQ (size1 + size2, 1);
        rig.engine->recordedMidi[(size_t) (size1 > 0 ? start1 : start2)] =
            RecordedMidiEvent { sample, note, on ? 100 : 0, channel, on, allOff };
        fifo.finishedWrite (1);
    }
};

TEST_F (ScoreRecorderTest, NotesFromTheHubLandInANewRecChannelAsOneRecordStep)
{
    const auto pattern = onlyPattern();
    // Starts from an empty history, so that one undo followed by canUndo() being false proves that
    // the channel, the part and the notes form a single step.
    controller->getDocument().getUndoManager().clearUndoHistory();
    ASSERT_TRUE (recorder.begin ("pat-1", {}));
    const auto part = recorder.getTarget();
    ASSERT_TRUE (part.hasType (ids::PART));
    EXPECT_EQ (part.getParent(), pattern);
    const auto channel = document()
                             .getTree()
                             .getChildWithName (ids::CHANNELS)
                             .getChildWithProperty (ids::id, part[ids::channel]);
    ASSERT_TRUE (channel.isValid());
    EXPECT_EQ (channel[ids::name].toString(), "Rec");
    EXPECT_EQ ((int) channel.getChildWithName (ids::INSTRUMENT)[ids::rootNote], 60);
    EXPECT_TRUE (part[ids::channel].toString().startsWith ("ch-"));
    EXPECT_EQ (part[ids::channel].toString().length(), 11);

    rig.engine->setAudioRecordingActive (true);
    rig.engine->playing = true;
    send (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90));
    // Draining between note-on and note-off checks that a held note survives from one drain to the
    // next.
    recorder.drain();
    EXPECT_TRUE (recorder.hasHeldNotes());
    send (juce::MidiMessage::noteOff (1, 64));
    send (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 80));
    recorder.drain();
    recorder.end();

    const auto notes = notesOf (part);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ ((int) notes[0][ids::n], 64);
    EXPECT_EQ ((int) notes[0][ids::v], 90);
    EXPECT_GE ((int) notes[0][ids::d], 1);
    // Each send() runs two blocks of 256 samples, so on and off lie at most 1024 samples apart:
    // 1024 / 25 gives 40 ticks, plus one for rounding.
    EXPECT_LE ((int) notes[0][ids::d], 1024 / 25 + 1);
    EXPECT_EQ ((int) notes[1][ids::n], 67); // held until the play position at disarming
    EXPECT_EQ (rig.engine->recordedMidiFifo.getNumReady(), 0);

    auto& undo = document().getUndoManager();
    EXPECT_EQ (undo.getUndoDescription(), "Record");
    undo.undo();
    // The handle outlives the removal, so a missing parent shows that undo took the recorded
    // channel out of the document.
    EXPECT_FALSE (channel.getParent().isValid());
    EXPECT_FALSE (undo.canUndo());
}

// In ticks of 25 samples, the first 60 runs from 0 to 500, giving 20, and the second from 500 to
// 750, giving 10. Note 62 is on channel 2, so channel 1's all-notes-off leaves it held. It is
// stored last although it began before the second 60.
TEST_F (ScoreRecorderTest, PairingOfRepeatedNoteOnsAndAllNotesOffPerChannel)
{
    const auto part = armOnPart();
    queue (0, 1, 60, true);
    queue (250, 2, 62, true);
    queue (500, 1, 60, true);       // ends the first 60
    queue (750, 1, 0, false, true); // ends the second 60 only
    queue (800, 3, 40, false);      // never held: ignored
    recorder.drain();
    ASSERT_EQ (notesOf (part).size(), 2u);
    EXPECT_TRUE (recorder.hasHeldNotes());
    // end() closes held notes at the playhead, so this must be set first: (1250 - 250) / 25 gives
    // 40 ticks for note 62.
    rig.engine->playheadSample = 1250;
    recorder.end();
    const auto notes = notesOf (part);
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ ((int) notes[0][ids::d], 20);
    EXPECT_EQ ((int) notes[1][ids::d], 10);
    EXPECT_EQ ((int) notes[2][ids::n], 62);
    EXPECT_EQ ((int) notes[2][ids::d], 40);
}

TEST_F (ScoreRecorderTest, WrittenNotesFitThePattern)
{
    const auto part = armOnPart();
    // The callback captures this variable by reference, so each case can change the loop without
    // installing a new callback.
    std::optional<std::pair<juce::int64, juce::int64>> loop;
    recorder.activeLoop = [&] { return loop; };
    constexpr std::int64_t samplesPerTick = 25; // 48 kHz, 120 bpm, 960 ppq
    struct Case
    {
        const char* label;
        std::int64_t startTick, endTick;
        int velocity;
        std::optional<std::pair<juce::int64, juce::int64>> loop;
        juce::int64 expectedStart;
        int expectedLength, expectedVelocity;
    };
    // The loop case counts 680 ticks from 7000 to the loop end at 7680, then 100 from 6000 to
    // 6100, giving 780. Its start is 7000 - 3840 = 3160, so the note may run past the pattern's
    // end: only its length is capped at 3840, not its end.
    const Case cases[] = {
        { "song tick 4000 wraps into the pattern", 4000, 4480, 100, {}, 160, 480, 100 },
        { "longer than the pattern", 0, 5000, 100, {}, 0, 3840, 100 },
        { "a tap on one sample", 200, 200, 100, {}, 200, 1, 100 },
        { "an end before the start without a loop", 300, 100, 100, {}, 300, 1, 100 },
        { "a wrap at the song loop", 7000, 6000 + 100, 100,
          std::make_pair<juce::int64, juce::int64> (6000, 7680), 3160, 780, 100 },
        { "velocity 0", 10, 20, 0, {}, 10, 10, 1 },
        { "velocity above 127", 10, 20, 300, {}, 10, 10, 127 },
    };
    for (const auto& c : cases)
    {
        loop = c.loop;
        // Notes from earlier cases stay in the part, so each case checks that the count grew by
        // one and then looks at the last note.
        const auto before = notesOf (part).size();
        recorder.writeRecordedNote (c.startTick * samplesPerTick, c.endTick * samplesPerTick, 64, c.velocity);
        const auto notes = notesOf (part);
        ASSERT_EQ (notes.size(), before + 1) << c.label;
        EXPECT_EQ ((juce::int64) notes.back()[ids::t], c.expectedStart) << c.label;
        EXPECT_EQ ((int) notes.back()[ids::d], c.expectedLength) << c.label;
        EXPECT_EQ ((int) notes.back()[ids::v], c.expectedVelocity) << c.label;
    }
}

TEST_F (ScoreRecorderTest, TargetsAndDroppedNotes)
{
    const auto pattern = onlyPattern();
    document().addChannel ("ch-a", "A", {}, 60, {});
    document().addChannel ("ch-b", "B", {}, 60, {});
    const auto first = document().findOrAddPart (pattern, "ch-a");
    const auto second = document().findOrAddPart (pattern, "ch-b");
    EXPECT_EQ (recorder.findTarget ("pat-1", second), second);
    EXPECT_EQ (recorder.findTarget ("missing", {}), first);
    // A part that belongs to no pattern is refused as a target, just as an unknown pattern id is,
    // and the first existing part is used instead.
    EXPECT_EQ (recorder.findTarget ("pat-1", juce::ValueTree (ids::PART)), first);

    // A deleted target or a replaced document drops notes silently.
    ASSERT_TRUE (recorder.begin ("pat-1", second));
    // The local handle keeps the detached part readable, so the test can still show that nothing
    // was written into it.
    pattern.getParent().removeAllChildren (nullptr);
    recorder.writeRecordedNote (0, 2500, 60, 100);
    EXPECT_TRUE (notesOf (second).empty());
    EXPECT_FALSE (recorder.begin ("pat-1", {})) << "no pattern, no target";
}
} // namespace
} // namespace mirelo
