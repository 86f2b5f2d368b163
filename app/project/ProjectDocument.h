#pragma once

#include "app/project/ChannelEditTypes.h"
#include "app/project/ProjectTree.h"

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

    //==============================================================================
    // Automation lane edits

    //==============================================================================
    // Mixer edits

    //==============================================================================
    // Applying prepared imports

private:
    juce::ValueTree tree;
    std::unique_ptr<juce::UndoManager> undoManager;

    JUCE_DECLARE_NON_COPYABLE (ProjectDocument)
};
} // namespace mirelo
