#pragma once

#include "app/project/automation/AutomationCurve.h"
#include "app/project/automation/AutomationPointEdit.h"
#include "app/project/document/ProjectTree.h"
#include "app/project/edits/ChannelEditTypes.h"
#include "app/project/imports/PreparedImports.h"

#include <memory>
#include <vector>

namespace mirelo
{
/** The open project: its tree and the undo history of every change made to it.

    Every edit checks its arguments before its first change; a refused edit touches neither the
    tree nor the undo history. One user action is one transaction named with the text the Undo
    menu shows. Building blocks record into the caller's open transaction and never open one.
    Message thread only. */
class ProjectDocument
{
public:
    /** A new project with the default tree and an empty history. */
    explicit ProjectDocument (const juce::String& title);

    /** Adopts a tree (opened, recovered or imported) and repairs it outside the undo history. */
    explicit ProjectDocument (juce::ValueTree adoptedTree);

    ~ProjectDocument();

    juce::ValueTree& getTree() noexcept { return tree; }
    const juce::ValueTree& getTree() const noexcept { return tree; }
    juce::UndoManager& getUndoManager() noexcept { return *undoManager; }
    juce::UndoManager* undo() noexcept { return undoManager.get(); }

    /** Removes the node from its parent through the undo manager; a building block. */
    void removeFromParent (juce::ValueTree node);

    //==============================================================================
    // Queries: each reads the tree afresh.
    juce::String getTitle() const;
    int getPpq() const;
    double getBpm() const;
    int getTimeSignatureNumerator() const;
    int getTimeSignatureDenominator() const;
    juce::String getKey() const;
    static juce::String findMasterStripId (const juce::ValueTree& project);

    //==============================================================================
    // Application settings stored in the project's extensions, member "com.corvane.app".
    juce::var readAppExtensions (const juce::String& key) const;
    void writeAppExtensions (const juce::String& key, const juce::var& value);

    /** The automation repair step of adopted trees; records no undo history. */
    static void normaliseAutomation (juce::ValueTree project);

    //==============================================================================
    // Time base edits
    // The setters are building blocks: they record into the caller's transaction ("Change tempo",
    // "Change time signature", "Change key"), write existing points only, and change nothing for
    // invalid arguments. A write "at" a tick before the first point changes the earliest point.
    // Message thread only, like the whole document.

    /** First TEMPO's bpm, when the value is finite and 20 to 999. */
    void setBpm (double bpm);

    /** The bpm of the TEMPO point in force at the tick, under the same check; inserts no point. */
    void setBpmAt (juce::int64 tick, double bpm);

    /** First TIMESIG's num and den, when num is 1 to 32 and den is 1, 2, 4, 8 or 16. */
    void setTimeSignature (int numerator, int denominator);

    /** The TIMESIG point in force at the tick, under the same check; inserts no point. */
    void setTimeSignatureAt (juce::int64 tick, int numerator, int denominator);

    /** Sets TIMEBASE key; false for anything but one of the 24 key names (exact) or the key the
        project already has. */
    bool setKey (const juce::String& key);

    /** Tempo of the point in force at the tick, 120 when absent or not finite, within 20 to 999. */
    double bpmAt (juce::int64 tick) const;

    /** Numerator of the point in force at the tick; 4 when absent or outside 1 to 32. */
    int numeratorAt (juce::int64 tick) const;

    /** Denominator of the point in force at the tick; 4 when absent or not 1, 2, 4, 8 or 16. */
    int denominatorAt (juce::int64 tick) const;

    //==============================================================================
    // Channel, pattern and note edits
    // Message thread only, like the whole document.

    /** Building block: appends PATTERN {id, name, length, color when not empty} to PATTERNS. */
    juce::ValueTree addPattern (const juce::String& id, const juce::String& name, juce::int64 lengthTicks,
                                const juce::String& color);

    /** Building block: appends a CHANNEL holding a "sampler" INSTRUMENT; mixer only when given. */
    juce::ValueTree addChannel (const juce::String& id, const juce::String& name, const juce::String& assetId,
                                int rootNote, const juce::String& mixerId);

    /** Building block: appends a CHANNEL holding a "plugin" INSTRUMENT; mixer only when given. */
    juce::ValueTree addPluginChannel (const juce::String& id, const juce::String& name,
                                      const juce::String& uid, const juce::String& mixerId);

    /** Building block: the pattern's first PART for the channel, appended (with empty NOTES) when
        there is none. Invalid when the pattern is not a PATTERN of this project. */
    juce::ValueTree findOrAddPart (const juce::ValueTree& pattern, const juce::String& channelId);

    /** Building block: appends NOTE {t, d, n, v} to the part's NOTES; values are not tested. */
    juce::ValueTree addNote (juce::ValueTree part, juce::int64 t, int d, int n, int v);

    /** Building block: replaces the channel's first INSTRUMENT with a "plugin" one, dropping the
        old settings. False for a channel not of this project or an empty uid. */
    bool setInstrumentPlugin (const juce::ValueTree& channel, const juce::String& uid);

    /** "add plugin instrument": a new plug-in channel into the master strip, with a row in the
        pattern. Invalid when the pattern is not of this project, the uid or trimmed name empty. */
    juce::ValueTree addPluginInstrument (const juce::ValueTree& pattern, const juce::String& uid,
                                         const juce::String& name);

    /** "Add sampled instrument": a sampler channel playing the staged WAV (reusing an audio asset
        with the same digest), rooted at 36 plus the number of channels, with a row in the
        pattern. Refusals carry their sentence in error. */
    SampleAssignResult addSampledInstrument (const juce::ValueTree& pattern, const StagedWavFile& import);

    /** "Set sample": points a sampler channel at the staged WAV; an automatic "Inst N" name takes
        the sample's name. Nothing is recorded when neither the asset nor the name changes. */
    SampleAssignResult setSample (const juce::ValueTree& channel, const StagedWavFile& import);

    /** "Delete instrument": the channel, its parts in every pattern and its automation lanes;
        its asset and mixer strip stay. */
    bool deleteInstrument (const juce::ValueTree& channel);

    /** "Delete pattern": the pattern and every pattern clip that plays it. */
    bool deletePattern (const juce::ValueTree& pattern);

    /** Appends the notes under one transaction; one invalid note refuses the whole list. */
    bool addNotes (const juce::ValueTree& part, const std::vector<NoteRecord>& notes,
                   const juce::String& transactionName);

    /** Rewrites the notes at the edits' indices; indices must differ and name NOTE children. */
    bool updateNotes (const juce::ValueTree& part, const std::vector<NoteEdit>& edits,
                      const juce::String& transactionName);

    /** Removes the NOTE children at the indices, which must differ and be in range. */
    bool deleteNotes (const juce::ValueTree& part, const std::vector<int>& indices,
                      const juce::String& transactionName);

    /** Renames any node; an arrangement track and its own "track" strip are renamed together. */
    bool rename (const juce::ValueTree& node, const juce::String& newName);

    /** "Rename project": the META title. False for a blank or unchanged title. */
    bool renameProject (const juce::String& title);

    /** Reorder edits: move the node to a row index among its siblings of the same type. False for
        an index out of range or equal to the current row. */
    bool moveArrangeTrack (const juce::ValueTree& track, int newIndex);
    bool movePattern (const juce::ValueTree& pattern, int newIndex);
    bool moveInstrument (const juce::ValueTree& part, int newIndex);

    //==============================================================================
    // Arrangement and clip edits
    // Refusals return false or an invalid tree, carry no message and change nothing. Positions and
    // lengths are 64-bit ticks (audio clip offsets and lengths: frames of the asset); a sum that
    // could pass the int64 range is refused, never wrapped.

    /** A new ARRTRACK with its own "track" strip, inserted into ARRANGEMENT at the index clamped
        to the number of tracks. The strip outputs to outputStripId when that names the master or
        a bus, else to the master. A building block: records into the caller's transaction. */
    juce::ValueTree insertArrangeTrack (const juce::String& name, const juce::String& outputStripId,
                                        int index);

    /** insertArrangeTrack at the end of ARRANGEMENT; a building block. */
    juce::ValueTree appendArrangeTrack (const juce::String& name, const juce::String& outputStripId);

    /** "Mute track" or "Unmute track"; false when the track already has that state. */
    bool setTrackMute (juce::ValueTree track, bool mute);

    /** "Delete Arrange track": removes the track with its clips. Its "track" strip goes with its
        mixer lanes, or stays as a bus while something else still plays into it. */
    bool deleteArrangeTrack (juce::ValueTree track);

    /** A new audio ASSET (sha256 digest of the whole file, one embedded SOURCE) appended to
        ASSETS; a building block. Invalid for bad arguments, a taken id or an unreadable file.
        Reads the whole file: message thread, but keep it to imported files of known size. */
    juce::ValueTree makeAudioAsset (const juce::String& assetId, const juce::File& mediaFile,
                                    const juce::String& relativePath, double sampleRate, int channels,
                                    juce::int64 frames, const juce::String& codec);

    /** Appends an audio ITEM playing clipLength frames of the asset from clipStart; gainDb is
        stored only when not 0. A building block. */
    juce::ValueTree addAudioClip (juce::ValueTree track, const juce::String& assetId, juce::int64 start,
                                  juce::int64 clipStart, juce::int64 clipLength, double gainDb);

    /** Appends a pattern ITEM; unchecked, the caller passes a placed track and an existing
        pattern. A building block. */
    juce::ValueTree addPatternClip (juce::ValueTree track, const juce::String& patternId, juce::int64 start,
                                    juce::int64 length, bool loop);

    /** "Copy clip": a deep copy of a pattern clip, same start, directly after the source. */
    juce::ValueTree copyClip (juce::ValueTree clip);

    /** "Duplicate clip as new pattern": copies the clip's pattern under a new id and a numbered
        name, and places a clip of it right after the source clip in time and in child order. */
    juce::ValueTree duplicateClipAsNewPattern (juce::ValueTree clip);

    /** "Delete clip". */
    bool deleteClip (juce::ValueTree clip);

    /** "Resize clip": a pattern clip to a range inside its pattern; start and clipStart move
        together so the content under the clip stays put. Clears loop. */
    bool resizeClip (juce::ValueTree clip, juce::int64 start, juce::int64 clipStart, juce::int64 length);

    /** "Slice clip": cuts a contained pattern clip at the tick and returns the right-hand piece. */
    juce::ValueTree sliceClip (juce::ValueTree clip, juce::int64 tick);

    /** "Trim audio clip": moves the right edge (clipLength only) or the left edge (clipStart,
        clipLength and start together, the end inside the asset fixed). For a left edge the caller
        passes the start the tempo map gives; the document only confirms it. */
    bool trimAudioClip (juce::ValueTree clip, juce::int64 start, juce::int64 clipStart,
                        juce::int64 clipLength);

    /** "Edit clip properties": start and length (ticks for pattern clips, frames for audio). */
    bool editClipProperties (juce::ValueTree clip, juce::int64 start, juce::int64 length);

    /** The same, with the refusal's sentence in errorText; it stays empty when the values are
        the clip's own, so nothing had to change. */
    bool editClipProperties (juce::ValueTree clip, juce::int64 start, juce::int64 length,
                             juce::String& errorText);

    //==============================================================================
    // Automation lane edits
    // Lanes live under AUTOMATION, one per target path. Each point edit checks everything first
    // and rewrites the lane's points from one normalized list; a refusal returns false (or an
    // invalid tree) and leaves the tree and the undo history as they were. Values must lie in
    // the lane range of the target's kind; they are never clamped. Message thread only.

    /** A new LANE for the target with one point at tick 0 holding the initial value, appended
        to AUTOMATION. Refuses a path that does not parse, a value outside the kind's lane range
        and a target another lane already has. Opens the transaction only when its name is not
        empty, so an empty name joins the one running. */
    juce::ValueTree addAutomationLane (const juce::String& targetPath, const juce::String& laneName,
                                       double initialValue, const juce::String& transactionName);

    /** Merges the points into the lane; a given point replaces an existing one on its tick.
        Points the lane already holds succeed without an undo step. */
    bool replaceLanePoints (juce::ValueTree lane, const std::vector<automation_curve::Point>& points,
                            const juce::String& transactionName);

    /** Replaces every point from firstTick to lastTick (inclusive) by the given points, which
        must lie in that range. Refuses when nothing would change. Opens the transaction only when
        its name is not empty. */
    bool replaceAutomationRange (juce::ValueTree lane, juce::int64 firstTick, juce::int64 lastTick,
                                 const std::vector<automation_curve::Point>& points,
                                 const juce::String& transactionName);

    /** Moves and changes points by index; a point moved onto another's tick replaces it. Refuses
        repeated or bad indices and an edit list that changes nothing. */
    bool editAutomationPoints (juce::ValueTree lane, const std::vector<AutomationPointEdit>& edits,
                               const juce::String& transactionName);

    /** Deletes points by index; refuses repeated or bad indices, deleting every point and a lane
        whose target does not parse. */
    bool deleteAutomationPoints (juce::ValueTree lane, const std::vector<int>& pointIndices,
                                 const juce::String& transactionName);

    /** Switches a lane on or off as "Enable automation lane" or "Disable automation lane";
        false when it already is. */
    bool setLaneEnabled (juce::ValueTree lane, bool enabled);

    /** Removes a lane as "Delete automation lane". */
    bool deleteAutomationLane (juce::ValueTree lane);

    /** Removes the lanes aimed at a strip (mixerKinds: gain, pan and insert parameters) or at a
        channel (its parameters), inside the caller's transaction; a building block. */
    void removeAutomationLanesFor (bool mixerKinds, const juce::String& stripOrChannelId);

    //==============================================================================
    // Mixer edits
    // Each edit but the strip builder opens one transaction; refusals change nothing. Edits that
    // explain a refusal write one sentence into errorText and clear it on success.

    /** A new strip appended to MIXER through the undo manager; a building block. Unless it is
        the master it outputs to requestedOutputId when that names the master or a bus, else to
        the master (no output at all when the project has none). */
    juce::ValueTree makeMixerStrip (const juce::String& id, const juce::String& name,
                                    const juce::String& role, const juce::String& requestedOutputId);

    /** "Add mixer bus": a bus named "Bus N" (the smallest N no bus uses) outputting to the
        master. */
    juce::ValueTree addMixerBus();

    /** "Add mixer send": a SEND from the strip to a bus, the level clamped to -60..6 dB. */
    bool addSend (juce::ValueTree strip, const juce::String& targetId, double levelDb,
                  juce::String& errorText);

    /** "Delete mixer bus": everything that played into the bus goes to the master, sends to it
        and lanes aimed at it go too; one undo step restores all of it. */
    bool deleteMixerBus (juce::ValueTree bus);

    /** "add insert": appends an INSERT with a new insert id (see newInsertId), the plug-in uid and
        the name when not empty. Invalid for a strip outside this mixer or one already holding
        100 inserts. */
    juce::ValueTree addInsert (juce::ValueTree strip, const juce::String& uid, const juce::String& name);

    /** "Reorder insert": moves the insert one place (step -1 or +1) among the strip's inserts;
        lanes on the strip's insert parameters follow their inserts. */
    bool moveInsert (juce::ValueTree insert, int step);

    /** "Remove insert": removes the insert and its lanes; lanes of later inserts are renumbered. */
    bool removeInsert (juce::ValueTree insert);

    /** "Mute strip" or "Unmute strip"; false when the strip already has that state. */
    bool setStripMute (juce::ValueTree strip, bool mute);

    /** "Route mixer strip": sets the strip's output after checkStripOutput. True without an undo
        step when the output is already that one. */
    bool routeStrip (juce::ValueTree strip, const juce::String& outputId, juce::String& errorText);

    //==============================================================================
    // Applying prepared imports
    // Both re-check everything they are given (the project may have changed while the import was
    // prepared) before one transaction applies it; a refusal leaves tree and history untouched.

    /** Turns staged WAV files into audio assets, arrangement tracks and clips at startTick, the
        first (by display name) onto targetTrack when that is valid. files is emptied on return;
        the result carries the refusal sentence or what was added. */
    void importAudio (AudioImportResult& result, std::vector<StagedWavFile>& files,
                      juce::ValueTree targetTrack, juce::int64 startTick,
                      const juce::String& transactionName);

    /** "Import MIDI": the streams into the destination pattern (a new one when its id is empty),
        one part per stream's channel. Returns the pattern, or an invalid tree with the refusal
        sentence in error. */
    juce::ValueTree applyMidiImport (const MidiImportSelection& selection,
                                     const MidiImportDestination& destination, juce::String& error);

private:
    juce::ValueTree tree;
    std::unique_ptr<juce::UndoManager> undoManager;

    JUCE_DECLARE_NON_COPYABLE (ProjectDocument)
};
} // namespace mirelo
