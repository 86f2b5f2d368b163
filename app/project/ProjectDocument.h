#pragma once

#include "app/project/ProjectTree.h"

#include <memory>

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

    //==============================================================================
    // Channel, pattern and note edits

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

    //==============================================================================
    // Automation lane edits

    //==============================================================================
    // Mixer edits
    // Each opens one transaction; refusals change nothing. Edits that explain a refusal write one
    // sentence into errorText and clear it on success.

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

private:
    juce::ValueTree tree;
    std::unique_ptr<juce::UndoManager> undoManager;

    JUCE_DECLARE_NON_COPYABLE (ProjectDocument)
};
} // namespace mirelo
