#pragma once

#include "app/project/edits/ChannelEditTypes.h"
#include "app/views/common/SnapDivision.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace mirelo
{
class ProjectController;

/** A NOTE node's "t", "d", "n" and "v"; missing values read 0. */
NoteRecord readNoteNode (const juce::ValueTree& note);

/** The small note editor of the lower lanes: one PART's notes over the whole pattern, drawn,
    moved and deleted through the named note edits. Re-reads the tree on every paint. Message
    thread. */
class AppMiniMidi : public juce::Component
{
public:
    std::function<juce::ValueTree()> partProvider;
    std::function<bool()> canEdit;
    std::function<SnapDivision()> snapProvider;
    std::function<void()> openEditor;

    explicit AppMiniMidi (ProjectController& controller);

    /** The provider's part while it belongs to the open document, else an invalid tree. */
    juce::ValueTree currentPart() const;

    /** One grid step in ticks at the document's ppq and meter. */
    juce::int64 snapTicks() const;

    /** (lo, hi): the part's pitches widened by 2, or 60 to 71 without notes. */
    static std::pair<int, int> pitchRange (const juce::ValueTree& part);

    /** The parent pattern's "length", at least 1. */
    static juce::int64 patternLength (const juce::ValueTree& part);

    juce::Rectangle<float> gridArea() const;
    juce::Rectangle<float> noteBounds (const juce::ValueTree& part, const NoteRecord& note) const;

    int getSelectedIndex() const noexcept { return selectedIndex; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    bool editAllowed() const { return !canEdit || canEdit(); }
    void drawNote (const juce::ValueTree& part, juce::Point<int> at);

    ProjectController& controller;
    juce::ValueTree selectedPart, selectedNote;
    juce::int64 selectionGeneration = 0;
    int selectedIndex = -1;
    juce::ValueTree dragPart, dragNote;
    int dragIndex = -1;
    NoteRecord pressedNote { 0, 1, 60, 100 }, draggedNote { 0, 1, 60, 100 };
    juce::Point<float> pressPosition;
    juce::int64 dragGeneration = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppMiniMidi)
};
} // namespace mirelo
