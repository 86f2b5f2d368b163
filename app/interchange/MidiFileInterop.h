#pragma once

#include "app/interchange/MidiImportTypes.h"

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
    /** What inlining linked MIDI parts did. A non-empty error means the project must not open. */
    struct LinkedPartsReport
    {
        int count = 0;           ///< parts converted
        juce::StringArray notes; ///< sentences about parts that could not be used
        juce::String error;
    };

    /** Parses a file at the timebase; on failure error holds the sentence. */
    static bool readFile (const juce::File& file, int ppq, PreparedMidiImport& out, juce::String& error);

    /** The arranged song as a format 1 file. */
    static MidiFileIoResult exportSong (ProjectDocument& document, const juce::File& target,
                                        const MidiExportOptions& options);

    /** One pattern as a format 1 file. */
    static MidiFileIoResult exportPattern (ProjectDocument& document, const juce::String& patternId,
                                           const juce::File& target, const MidiExportOptions& options);

    /** Stores the notes of parts that link MIDI files inside the tree. */
    static LinkedPartsReport inlineLinkedParts (juce::ValueTree project, const juce::String& archivePath);
};
} // namespace mirelo
