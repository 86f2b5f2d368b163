#pragma once

#include "app/interchange/midi/MidiImportTypes.h"

#include <juce_data_structures/juce_data_structures.h>

namespace mirelo
{
class ProjectDocument;

/** How a Standard MIDI File is written. */
struct MidiExportOptions
{
};

/** The outcome of writing a Standard MIDI File. */
struct MidiFileIoResult
{
    bool ok = false;
    juce::String error; ///< one sentence for the user; empty on success
};

/** Reading and writing Standard MIDI Files. Every function keeps no state and may run on any
    thread, each call on its own document or tree. */
struct MidiFileInterop
{
    /** What inlining linked MIDI parts did. A non-empty error means the project must not open
        (and then nothing was changed). */
    struct LinkedPartsReport
    {
        juce::int32 inlinedParts = 0; ///< parts turned into ordinary parts
        juce::StringArray warnings;   ///< one sentence per part that stays linked
        juce::String error;
    };

    /** Parses an opened Standard MIDI File into streams of notes and controller events at the
        project's timebase; on failure error holds the sentence. */
    static bool parse (juce::InputStream& stream, int ppq, const juce::String& sourceName,
                       PreparedMidiImport& out, juce::String& error);

    /** Parses a file at the timebase; on failure error holds the sentence. */
    static bool readFile (const juce::File& file, int ppq, PreparedMidiImport& out, juce::String& error);

    /** A time in file ticks as project ticks, scale being ppq / division; halves round away from
        zero. False for a time or scale that is not finite, a negative time, a scale of 0 or less
        and a result beyond 2147483647. */
    static bool toProjectTicks (double fileTime, double scale, juce::int64& ticks);

    /** The arranged song as a format 1 file. */
    static MidiFileIoResult exportSong (ProjectDocument& document, const juce::File& target,
                                        const MidiExportOptions& options);

    /** One pattern as a format 1 file. */
    static MidiFileIoResult exportPattern (ProjectDocument& document, const juce::String& patternId,
                                           const juce::File& target, const MidiExportOptions& options);

    /** Reads every MIDI file that a PART links inside the project archive once and stores its
        notes and controller events in the linking parts, which become ordinary parts. Changes
        the tree in place, without undo. */
    static LinkedPartsReport inlineLinkedParts (juce::ValueTree project, const juce::File& archive);
};
} // namespace mirelo
