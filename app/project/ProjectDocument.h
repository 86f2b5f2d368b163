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
