// Standard MIDI File reading: formats 0 and 1 with metrical timing, notes paired first in,
// first out per channel and key, one stream per track and channel that holds notes.

#include "app/interchange/midi/MidiFileInterop.h"
#include "app/interchange/midi/MidiFileLayout.h"
#include "platform/Utf8Check.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <deque>
#include <map>

namespace mirelo
{
namespace
{
// The error sentences in parse and readFile spell out the track, event, note, byte and stream
// limits, so a changed number needs its sentence changed too.
constexpr int maxTracks = 256;
constexpr int maxEvents = 1000000;
constexpr juce::int64 maxNotes = 500000;
constexpr juce::int64 maxFileBytes = 67108864;
constexpr size_t maxStreams = 128;
constexpr int nameLimit = 128;

// The start stays in unscaled file ticks; rounding to project ticks waits until the note is
// closed.
struct OpenNote
{
    double start;
    int velocity;
};

/** Note-offs met before the note-on they close, at one time, for one channel and key. */
struct EarlyOff
{
    bool active = false;
    double time = 0;
    int count = 0;
};

// What one track holds for one channel. An entry can exist with controllers or a program but no
// notes, and program stays -1 until a program change is met.
struct ChannelNotes
{
    std::vector<PreparedMidiNote> notes;
    std::vector<PreparedMidiController> controllers;
    int program = -1;
};

// Both slash styles are cut, then the last extension: "songs/My.Tune.mid" gives "My.Tune". A name
// with nothing before its only dot, such as ".mid", ends up empty and takes the fallback.
juce::String importName (const juce::String& sourceName)
{
    auto name = sourceName.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    if (name.containsChar ('.'))
        name = name.upToLastOccurrenceOf (".", false, false);
    name = name.trim();
    return (name.isEmpty() ? juce::String ("Imported MIDI") : name).substring (0, nameLimit);
}

/** The whole stream, read only when it is no larger than the import limit. */
bool readBounded (juce::InputStream& stream, juce::MemoryBlock& bytes)
{
    // A stream that can't tell its length reports a negative one and passes this test. Asking for
    // one byte more than the limit then reveals an oversized stream without reading all of it.
    const auto declared = stream.getTotalLength();
    if (declared > maxFileBytes)
        return false;
    stream.readIntoMemoryBlock (bytes, (ssize_t) maxFileBytes + 1);
    return (juce::int64) bytes.getSize() <= maxFileBytes;
}
/** Counts an event that is not a note or a track name, keeping what the import still uses:
    tempo, meter and the first key, and the controllers of each channel. */
void countSkipped (const juce::MidiMessage& message, double time, double scale, PreparedMidiImport& out,
                   std::map<int, ChannelNotes>& channels)
{
    // Everything is counted first, even what is kept. parse later takes back the controllers that
    // leave with a stream.
    ++out.skippedTotal;
    auto& skipped = out.skipped;
    juce::int64 tick = 0;
    const int channel = message.getChannel() - 1;
    if (message.isTempoMetaEvent())
    {
        ++skipped.tempoMeterKey;
        const double secondsPerQuarter = message.getTempoSecondsPerQuarterNote();
        // Half a second per quarter note becomes 60 / 0.5 = 120 bpm. The quotient needs the test
        // for a positive value, and a time that can't be converted drops the change without
        // failing here.
        if (secondsPerQuarter > 0 && MidiFileInterop::toProjectTicks (time, scale, tick))
            out.tempoChanges.push_back ({ tick, 60.0 / secondsPerQuarter });
    }
    else if (message.isTimeSignatureMetaEvent())
    {
        ++skipped.tempoMeterKey;
        // The denominator is stored as a power of two; JUCE shifts by whatever the file holds, so
        // a power that does not fit an int is read here as no denominator at all.
        int numerator = 0, denominator = 0;
        if (message.getMetaEventLength() >= 2)
        {
            const auto* data = message.getMetaEventData();
            numerator = data[0];
            denominator = data[1] <= 30 ? 1 << data[1] : 0;
        }
        // Stored bytes 6 and 3 give 6/8, as 1 << 3 is 8. A zero numerator or denominator is
        // counted but not kept, so later bar arithmetic gets no zero from here.
        if (numerator >= 1 && denominator >= 1 && MidiFileInterop::toProjectTicks (time, scale, tick))
            out.meterChanges.push_back ({ tick, numerator, denominator });
    }
    else if (message.isKeySignatureMetaEvent())
    {
        ++skipped.tempoMeterKey;
        // The first one met wins, and tracks are read one after another, so a key in an earlier
        // track beats one at an earlier time in a later track.
        if (!out.keySignature)
            out.keySignature = MidiKeySignature { message.getKeySignatureNumberOfSharpsOrFlats(),
                                                  !message.isKeySignatureMajorKey() };
    }
    else if (message.isController())
    {
        ++skipped.controllers;
        if (channel >= 0 && channel <= 15 && MidiFileInterop::toProjectTicks (time, scale, tick))
            channels[channel].controllers.push_back ({ tick,
                                                       juce::jlimit (0, 127, message.getControllerNumber()),
                                                       juce::jlimit (0, 127, message.getControllerValue()) });
    }
    else if (message.isPitchWheel())
    {
        ++skipped.pitchBends;
    }
    else if (message.isProgramChange())
    {
        ++skipped.programChanges;
        // The first program change on the channel within this track decides the instrument, even
        // if it comes after some notes; later ones are only counted.
        if (channel >= 0 && channel <= 15 && channels[channel].program < 0)
            channels[channel].program = message.getProgramChangeNumber();
    }
    else if (message.isAftertouch() || message.isChannelPressure())
    {
        ++skipped.aftertouch;
    }
    else if (message.isSysEx())
    {
        ++skipped.systemExclusive;
    }
    else
    {
        ++skipped.other;
    }
}
} // namespace

// With a project PPQ of 240 and a file division of 480 the scale is 0.5, so file time 5 becomes
// 2.5 and rounds to 3. On failure ticks keeps its old value.
bool MidiFileInterop::toProjectTicks (double fileTime, double scale, juce::int64& ticks)
{
    if (!std::isfinite (fileTime) || fileTime < 0 || !std::isfinite (scale) || scale <= 0)
        return false;
    const double rounded = std::round (fileTime * scale);
    // The range is tested on the double, before the cast, because converting an out-of-range
    // double to an integer is undefined.
    if (!std::isfinite (rounded) || rounded < 0 || rounded > 2147483647.0)
        return false;
    ticks = static_cast<juce::int64> (rounded);
    return true;
}

// A stream without notes ends with lowestKey 127 above highestKey 0 and both ticks 0, so callers
// must check for notes before using the key range.
void MidiFileInterop::updateStreamBounds (PreparedMidiStream& stream)
{
    stream.lowestKey = 127;
    stream.highestKey = 0;
    stream.firstTick = 0;
    stream.endTick = 0;
    for (size_t i = 0; i < stream.notes.size(); ++i)
    {
        const auto& note = stream.notes[i];
        stream.lowestKey = std::min (stream.lowestKey, note.pitch);
        stream.highestKey = std::max (stream.highestKey, note.pitch);
        // The first note seeds the minimum; starting from the 0 set above would keep firstTick at
        // 0 for good.
        stream.firstTick = i == 0 ? note.tick : std::min (stream.firstTick, note.tick);
        // Each note is looked at because a long early note can end after the last one starts.
        stream.endTick = std::max (stream.endTick, note.tick + note.duration);
    }
}

// Works in stages: read within the size limit, check the raw layout, let JUCE build the events,
// then pair notes track by track and turn each channel with notes into a stream. Times stay in
// file ticks until a note or event is stored.
bool MidiFileInterop::parse (juce::InputStream& stream, int ppq, const juce::String& sourceName,
                             PreparedMidiImport& out, juce::String& error)
{
    out = {};
    error.clear();
    // Clears out on each failure, so a caller never gets the streams of a half-read file. It
    // returns false so that a check can return it directly.
    auto fail = [&] (const char* sentence)
    {
        out = {};
        error = sentence;
        return false;
    };

    if (ppq < 1 || ppq > 32767)
        return fail ("The project PPQ cannot be represented as MIDI.");

    juce::MemoryBlock bytes;
    if (!readBounded (stream, bytes))
        return fail ("The MIDI file is empty or exceeds the 64 MB import limit.");

    // The events are counted from the raw bytes first: the reader below makes an object for
    // every event, so a hostile file must not reach it with millions of them.
    const auto layout = scanMidiFileLayout (bytes, maxEvents);
    // This test comes first because the other layout fields may still hold their defaults when the
    // scan stopped early.
    if (!layout.wellFormed)
        return fail ("The MIDI file is malformed.");
    if (layout.format >= 2)
        return fail ("MIDI format 2 independent sequences are not supported.");
    if (layout.timeFormat <= 0)
        return fail ("SMPTE-timed MIDI files are not supported; use a PPQN file.");
    if (layout.trackCount < 1 || layout.trackCount > maxTracks)
        return fail ("The MIDI file has no tracks or exceeds the 256-track limit.");
    if (layout.eventCount > maxEvents)
        return fail ("The MIDI file exceeds the 1,000,000-event limit.");

    juce::MidiFile file;
    int format = 0;
    // The stream reads bytes in place without a copy, so bytes must outlive it.
    juce::MemoryInputStream source (bytes, false);
    // The false argument stops JUCE from adding note-offs of its own; the pairing below must see
    // just what the file holds. The track count is compared to confirm that both readers saw the
    // same chunks.
    if (!file.readFrom (source, false, &format) || file.getNumTracks() != layout.trackCount)
        return fail ("The MIDI file is malformed.");
    const int division = file.getTimeFormat();
    // A project at 960 PPQ and a file at 480 give 2, so file tick 240 lands on project tick 480.
    const double scale = static_cast<double> (ppq) / division;

    out.format = static_cast<juce::uint32> (format);
    out.division = static_cast<juce::uint32> (division);

    double lastEventTime = 0;
    juce::int64 largestNoteEnd = 0;

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        const auto& track = *file.getTrack (t);
        juce::String trackName;
        bool namedByEvent = false;
        std::map<int, ChannelNotes> channels;
        // Both tables are indexed by zero-based channel and key and are new for each track, so a
        // note-off can't close a note from another track.
        std::array<std::array<std::deque<OpenNote>, 128>, 16> open;
        std::array<std::array<EarlyOff, 128>, 16> early;

        // Stores a closed note given in file times; returns nullptr on success, else the sentence
        // for fail. Start and end are rounded separately, so a note that ends where the next
        // begins still meets it exactly after scaling.
        auto emit = [&] (int channel, int key, double start, double end, int velocity) -> const char*
        {
            if (start > end)
                return "The MIDI file contains a note with reversed bounds.";
            juce::int64 startTick = 0, endTick = 0;
            if (!toProjectTicks (start, scale, startTick) || !toProjectTicks (end, scale, endTick))
                return "A MIDI note timestamp is too large.";
            // A note whose ends round to the same tick still gets length 1. Both ticks lie within
            // 0 to 2147483647, so the length fits the 32-bit field below.
            const auto length = std::max<juce::int64> (1, endTick - startTick);
            channels[channel].notes.push_back (
                { startTick, static_cast<juce::int32> (length), key, velocity, channel });
            largestNoteEnd = std::max (largestNoteEnd, startTick + length);
            if (++out.noteCount > maxNotes)
                return "The MIDI file exceeds the 500,000-note limit.";
            return nullptr;
        };

        for (int e = 0; e < track.getNumEvents(); ++e)
        {
            const auto& message = track.getEventPointer (e)->message;
            const double time = message.getTimeStamp();
            if (!std::isfinite (time) || time < 0)
                return fail ("The MIDI file contains an invalid event timestamp.");
            // Taken from every event, the end-of-track marker included, so silence after the last
            // note counts towards the length.
            lastEventTime = std::max (lastEventTime, time);

            if (message.isTrackNameEvent())
            {
                // Only the first name counts, even when it is empty. A name that is not UTF-8
                // would make JUCE's text code read past it, so the track keeps its numbered name.
                if (!namedByEvent && corvane::platform::isWellFormedUtf8 (
                                         message.getMetaEventData(), (size_t) message.getMetaEventLength()))
                    trackName = message.getTextFromTextMetaEvent().trim();
                namedByEvent = true;
            }
            else if (message.isNoteOn())
            {
                const int channel = message.getChannel() - 1, key = message.getNoteNumber();
                if (channel < 0 || channel > 15 || key < 0 || key > 127)
                    return fail ("The MIDI file contains an invalid note-on.");
                const int velocity = juce::jmin (127, (int) message.getVelocity());
                auto& slot = early[(size_t) channel][(size_t) key];
                // For a key struck and released at time 480, the off arrives first and waits in
                // the slot. The on then finds the same time, uses up one waiting off and becomes a
                // note of length 1 instead of joining the open queue.
                if (slot.active && slot.time == time)
                {
                    // The reader delivered the note-off first: a note of the shortest length.
                    if (--slot.count < 1)
                        slot.active = false;
                    if (auto* sentence = emit (channel, key, time, time, velocity))
                        return fail (sentence);
                }
                else
                {
                    open[(size_t) channel][(size_t) key].push_back ({ time, velocity });
                }
            }
            else if (message.isNoteOff())
            {
                const int channel = message.getChannel() - 1, key = message.getNoteNumber();
                if (channel < 0 || channel > 15 || key < 0 || key > 127)
                    return fail ("The MIDI file contains an invalid note-off.");
                auto& queue = open[(size_t) channel][(size_t) key];
                if (!queue.empty())
                {
                    // The oldest open note closes first: starts at 0 and 240 with ends at 480 and
                    // 720 give 0 to 480 and 240 to 720.
                    const auto note = queue.front();
                    queue.pop_front();
                    if (auto* sentence = emit (channel, key, note.start, time, note.velocity))
                        return fail (sentence);
                }
                else
                {
                    auto& slot = early[(size_t) channel][(size_t) key];
                    // Several early offs at one time add up, so two offs followed by two ons at
                    // that time make two shortest notes.
                    if (slot.active && slot.time == time)
                        ++slot.count;
                    else
                        slot = { true, time, 1 };
                }
            }
            else if (!message.isEndOfTrackMetaEvent())
            {
                countSkipped (message, time, scale, out, channels);
            }
        }

        // Leftovers can be judged only after the track's last event, since a partner may come at
        // any point before it.
        for (auto& perChannel : early)
            for (auto& slot : perChannel)
                if (slot.active)
                    return fail ("The MIDI file contains an unmatched note-off.");
        for (auto& perChannel : open)
            for (auto& queue : perChannel)
                if (!queue.empty())
                    return fail ("The MIDI file contains a note-on without a note-off.");

        if (trackName.isEmpty())
            trackName = "Track " + juce::String (t + 1);
        trackName = trackName.substring (0, nameLimit);

        // The channel suffix appears only when notes sit on two or more channels, as in "Keys Ch
        // 1" and "Keys Ch 2". It is added after the name was cut, so such a name can be slightly
        // longer than nameLimit.
        int channelsWithNotes = 0;
        for (auto& [channel, content] : channels)
            if (!content.notes.empty())
                ++channelsWithNotes;

        for (auto& [channel, content] : channels)
        {
            // Controllers on a channel without notes are dropped here and stay in the skipped
            // counts.
            if (content.notes.empty())
                continue;
            auto byTick = [] (const auto& a, const auto& b) { return a.tick < b.tick; };
            // Notes were stored in the order they ended: one from 0 to 480 comes after one from
            // 240 to 300. Stable sorting puts starts in order and keeps the order of notes that
            // start together.
            std::stable_sort (content.notes.begin(), content.notes.end(), byTick);
            std::stable_sort (content.controllers.begin(), content.controllers.end(), byTick);

            PreparedMidiStream prepared;
            prepared.name =
                channelsWithNotes >= 2 ? trackName + " Ch " + juce::String (channel + 1) : trackName;
            prepared.channel = channel;
            prepared.track = t;
            prepared.program = content.program;
            // Zero-based 9 is MIDI channel 10, the General MIDI percussion channel.
            prepared.percussion = channel == 9;
            prepared.notes = std::move (content.notes);
            // Controllers of a channel with notes travel with its stream, so they are not lost.
            const auto carried = static_cast<juce::int32> (content.controllers.size());
            // Each stored controller raised both counters by one in countSkipped, so neither can
            // drop below zero. The size had to be taken before the move below empties the list.
            out.skipped.controllers -= carried;
            out.skippedTotal -= static_cast<juce::uint64> (carried);
            prepared.controllers = std::move (content.controllers);
            MidiFileInterop::updateStreamBounds (prepared);
            out.streams.push_back (std::move (prepared));
            if (out.streams.size() > maxStreams)
                return fail ("The MIDI file exceeds Corvane's 128-instrument limit.");
        }
    }

    if (out.noteCount < 1 || out.streams.empty())
        return fail ("The MIDI file contains no note events.");
    // Indices follow the order of creation: by track, then by channel, as the map is sorted by its
    // key.
    for (size_t i = 0; i < out.streams.size(); ++i)
        out.streams[i].index = static_cast<juce::int32> (i);

    juce::int64 lastTick = 0;
    if (!toProjectTicks (lastEventTime, scale, lastTick))
        return fail ("The MIDI file end timestamp is too large.");
    // A note can end past the last event: one stretched to length 1 at tick 960 ends at 961.
    out.lengthTicks = std::max (lastTick, largestNoteEnd);
    // Changes were gathered track by track, so their times may be out of order. Stable sorting
    // keeps the reading order of changes on the same tick.
    std::stable_sort (out.tempoChanges.begin(), out.tempoChanges.end(),
                      [] (const auto& a, const auto& b) { return a.tick < b.tick; });
    std::stable_sort (out.meterChanges.begin(), out.meterChanges.end(),
                      [] (const auto& a, const auto& b) { return a.tick < b.tick; });
    out.name = importName (sourceName);
    return true;
}

// Rejects what can be told without opening the file, then leaves the content to parse. As out is
// cleared first, an early failure leaves no result of a previous import behind.
bool MidiFileInterop::readFile (const juce::File& file, int ppq, PreparedMidiImport& out, juce::String& error)
{
    out = {};
    error.clear();
    if (!file.existsAsFile() || !(file.hasFileExtension (".mid") || file.hasFileExtension (".midi")))
    {
        error = "Choose an existing .mid or .midi file.";
        return false;
    }
    const auto size = file.getSize();
    if (size < 1 || size > maxFileBytes)
    {
        error = "The MIDI file is empty or exceeds the 64 MB import limit.";
        return false;
    }
    // parse makes the same test; doing it here avoids opening a file that can't be used.
    if (ppq < 1 || ppq > 32767)
    {
        error = "The project PPQ cannot be represented as MIDI.";
        return false;
    }
    auto stream = file.createInputStream();
    if (stream == nullptr)
    {
        error = "The MIDI file could not be opened.";
        return false;
    }
    // The name is derived by cutting at the last ".", so the extension must still be there.
    return parse (*stream, ppq, file.getFileName(), out, error);
}
} // namespace mirelo
