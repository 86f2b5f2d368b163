/*
 * Turns the engine's queued MIDI events into notes in one pattern part. begin picks the target and
 * opens the undo step, drain is called while recording to pair note-ons with note-offs, and end
 * finishes whatever is still held. Notes wait in a map between drains, so a note may start in one
 * drain and finish in another. Times stay in samples until a note is written, when they become
 * ticks folded into the pattern's length.
 */
#include "app/shell/flows/ScoreRecorder.h"

#include "app/engine/callback/Engine.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"

#include <cmath>

namespace mirelo
{
ScoreRecorder::ScoreRecorder (ProjectController& c, Engine& e)
    : controller (c)
    , engine (e)
{
}

double ScoreRecorder::rate() const
{
    // Falls back to 48000 while the device reports no rate, so the tick conversion never gets a
    // zero rate from here.
    return engine.deviceSampleRate > 0.0 ? engine.deviceSampleRate : 48000.0;
}

juce::ValueTree ScoreRecorder::findTarget (const juce::String& selectedPatternId,
                                           const juce::ValueTree& selectedPart)
{
    auto& document = controller.getDocument();
    const auto patterns = document.getTree().getChildWithName (ids::PATTERNS);
    auto pattern = patterns.getChildWithProperty (ids::id, selectedPatternId);
    // An unknown or empty id falls back to the first pattern; with no patterns at all the result
    // is invalid and begin returns false.
    if (!pattern.isValid() || selectedPatternId.isEmpty())
        pattern = patterns.getChild (0);
    if (!pattern.isValid())
        return {};
    // A selected part counts only if it belongs to the chosen pattern; otherwise notes would land
    // in a pattern other than the selected one.
    if (selectedPart.isValid() && selectedPart.getParent() == pattern)
        return selectedPart;
    if (const auto first = pattern.getChildWithName (ids::PART); first.isValid())
        return first;
    const auto channelId = "ch-" + juce::Uuid().toString().substring (0, 8);
    const auto project = document.getTree();
    document.addChannel (channelId, "Rec", {}, 60, ProjectDocument::findMasterStripId (project));
    return document.findOrAddPart (pattern, channelId);
}

bool ScoreRecorder::begin (const juce::String& selectedPatternId, const juce::ValueTree& selectedPart)
{
    engine.droppedMidiEvents.store (0);
    held.clear();
    // Opened before the target is looked up, because findTarget may add a channel and a part,
    // which then belong to the same undo step as the notes.
    controller.getDocument().getUndoManager().beginNewTransaction ("Record");
    target = findTarget (selectedPatternId, selectedPart);
    return target.isValid();
}

void ScoreRecorder::take (const RecordedMidiEvent& event, std::vector<FinishedNote>& finished)
{
    // Returns the iterator after the erased entry, which lets the all-off loop erase while it
    // walks the map.
    const auto close = [&] (std::map<int, HeldNote>::iterator it)
    {
        finished.push_back ({ it->second.start, event.sample, it->second.note, it->second.velocity });
        return held.erase (it);
    };
    if (event.allOff)
    {
        for (auto it = held.begin(); it != held.end();)
            it = it->first / 128 == event.channel ? close (it) : std::next (it);
        return;
    }
    // One number per channel and pitch: channel 2, note 60 gives 316, and 316 / 128 gives back
    // channel 2 in the all-off test above.
    const int key = event.channel * 128 + event.note;
    // Runs for note-ons too, so striking a held key again ends the earlier note at that moment. A
    // note-off without a held note does nothing.
    if (const auto it = held.find (key); it != held.end())
        close (it);
    if (event.noteOn)
        held[key] = { event.sample, event.velocity, event.note };
}

void ScoreRecorder::drain()
{
    std::vector<RecordedMidiEvent> pending;
    auto& fifo = engine.recordedMidiFifo;
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    // The queue is a ring, so the waiting events may come as two blocks, the second starting after
    // the wrap. Reading them in this order keeps them in the order played.
    fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);
    for (int i = 0; i < size1; ++i)
        pending.push_back (engine.recordedMidi[(size_t) (start1 + i)]);
    for (int i = 0; i < size2; ++i)
        pending.push_back (engine.recordedMidi[(size_t) (start2 + i)]);
    // Released only after copying, since the writer may reuse the slots from here on.
    fifo.finishedRead (size1 + size2);

    std::vector<FinishedNote> finished;
    for (const auto& event : pending)
        take (event, finished);
    for (const auto& note : finished)
        writeRecordedNote (note.start, note.end, note.note, note.velocity);
}

void ScoreRecorder::end()
{
    // Must come first, so that note-offs already queued end their notes at the true time instead
    // of at the play position below.
    drain();
    const auto now = engine.playheadSample.load();
    for (const auto& [key, note] : std::map<int, HeldNote> (std::exchange (held, {})))
        writeRecordedNote (note.start, now, note.note, note.velocity);
    // Discards events that arrived after the drain, so they do not leak into the next recording.
    auto& fifo = engine.recordedMidiFifo;
    fifo.finishedRead (fifo.getNumReady());
}

void ScoreRecorder::writeRecordedNote (std::int64_t startSample, std::int64_t endSample, int note,
                                       int velocity)
{
    auto& document = controller.getDocument();
    // The part may have left the document since begin, for example through undo or a change of
    // project; the note is then dropped.
    if (!target.hasType (ids::PART) || target.getRoot() != document.getTree())
        return;
    const auto length = (juce::int64) target.getParent().getProperty (ids::length, 3840);
    // A zero length would make the remainder below divide by zero.
    if (length <= 0)
        return;
    const auto& map = engine.tempoMap;
    const auto sampleRate = rate();
    const double startTicks = map.samplesToTicks (startSample, sampleRate);
    double endTicks = map.samplesToTicks (endSample, sampleRate);
    // With a loop from tick 0 to 3840, a note from 3600 to 240 gets its end moved to 4080 and so
    // lasts 480 ticks. One loop length is added, however many laps passed.
    if (endSample < startSample && activeLoop)
        // Playback wrapped at the loop end between the note-on and its note-off.
        if (const auto loop = activeLoop(); loop && loop->second > loop->first)
            endTicks += (double) (loop->second - loop->first);

    // In a pattern of 3840 ticks, a start at 4000 becomes 160. The remainder keeps the sign in
    // C++, so -100 needs the length added and becomes 3740.
    auto startTick = (juce::int64) startTicks % length;
    if (startTick < 0)
        startTick += length;
    const auto span = (juce::int64) (endTicks - startTicks);
    // Measured from the unfolded ticks, then held between one tick and the pattern's length, so a
    // very short note still has a duration.
    const auto noteLength = (int) juce::jlimit<juce::int64> (1, length, span);
    document.addNote (target, startTick, noteLength, juce::jlimit (0, 127, note),
                      juce::jlimit (1, 127, velocity));
}
} // namespace mirelo
