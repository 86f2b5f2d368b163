#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace mirelo
{
/** One note of a prepared MIDI stream; ticks count from the start of the chosen range. */
struct PreparedMidiNote
{
    juce::int64 tick = 0;
    juce::int32 duration = 0; ///< ticks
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

/** One stream (track or channel) of a prepared MIDI import. */
struct PreparedMidiStream
{
    juce::String name;
    int channel = 0; ///< MIDI channel 0-15 of its controller events
    std::vector<PreparedMidiNote> notes;
    std::vector<PreparedMidiController> controllers;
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

/** A Standard MIDI File parsed for the import dialog, in ticks of the project's timebase. */
struct PreparedMidiImport
{
    juce::String name;                       ///< the file name without extension, "Imported MIDI" when empty
    juce::int64 lengthTicks = 0;             ///< the later of the last event and the end of the last note
    std::vector<PreparedMidiStream> streams; ///< tracks in file order, channels ascending
    juce::int64 noteCount = 0;
    juce::uint32 format = 0;   ///< 0 or 1
    juce::uint32 division = 0; ///< the file's ticks per quarter note
};
} // namespace mirelo
