// Standard MIDI File export of the arranged song or of one pattern, format 1, at the project's
// own timebase, with the Conductor track first.

#include "app/interchange/midi/MidiFileInterop.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/timebase/ClipWindow.h"
#include "app/project/timebase/TimeBaseMath.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace mirelo
{
namespace
{
// Flattens a looping, clipped arrangement or a single pattern into tracks of timed channel events
// and writes them as one MIDI file. Both exports check their limits, gather notes and controllers
// into TrackEvents, and let finish sort these into a sequence. The Conductor track has to go into
// the file before the note tracks. Song export merges the parts of a channel into one track,
// whereas pattern export gives each part its own. The destination is touched last, by
// writeMidiFile, so a failed check leaves an existing file alone.
constexpr juce::int64 maxExportNotes = 500000;
constexpr juce::int64 maxExportControllers = 500000;
// With the Conductor added, 255 channels make 256 tracks, the same total that maxPatternTracks
// allows, as that limit counts the Conductor too.
constexpr int maxSongChannels = 255;
constexpr int maxPatternTracks = 256;
constexpr juce::int64 maxTick = 2147483647;
constexpr int outputBufferBytes = 32768;

const char* const invalidNote = "The project contains an invalid MIDI note.";

/** A channel event waiting for its place in the track: three bytes at a tick. */
struct PendingEvent
{
    juce::int64 tick;
    juce::uint8 status, first, second;

    // The low four bits of the status hold the channel, so they are masked off. The test is
    // sufficient here because addNote writes real note-off events, not note-ons with velocity 0.
    bool isNoteOff() const noexcept { return (status & 0xf0) == 0x80; }
};

/** One note track being filled; events at one tick keep the order they were added in, except
    that note-offs go first, so a note starting where another on its key ends is not cut. */
struct TrackEvents
{
    juce::String name;
    juce::ValueTree channel;
    juce::String channelId;
    // Stays 0 until the first note, then holds that note's channel, 1 to 16. Controllers do not
    // set it.
    int firstUsedChannel = 0;
    // Set and read by the song export; the pattern export leaves it false.
    bool muted = false;
    std::vector<PendingEvent> events;

    void add (juce::int64 tick, int status, int first, int second)
    {
        events.push_back ({ tick, (juce::uint8) status, (juce::uint8) first, (juce::uint8) second });
    }

    // Channels are 1 to 16 here but 0 to 15 in the status byte, so a note on channel 10 becomes
    // 0x99 and 0x89. Callers pass an off tick later than the on tick; with equal ticks the sort in
    // finish would put the note-off before its own note-on.
    void addNote (juce::int64 on, juce::int64 off, int key, int velocity, int midiChannel)
    {
        if (firstUsedChannel == 0)
            firstUsedChannel = midiChannel;
        add (on, 0x90 | (midiChannel - 1), key, velocity);
        add (off, 0x80 | (midiChannel - 1), key, 0);
    }

    void addController (juce::int64 tick, const MidiFileInterop::ControllerEvent& event)
    {
        add (tick, 0xb0 | (event.midiChannel - 1), event.controller, event.value);
    }

    // Sorts the events in place, then copies them into a sequence. addEvent searches back from the
    // end for the right position, so feeding it sorted events makes each insertion a cheap append.
    juce::MidiMessageSequence finish (bool withProgram, juce::int64 endTick)
    {
        std::stable_sort (events.begin(), events.end(),
                          [] (const PendingEvent& a, const PendingEvent& b)
                          {
                              if (a.tick != b.tick)
                                  return a.tick < b.tick;
                              // True for just one of the two orders, as the sort requires; for two
                              // events of the same sort it is false both ways, and the stable sort
                              // keeps them as they were added.
                              return a.isNoteOff() && !b.isNoteOff();
                          });
        juce::MidiMessageSequence sequence;
        sequence.addEvent (juce::MidiMessage::textMetaEvent (3, name), 0);
        for (const auto& event : events)
            sequence.addEvent (
                juce::MidiMessage (event.status, event.first, event.second, (double) event.tick));
        // A track without notes has no channel to send a program on, and channel 10 is left out
        // because its programs choose drum kits, not instruments.
        if (withProgram)
            if (const auto program = MidiFileInterop::programFor (channel);
                program && firstUsedChannel > 0 && firstUsedChannel != 10)
                sequence.addEvent (juce::MidiMessage::programChange (firstUsedChannel, *program), 0);
        // Added last, so it lands behind note-offs at the same tick. The exports cut notes at the
        // end of their range, which keeps events from falling after it.
        sequence.addEvent (juce::MidiMessage::endOfTrack(), (double) endTick);
        return sequence;
    }
};

MidiFileIoResult failure (const juce::String& sentence)
{
    return { false, sentence, 0, 0 };
}

// The header stores ticks per quarter note in 15 bits; the top bit of that field switches to SMPTE
// timing.
bool ppqIsRepresentable (int ppq)
{
    return ppq >= 1 && ppq <= 32767;
}

// A stored channel counts from 0 and wins over the assigned one, so 9 becomes 10. The values -1
// and 16, which readNote leaves for missing or out-of-range channels, fall back to the assigned
// channel.
int noteChannel (const MidiFileInterop::ExportNote& note, int assigned)
{
    return note.channel >= 0 && note.channel <= 15 ? note.channel + 1 : juce::jlimit (1, 16, assigned);
}

/** a + b, but at most limit, for b >= 0: a stored length or pattern length may be as large as
    an int64 holds, so the sum itself must never be formed when it passes the limit. */
juce::int64 plusAtMost (juce::int64 a, juce::int64 b, juce::int64 limit)
{
    // With a = 900, b = 200 and limit = 1000 there is room for 100, so the result is 1000; with b
    // = 50 it is 950.
    return b >= limit - a ? limit : a + b;
}

/** The next loop occurrence of an item, while it still starts inside the item. */
std::optional<juce::int64> nextOccurrence (juce::int64 offset, juce::int64 patternLength,
                                           juce::int64 itemLength, bool looped)
{
    // Compares with the room left so that offset + patternLength is formed only when it fits. With
    // a pattern of 384 in an item of 1000, offset 0 leads to 384 and then 768, where 232 ticks
    // remain and the loop ends.
    if (!looped || patternLength >= itemLength - offset)
        return std::nullopt;
    return offset + patternLength;
}

// Velocity 0 passes as valid in readNote, but a MIDI note-on with velocity 0 means note-off, so it
// is raised to 1.
int clampedVelocity (const MidiFileInterop::ExportNote& note)
{
    return juce::jlimit (1, 127, note.velocity);
}

/** The NOTE nodes of a part, in document order, with their positions. */
template <typename Visit>
bool forEachNote (const juce::ValueTree& part, Visit&& visit)
{
    // The position runs on across all NOTES children of the part and counts notes the visitor
    // skips or rejects. Selected note indices are compared with it, so a change in counting would
    // select other notes.
    int index = 0;
    for (const auto& notes : part)
        if (notes.hasType (ids::NOTES))
            for (const auto& note : notes)
                if (note.hasType (ids::NOTE))
                    if (!visit (note, index++))
                        return false;
    return true;
}

/** The value each (channel, controller) had before the window, for pairs not set exactly at
    its first tick; ordered by channel, then controller. */
std::vector<MidiFileInterop::ControllerEvent>
chaseEvents (const std::vector<MidiFileInterop::ControllerEvent>& events, juce::int64 windowStart)
{
    // Events must arrive in tick order, as collectControllerEvents returns them, because a later
    // event overwrites an earlier one. For a window at 96, values 10 at tick 0 and 64 at tick 48
    // leave 64; a further event at exactly 96 makes the chased one needless.
    std::map<std::pair<int, int>, MidiFileInterop::ControllerEvent> last;
    std::set<std::pair<int, int>> setAtStart;
    for (const auto& event : events)
    {
        const std::pair<int, int> key { event.midiChannel, event.controller };
        if (event.tick < windowStart)
            last[key] = event;
        else if (event.tick == windowStart)
            setAtStart.insert (key);
    }
    std::vector<MidiFileInterop::ControllerEvent> chased;
    for (const auto& [key, event] : last)
        if (setAtStart.count (key) == 0)
            chased.push_back (event);
    return chased;
}

MidiFileInterop::SwingTiming swingFor (const juce::ValueTree& pattern, juce::int64 length, int ppq,
                                       const MidiExportOptions& options)
{
    // The swing grid is a sixteenth note, a quarter of the PPQ, and is kept at 1 or more for a PPQ
    // below 4. A pattern without a swing value gets 50, which is straight time.
    return { length, std::max (ppq / 4, 1),
             clampSwingPercent (static_cast<double> (pattern.getProperty (ids::swing, 50.0))),
             options.timing == MidiExportTiming::AsPlayed };
}

// Returns an invalid tree when nothing matches. Callers read the length first, which then falls
// back to 0, and test validity afterwards.
juce::ValueTree findPattern (const ProjectDocument& document, const juce::String& id)
{
    for (const auto& pattern : document.getTree().getChildWithName (ids::PATTERNS))
        if (pattern.hasType (ids::PATTERN) && pattern[ids::id].toString() == id)
            return pattern;
    return {};
}

/** The MIDI channels of the project's channels, worked out once per export. */
struct ChannelLookup
{
    std::map<juce::String, juce::int32> channels;

    explicit ChannelLookup (const ProjectDocument& document)
        : channels (MidiFileInterop::midiChannels (document))
    {
    }

    // Falls back to channel 1, the same answer midiChannelFor gives for an unknown id.
    int operator() (const juce::String& channelId) const
    {
        const auto found = channels.find (channelId);
        return found != channels.end() ? found->second : 1;
    }
};
} // namespace

juce::int64 MidiFileInterop::SwingTiming::apply (juce::int64 tick) const
{
    // Moves a note only when it sits exactly on the second sixteenth of a pair. At 96 ppq a
    // sixteenth is 24 ticks, so 24, 72 and 120 can move, while 48 and 70 stay.
    if (!asPlayed || tick < 0 || sixteenth <= 0 || tick % (2 * sixteenth) != sixteenth)
        return tick;
    // The percentage is the share of a pair of sixteenths that passes before the second one
    // sounds. With sixteenths of 24 ticks, 50 gives a shift of 24 and changes nothing; 75 gives
    // 36, so tick 72 becomes 48 + 36 = 84. The cap at the pattern length minus one keeps a late
    // off-beat from sliding past the end of its pattern.
    const auto shift =
        static_cast<juce::int64> (std::round (swingPercent * 2.0 * (double) sixteenth / 100.0));
    return patternLength > 0 ? plusAtMost (tick - sixteenth, shift, patternLength - 1)
                             : (tick - sixteenth) + shift;
}

MidiFileInterop::ExportNote MidiFileInterop::readNote (const juce::ValueTree& node)
{
    // Read through pointers: a song may hold half a million notes, and copying every value
    // first would cost more than the rest of the export.
    auto read = [&node] (const juce::Identifier& name, juce::int64 fallback)
    {
        const auto* value = node.getPropertyPointer (name);
        return value != nullptr ? static_cast<juce::int64> (*value) : fallback;
    };
    ExportNote note;
    note.start = read (ids::t, -1);
    note.length = std::max<juce::int64> (1, read (ids::d, 0));
    // Values are clamped to just outside the legal range before they are narrowed to int. A stored
    // key of 4294967356 would otherwise wrap round to 60 and look valid; here it becomes 128 and
    // is rejected below.
    note.key = static_cast<int> (juce::jlimit<juce::int64> (-1, 128, read (ids::n, -1)));
    note.velocity = static_cast<int> (juce::jlimit<juce::int64> (-1, 128, read (ids::v, 100)));
    note.channel = static_cast<int> (juce::jlimit<juce::int64> (-1, 16, read (ids::ch, -1)));
    // A missing start or key makes the note invalid, which ends the export, whereas a missing
    // velocity reads as 100 and a missing length as 1. The channel is not tested, since
    // noteChannel has a fallback for it.
    note.valid =
        note.start >= 0 && note.key >= 0 && note.key <= 127 && note.velocity >= 0 && note.velocity <= 127;
    return note;
}

std::vector<MidiFileInterop::ControllerEvent>
MidiFileInterop::collectControllerEvents (const juce::ValueTree& part, int assignedChannel)
{
    std::vector<ControllerEvent> events;
    for (const auto& controls : part)
        if (controls.hasType (ids::CONTROLS))
            for (const auto& cc : controls)
            {
                if (!cc.hasType (ids::CC))
                    continue;
                const auto tick = static_cast<juce::int64> (cc.getProperty (ids::t, -1));
                const int number = cc.getProperty (ids::num, -1), value = cc.getProperty (ids::val, -1);
                const int channel = cc.getProperty (ids::ch, -1);
                // An unusable controller event is skipped, unlike an invalid note, which fails the
                // whole export.
                if (tick < 0 || number < 0 || number > 127 || value < 0 || value > 127)
                    continue;
                events.push_back (
                    { tick, number, value,
                      channel >= 0 && channel <= 15 ? channel + 1 : juce::jlimit (1, 16, assignedChannel) });
            }
    // chaseEvents needs tick order, and the stable sort lets the later of two events at one tick
    // in the document stay the later one.
    std::stable_sort (events.begin(), events.end(),
                      [] (const auto& a, const auto& b) { return a.tick < b.tick; });
    return events;
}

// Returns an empty string on success, otherwise the sentence to show. The file is written in full
// under a temporary name and takes the destination's place only once that has succeeded.
juce::String MidiFileInterop::writeMidiFile (const juce::MidiFile& file, const juce::File& destination)
{
    if (destination.getFullPathName().isEmpty() || !destination.getParentDirectory().isDirectory() ||
        destination.isDirectory())
        return "The MIDI export destination is invalid.";
    // A sibling file shares the destination's folder, so the final step can be a rename instead of
    // a copy. The random suffix keeps two exports to one target from writing to the same temporary
    // file.
    const auto temporary =
        destination.getSiblingFile ("." + destination.getFileName() + ".part-" +
                                    juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    juce::String sentence;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary, outputBufferBytes);
        // Flushing before the status is read brings out errors from data still in the buffer, such
        // as a full disk.
        if (!stream->openedOk())
            sentence = "The MIDI export temporary file could not be opened.";
        else if (!file.writeTo (*stream, 1) || (stream->flush(), stream->getStatus().failed()))
            sentence = "The MIDI file could not be written.";
        // Closes the file before the rename; Windows refuses to move a file that is still open for
        // writing.
        stream.reset();
        // replaceFileIn renames over the old file in one step; moveFileTo deletes it first, so a
        // failing rename would lose it.
        if (sentence.isEmpty() && !temporary.replaceFileIn (destination))
            sentence = "The completed MIDI export could not replace the destination.";
    }
    // After a successful rename there is nothing left under this name; after a failure this
    // removes the partial file.
    temporary.deleteFile();
    return sentence;
}

// Creates a track for each channel first, then walks the arrangement and adds each item's notes
// and controllers to the track of the part's channel. Channels that end up silent or muted still
// appear as tracks without notes.
MidiFileIoResult MidiFileInterop::exportSong (ProjectDocument& document, const juce::File& target,
                                              const MidiExportOptions& options)
{
    const int ppq = document.getPpq();
    if (!ppqIsRepresentable (ppq))
        return failure ("The project PPQ cannot be represented as MIDI.");

    const ChannelLookup midiChannel (document);
    std::vector<TrackEvents> tracks;
    for (const auto& channel : document.getTree().getChildWithName (ids::CHANNELS))
    {
        const auto id = channel[ids::id].toString();
        if (!channel.hasType (ids::CHANNEL) || id.isEmpty())
            continue;
        if (static_cast<int> (tracks.size()) >= maxSongChannels)
            return failure ("The song exceeds the 255-channel MIDI export limit.");
        TrackEvents track;
        track.channelId = id;
        track.channel = channel;
        track.muted = isStripRouteMuted (document, channel[ids::mixer].toString());
        track.name =
            trackNameFor (channel[ids::name].toString(), "Channel " + juce::String (tracks.size() + 1));
        tracks.push_back (std::move (track));
    }
    if (tracks.empty())
        return failure ("The song has no MIDI channels to export.");
    // Hands out pointers into the vector, so no track may be added once this is in use. If two
    // channels share an id, the first one receives the events.
    auto trackFor = [&tracks] (const juce::String& id) -> TrackEvents*
    {
        for (auto& track : tracks)
            if (track.channelId == id)
                return &track;
        return nullptr;
    };

    juce::int64 notesWritten = 0, controllersWritten = 0, songEnd = 0;
    for (const auto& arrangeTrack : document.getTree().getChildWithName (ids::ARRANGEMENT))
    {
        if (!arrangeTrack.hasType (ids::ARRTRACK))
            continue;
        // Mutes act at three levels: the arrangement track or its mixer route here, the item
        // below, and the route of the instrument channel, which is checked for each part.
        const bool trackMuted = static_cast<bool> (arrangeTrack.getProperty (ids::mute, false)) ||
                                isStripRouteMuted (document, arrangeTrack[ids::mixer].toString());
        for (const auto& item : arrangeTrack)
        {
            if (!item.hasType (ids::ITEM) || item[ids::itemType].toString() != "pattern")
                continue;
            const bool itemMuted = trackMuted || static_cast<bool> (item.getProperty (ids::mute, false));
            // Leaving before songEnd is updated means that a skipped item does not lengthen the
            // song. An item whose parts are muted through their channels still does.
            if (itemMuted && !options.includeMutedParts)
                continue;
            const auto pattern = findPattern (document, item[ids::ref].toString());
            const auto L = static_cast<juce::int64> (pattern.getProperty (ids::length, 0));
            const auto P = static_cast<juce::int64> (item.getProperty (ids::start, 0));
            const auto Q = static_cast<juce::int64> (item.getProperty (ids::length, 0));
            if (!pattern.isValid() || L <= 0 || P < 0 || Q <= 0)
                continue;
            // L is the pattern length, P and Q are the item's start and length, and S is where in
            // the pattern the item begins, held inside the pattern.
            const auto S = juce::jlimit<juce::int64> (
                0, L - 1, static_cast<juce::int64> (item.getProperty (ids::clipStart, 0)));
            const bool looped = static_cast<bool> (item.getProperty (ids::loop, true));
            // P is tested first so that maxTick - P cannot go negative, and P + Q is not formed
            // until it is known to fit.
            if (P > maxTick || Q > maxTick - P)
                return failure ("The arranged MIDI timeline is too long for a Standard MIDI File.");
            songEnd = std::max (songEnd, P + Q);
            const auto swing = swingFor (pattern, L, ppq, options);

            for (const auto& part : pattern)
            {
                if (!part.hasType (ids::PART))
                    continue;
                const auto channelId = part[ids::channel].toString();
                auto* track = trackFor (channelId);
                // A part that refers to a channel without a track is passed over without an error.
                if (track == nullptr || (track->muted && !options.includeMutedParts))
                    continue;
                const int assigned = midiChannel (channelId);

                bool invalid = false, tooMany = false;
                forEachNote (part,
                             [&] (const juce::ValueTree& node, int)
                             {
                                 const auto note = readNote (node);
                                 // Sets the flag and returns false in one expression, which stops
                                 // the walk; the message is chosen after it ends.
                                 if (!note.valid)
                                     return !(invalid = true);
                                 auto offset = computeClipWindow (swing.apply (note.start), S, L, Q, looped);
                                 // Each round writes one loop repeat. With L = 384, Q = 1000 and a
                                 // first offset of 100, the note starts at 100, 484 and 868; with
                                 // a length of 200, the last one is cut at 1000 instead of running
                                 // to 1068.
                                 for (auto o = offset; o && *o < Q; o = nextOccurrence (*o, L, Q, looped))
                                 {
                                     const auto end = plusAtMost (*o, note.length, Q);
                                     track->addNote (P + *o, P + end, note.key, clampedVelocity (note),
                                                     noteChannel (note, assigned));
                                     // Repeats count towards the limit one by one, so a short
                                     // pattern looped through a long item can reach it with few
                                     // stored notes.
                                     if (++notesWritten > maxExportNotes)
                                         return !(tooMany = true);
                                 }
                                 return true;
                             });
                if (invalid)
                    return failure (invalidNote);
                if (tooMany)
                    return failure ("The song exceeds the 500,000-note export limit.");

                const auto events = collectControllerEvents (part, assigned);
                // An item that starts inside its pattern would otherwise miss controller values
                // set earlier, such as a volume at tick 0. They are sent at the item's start; with
                // S = 0 there is nothing earlier to fetch.
                if (S > 0)
                    for (const auto& event : chaseEvents (events, S))
                        track->addController (P, event);
                for (const auto& event : events)
                {
                    std::optional<juce::int64> offset;
                    // Events from the clip start on play in the first pass. Earlier ones are first
                    // heard after the loop wraps: with L = 384 and S = 96, an event at 96 lands at
                    // 0 and one at 24 lands at 24 + 384 - 96 = 312. Without looping they are left
                    // to the chased values above.
                    if (event.tick >= S)
                        offset = event.tick - S;
                    else if (looped)
                    {
                        if (event.tick > std::numeric_limits<juce::int64>::max() - L)
                            return failure ("An arranged MIDI occurrence is too large.");
                        if (event.tick + L >= S)
                            offset = event.tick + L - S;
                    }
                    for (auto o = offset; o && *o < Q; o = nextOccurrence (*o, L, Q, looped))
                    {
                        track->addController (P + *o, event);
                        if (++controllersWritten > maxExportControllers)
                            return failure ("The song exceeds the 500,000-controller-event export limit.");
                    }
                }
            }
        }
    }
    // Controllers alone do not make a song; at least one note must have been written.
    if (notesWritten == 0)
        return failure ("The song contains no arranged MIDI notes.");

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ppq);
    juce::String error;
    if (!writeConductorTrack (file, document, options, 0, songEnd, songEnd, error))
        return failure (error);
    // All tracks end at the same tick, including those whose last note falls earlier.
    for (auto& track : tracks)
        file.addTrack (track.finish (options.includeProgramChanges, songEnd));
    if (const auto sentence = writeMidiFile (file, target); sentence.isNotEmpty())
        return failure (sentence);
    // The track count includes the Conductor.
    return { true, {}, notesWritten, file.getNumTracks() };
}

// Settles the range first, either from the options or from the selected notes, then writes one
// track per part with that range moved to tick 0. Mutes are not consulted here.
MidiFileIoResult MidiFileInterop::exportPattern (ProjectDocument& document, const juce::String& patternId,
                                                 const juce::File& target, const MidiExportOptions& options)
{
    const auto pattern = findPattern (document, patternId);
    const auto L = static_cast<juce::int64> (pattern.getProperty (ids::length, 0));
    if (!pattern.isValid() || L <= 0)
        return failure ("Choose a valid pattern to export.");
    if (L > maxTick)
        return failure ("The pattern is too long for a Standard MIDI File.");
    const int ppq = document.getPpq();
    if (!ppqIsRepresentable (ppq))
        return failure ("The project PPQ cannot be represented as MIDI.");

    const auto swing = swingFor (pattern, L, ppq, options);
    const bool hasSelection = !options.selectedNoteIndices.empty();
    const std::set<juce::int32> selected (options.selectedNoteIndices.begin(),
                                          options.selectedNoteIndices.end());
    // An empty channel id lets every part through. Note positions start again at 0 in each part,
    // so without a channel id an index of 3 picks the fourth note of each part.
    auto passesFilter = [&options] (const juce::ValueTree& part)
    {
        return part.hasType (ids::PART) && (options.selectionChannelId.isEmpty() ||
                                            part[ids::channel].toString() == options.selectionChannelId);
    };

    juce::int64 start = juce::jlimit<juce::int64> (0, L - 1, options.rangeStartTicks);
    // An end that is unset, or at or past the pattern's end, means the whole pattern from start
    // on.
    juce::int64 end = options.rangeEndTicks > 0 && options.rangeEndTicks < L ? options.rangeEndTicks : L;
    // A selection without an explicit end takes the other branch, where the range shrinks to fit
    // the selected notes and any given start is replaced.
    if (!hasSelection || options.rangeEndTicks > 0)
    {
        if (start >= end)
            return failure ("The range to export is empty.");
    }
    else
    {
        juce::int64 lowest = std::numeric_limits<juce::int64>::max(), highest = -1;
        bool invalid = false;
        for (const auto& part : pattern)
            if (passesFilter (part))
                forEachNote (part,
                             [&] (const juce::ValueTree& node, int index)
                             {
                                 if (selected.count (index) == 0)
                                     return true;
                                 const auto note = readNote (node);
                                 if (!note.valid)
                                     return !(invalid = true);
                                 // Measured with swing applied, because the notes are placed with
                                 // swing later; unswung bounds could cut off a delayed note.
                                 // Selected notes at 96 with length 48 and at 240 with length 96
                                 // give a range of 96 to 336.
                                 const auto at = swing.apply (note.start);
                                 lowest = std::min (lowest, at);
                                 highest = std::max (highest, plusAtMost (at, note.length, L));
                                 return true;
                             });
        if (invalid)
            return failure (invalidNote);
        // highest stays at -1 when no index matched a note. The second test catches notes at or
        // beyond the pattern's end, whose end is capped at L.
        if (highest < 0 || lowest >= highest)
            return failure ("The selection contains no MIDI notes.");
        start = lowest;
        end = highest;
    }

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ppq);
    juce::String error;
    if (!writeConductorTrack (file, document, options, start, end, end - start, error))
        return failure (error);

    const ChannelLookup midiChannel (document);
    juce::int64 notesWritten = 0;
    for (const auto& part : pattern)
    {
        if (!passesFilter (part))
            continue;
        const auto channelId = part[ids::channel].toString();
        TrackEvents track;
        track.channel = findChannel (document, channelId);
        // The Conductor is already in the file, so the count is 1 for the first part and its
        // fallback name is Part 1. An unknown channel gives an empty name and ends up here too.
        track.name =
            trackNameFor (track.channel[ids::name].toString(), "Part " + juce::String (file.getNumTracks()));
        const int assigned = midiChannel (channelId);

        bool invalid = false, tooMany = false;
        forEachNote (part,
                     [&] (const juce::ValueTree& node, int index)
                     {
                         // Comes before the note is read, so an invalid note outside the selection
                         // does not fail the export.
                         if (hasSelection && selected.count (index) == 0)
                             return true;
                         const auto note = readNote (node);
                         if (!note.valid)
                             return !(invalid = true);
                         const auto at = swing.apply (note.start);
                         // A note that began before the range is left out even if it would still
                         // be sounding, while one that crosses the end is shortened. For a range
                         // of 384 to 768, a note at 700 with length 200 is written from 316 to
                         // 384.
                         if (at < start || at >= end)
                             return true;
                         track.addNote (at - start, plusAtMost (at, note.length, end) - start, note.key,
                                        clampedVelocity (note), noteChannel (note, assigned));
                         return !(tooMany = ++notesWritten > maxExportNotes);
                     });
        if (invalid)
            return failure (invalidNote);
        if (tooMany)
            return failure ("The pattern exceeds the 500,000-note export limit.");

        // Exporting selected notes leaves controllers out altogether.
        if (!hasSelection)
        {
            const auto events = collectControllerEvents (part, assigned);
            // Controller values set before the range are repeated at tick 0, so that the excerpt
            // starts in the state the pattern had reached there.
            if (start > 0)
                for (const auto& event : chaseEvents (events, start))
                    track.addController (0, event);
            for (const auto& event : events)
                if (event.tick >= start && event.tick < end)
                    track.addController (event.tick - start, event);
        }
        file.addTrack (track.finish (options.includeProgramChanges, end - start));
        // Tested after the track is added and with the Conductor counted, so 255 parts pass and
        // the next one fails.
        if (file.getNumTracks() > maxPatternTracks)
            return failure ("The pattern exceeds the 256-track MIDI export limit.");
    }
    if (notesWritten == 0)
        return failure (hasSelection ? "The selection contains no MIDI notes."
                                     : "The selected pattern contains no MIDI notes.");
    if (const auto sentence = writeMidiFile (file, target); sentence.isNotEmpty())
        return failure (sentence);
    return { true, {}, notesWritten, file.getNumTracks() };
}
} // namespace mirelo
