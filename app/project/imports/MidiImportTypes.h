#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace mirelo
{
/** One note of a prepared MIDI stream; ticks count from the start of the chosen range. */
struct PreparedMidiNote
{
    juce::int64 tick = 0;
    juce::int32 duration = 0; ///< ticks, at least 1
    juce::int32 pitch = 0;
    juce::int32 velocity = 0;
    juce::int32 channel = 0; ///< MIDI channel 0-15
};

/** One controller event of a prepared MIDI stream. */
struct PreparedMidiController
{
    juce::int64 tick = 0;
    juce::int32 controller = 0;
    juce::int32 value = 0;
};

/** One track and channel of a Standard MIDI File that holds notes. */
struct PreparedMidiStream
{
    juce::String name;
    int channel = 0;                                 ///< MIDI channel 0-15 of its controller events
    std::vector<PreparedMidiNote> notes;             ///< stably sorted by tick
    std::vector<PreparedMidiController> controllers; ///< stably sorted by tick
    juce::int32 track = 0;                           ///< zero-based track of the file
    juce::int32 program = -1;                        ///< first program change of the channel in the track
    juce::int32 lowestKey = 127;
    juce::int32 highestKey = 0;
    juce::int64 firstTick = 0;
    juce::int64 endTick = 0; ///< the latest note end
    bool percussion = false; ///< MIDI channel 10
    juce::int32 index = 0;   ///< position among the streams of the whole file
};

/** The streams and range a MIDI import brings, in ticks of the project's timebase. Only the
    meaning of the fields is promised: the document checks every value again before applying. */
struct MidiImportSelection
{
    juce::String name; ///< for a new pattern
    juce::int64 lengthTicks = 0;
    std::vector<PreparedMidiStream> streams;
    juce::int64 noteCount = 0; ///< notes of all streams together
};

struct MidiTempoChange
{
    juce::int64 tick = 0;
    double bpm = 120;
};

struct MidiMeterChange
{
    juce::int64 tick = 0;
    juce::int32 numerator = 4;
    juce::int32 denominator = 4;
};

struct MidiKeySignature
{
    juce::int32 sharpsOrFlats = 0; ///< flats negative
    bool minor = false;
};

/** Events of a file that an import does not use, by kind. */
struct SkippedMidiEvents
{
    juce::int32 controllers = 0;
    juce::int32 pitchBends = 0;
    juce::int32 programChanges = 0;
    juce::int32 aftertouch = 0; ///< key and channel pressure
    juce::int32 systemExclusive = 0;
    juce::int32 tempoMeterKey = 0;
    juce::int32 other = 0;
};

/** A Standard MIDI File read for the import dialog, in ticks of the project's timebase. Its
    first fields are those the document's MIDI import edit takes, so a filtered import can be
    applied as it is. */
struct PreparedMidiImport : MidiImportSelection
{
    juce::uint64 skippedTotal = 0;
    juce::uint32 format = 0;   ///< 0 or 1
    juce::uint32 division = 0; ///< the file's ticks per quarter note
    std::vector<MidiTempoChange> tempoChanges;
    std::vector<MidiMeterChange> meterChanges;
    std::optional<MidiKeySignature> keySignature; ///< the first one met
    SkippedMidiEvents skipped;
};
} // namespace mirelo
