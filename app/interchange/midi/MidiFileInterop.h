#pragma once

#include "app/interchange/midi/MidiImportChoices.h"
#include "app/project/imports/MidiImportTypes.h"
#include "app/project/timebase/MeterMap.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace mirelo
{
class ProjectDocument;

enum class MidiExportTiming : juce::int32
{
    AsWritten = 0,
    AsPlayed = 1 ///< the pattern's swing moves off-beat sixteenths
};

/** How a Standard MIDI File is written. */
struct MidiExportOptions
{
    MidiExportTiming timing = MidiExportTiming::AsWritten;
    bool includeTempoChanges = true; ///< false: only the first tempo and time signature
    bool includeKeySignature = true;
    bool includeProgramChanges = true;
    bool includeMutedParts = false;
    juce::int64 rangeStartTicks = 0; ///< pattern export
    juce::int64 rangeEndTicks = 0;   ///< pattern export; 0 or less, or past the end: the pattern end
    juce::String selectionChannelId; ///< pattern export: only parts of this channel; empty: all
    std::vector<juce::int32> selectedNoteIndices; ///< NOTE positions within their part; empty: none
};

/** The outcome of writing a Standard MIDI File. */
struct MidiFileIoResult
{
    bool ok = false;
    juce::String message;       ///< one sentence for the user; empty on success
    juce::int64 noteCount = 0;  ///< notes written
    juce::int32 trackCount = 0; ///< the Conductor track included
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

    // Reading --------------------------------------------------------------------------------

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

    /** Lowest and highest key, first tick and end tick of the stream's notes. */
    static void updateStreamBounds (PreparedMidiStream& stream);

    /** Reads every MIDI file that a PART links inside the project archive once and stores its
        notes and controller events in the linking parts, which become ordinary parts. Changes
        the tree in place, without undo. */
    static LinkedPartsReport inlineLinkedParts (juce::ValueTree project, const juce::File& archive);

    // Import choices -------------------------------------------------------------------------

    /** The file's bars: its time signatures, or the project's when it has none. */
    static MeterMap importMeterMap (const std::vector<MidiMeterChange>& meterChanges, int ppq, int numerator,
                                    int denominator);

    /** Bars that a length covers, at most 100000; 0 for no length. */
    static juce::int32 barsSpanned (juce::int64 lengthTicks, const MeterMap& map);

    /** The tick range of bars fromBar to toBar (from 1, inclusive); a range reaching the end of
        the file is left open. */
    static MidiImportRange clipImportRange (const MidiImportChoices& choices, juce::int32 fromBar,
                                            juce::int32 toBar, const MeterMap& map, juce::int64 importLength);

    /** The prepared import cut down to the chosen streams and range, shifted to start at 0. */
    static bool applyImportChoices (const PreparedMidiImport& prepared, const MidiImportRange& range,
                                    PreparedMidiImport& out, juce::String& error);

    /** "1 controller, 2 pitch bends and 3 other events"; empty when nothing was skipped. */
    static juce::String describeSkippedEvents (const SkippedMidiEvents& skipped);

    /** Per stream: 0 no instrument, 1 keys, 2 drums, for streams going to new channels. */
    static std::vector<juce::int32> defaultInstrumentKinds (const std::vector<PreparedMidiStream>& streams,
                                                            const juce::StringArray& channelIds,
                                                            int maxMelodic);

    /** { product name, pack id } of the pack to equip for a kind; both empty when none fits. */
    static std::pair<juce::String, juce::String>
    defaultInstrumentFor (const std::vector<MidiSoundPack>& packs, juce::int32 kind);

    /** "120 bpm", "98.5 bpm". */
    static juce::String formatBpm (double bpm);

    /** "C4" for 60, "F#-1" for 6; empty outside 0 to 127. */
    static juce::String noteName (juce::int32 key);

    /** The General MIDI program name; empty outside 0 to 127. */
    static juce::String gmProgramName (juce::int32 program);

    // Export ---------------------------------------------------------------------------------

    struct KeySignature
    {
        juce::int32 sharpsOrFlats = 0;
        bool minor = false;
    };

    /** One NOTE node as the export reads it. */
    struct ExportNote
    {
        juce::int64 start = -1;
        juce::int64 length = 1;
        int key = -1;
        int velocity = 100;
        int channel = -1; ///< 0-15, else the channel's assigned MIDI channel
        bool valid = false;
    };

    struct ControllerEvent
    {
        juce::int64 tick = 0;
        int controller = 0;
        int value = 0;
        int midiChannel = 1; ///< 1-16
    };

    /** Moves notes on off-beat sixteenths by the pattern's swing when notes are exported as played. */
    struct SwingTiming
    {
        juce::int64 patternLength = 0;
        juce::int64 sixteenth = 240;
        double swingPercent = 50;
        bool asPlayed = false;

        juce::int64 apply (juce::int64 tick) const;
    };

    /** The arranged song as a format 1 file. */
    static MidiFileIoResult exportSong (ProjectDocument& document, const juce::File& target,
                                        const MidiExportOptions& options);

    /** One pattern as a format 1 file. */
    static MidiFileIoResult exportPattern (ProjectDocument& document, const juce::String& patternId,
                                           const juce::File& target, const MidiExportOptions& options);

    static ExportNote readNote (const juce::ValueTree& note);

    /** The part's valid CC events, stably sorted by tick. */
    static std::vector<ControllerEvent> collectControllerEvents (const juce::ValueTree& part,
                                                                 int assignedChannel);

    /** Writes through a temporary file next to the destination; empty on success, else the sentence. */
    static juce::String writeMidiFile (const juce::MidiFile& file, const juce::File& destination);

    /** 10 for percussion; melodic channels take 1-9 and 11-16 in document order, then wrap. */
    static juce::int32 midiChannelFor (const ProjectDocument& document, const juce::String& channelId);

    /** midiChannelFor of every channel id, worked out in one walk. */
    static std::map<juce::String, juce::int32> midiChannels (const ProjectDocument& document);

    static bool isPercussionChannel (const juce::ValueTree& channel);
    static std::optional<juce::int32> programFor (const juce::ValueTree& channel);

    /** True when the strip or any strip it sends to, up to 64 along the way, is muted. */
    static bool isStripRouteMuted (const ProjectDocument& document, const juce::String& stripId);

    static juce::ValueTree findChannel (const ProjectDocument& document, const juce::String& channelId);
    static juce::String trackNameFor (const juce::String& channelName, const juce::String& fallback);
    static std::vector<MidiTempoChange> tempoChanges (const ProjectDocument& document);
    static std::vector<MidiMeterChange> timeSignatureChanges (const ProjectDocument& document);
    static std::optional<KeySignature> keySignatureFor (const juce::String& keyName);

    /** Adds the first track: name, tempo and meter within the range (the ones in force at its
        start moved to 0) and the key. */
    static bool writeConductorTrack (juce::MidiFile& file, const ProjectDocument& document,
                                     const MidiExportOptions& options, juce::int64 rangeStart,
                                     juce::int64 rangeEnd, juce::int64 endOfTrackTick, juce::String& error);

    static juce::int64 ticksPerBar (int ppq, int numerator, int denominator);
    static juce::int32 barCount (juce::int64 ticks, juce::int64 ticksPerBar);
};
} // namespace mirelo
