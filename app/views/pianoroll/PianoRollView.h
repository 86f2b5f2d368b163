/*
 * Declares a piano-roll component that shows and edits the notes of one part, found through a
 * pattern id and a channel id. The host calls setTarget() to choose the part and
 * refreshFromProject() after document changes, and supplies permissions, snapping and sound
 * through callbacks. Notes are addressed by their child position in the document, so the selection
 * and any copied entries are tied to the current child order. Scroll and zoom are remembered per
 * target for as long as the controller's generation stays the same.
 */
#pragma once

#include "app/interchange/controller/ProjectController.h"
#include "app/views/common/SnapDivision.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace mirelo
{
/** The note editor of one pattern instrument: one PART's notes on a time and pitch grid.
    Changes the document only through its named note edits. Message thread. */
class PianoRollView : public juce::Component, public juce::ScrollBar::Listener
{
public:
    enum class Tool
    {
        Draw = 0,
        Select = 1,
        Erase = 2
    };

    // The pointer action in progress. isDragging() is true for anything but None, so a press that
    // has not moved yet counts too.
    enum class Gesture
    {
        None = 0,
        Draw = 1,
        PressNote = 2,
        CtrlPressNote = 3,
        Move = 4,
        Copy = 5,
        ResizeStart = 6,
        ResizeEnd = 7,
        Velocity = 8,
        Lasso = 9,
        Erase = 10,
    };

    // The remembered view of one target. The defaults are what a target gets the first time it is
    // shown, before clamping.
    struct ViewState
    {
        juce::int64 scrollTick = 0;
        double zoom = 96.0;
        int topNote = 84;
        int rowHeight = 16;
    };

    // A copy of one document note with its values clamped to valid ranges. It does not follow
    // later changes: index is a child position that goes stale when children are added or removed,
    // and bounds fits only the scroll, zoom and layout at the time of the call.
    struct NoteEntry
    {
        int index = 0;
        juce::int64 t = 0, d = 1;
        int n = 60, v = 100;
        juce::Rectangle<int> bounds;
    };

    // Note values without a child index, for lists such as the clipboard whose entries are not
    // tied to a document position.
    struct Note
    {
        juce::int64 t = 0, d = 1;
        int n = 60, v = 100;
    };

    struct EditedNote
    {
        int index = 0;
        juce::int64 t = 0, d = 1;
        int n = 60, v = 100;
    };

    class ScrollLook : public juce::LookAndFeel_V4
    {
    public:
        void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                            bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                            bool isMouseDown) override;
    };

    // The pointer is used at once and without a check, so it must not be null, and the controller
    // must remain valid while the view is in use.
    explicit PianoRollView (ProjectController* controller);
    ~PianoRollView() override;

    // Host callbacks; unset ones are skipped, an unset bool one counts as true.
    std::function<bool()> canEdit;
    std::function<void (const juce::String&)> onStatus;
    std::function<void()> onSelectionChanged;
    std::function<bool()> canPreview;
    // Receives a pitch from 0 to 127 and a velocity from 1 to 127; the matching onNoteOff gets the
    // same pitch.
    std::function<void (int, int)> onNoteOn;
    std::function<void (int)> onNoteOff;
    // Returns a SnapDivision as an int; when unset, the value 4 is used.
    std::function<int()> snapDivision;
    // Called for scroll bar and wheel movements, zooming included, but not when setPlayheadTick()
    // or fitToNotes() moves the view.
    std::function<void()> onViewScrolled;
    // Called after the new layout is in place, with the lane's new visibility.
    std::function<void (bool)> onVelocityLaneToggled;
    std::function<void()> onOpen;

    // Target and view state
    void setTarget (const juce::String& patternId, const juce::String& channelId);
    void fitToNotes();
    void refreshFromProject();
    void clearTarget();
    bool hasValidTarget() const;
    const juce::String& getTargetPatternId() const noexcept { return patternId; }
    const juce::String& getTargetChannelId() const noexcept { return channelId; }
    juce::int64 getTargetGeneration() const noexcept { return targetGeneration; }
    void rememberViewState();
    void clampScroll();
    void updateScrollBar();
    // A negative tick is stored but never scrolls the view, even with follow set.
    void setPlayheadTick (juce::int64 tick, bool follow);
    std::optional<juce::int64> selectionStartTick() const;
    /** Releases the auditioned note, if any, through the note-off callback. */
    void endPreview() { releasePreview(); }
    bool isDragging() const noexcept { return gesture != Gesture::None; }
    void toggleVelocityLane();
    void setTool (Tool newTool);
    // Only sets the flag; fitToNotes() must run afterwards for its row height and minimum of four
    // bars to apply.
    void setPanelMode (bool on) noexcept { panelMode = on; }

    // Geometry
    juce::int64 patternLength() const;
    juce::int64 snapStepTicks() const;
    juce::int64 snapTick (juce::int64 tick, bool bypass) const;
    double pixelsPerTick() const;
    int tickToX (juce::int64 tick) const;
    juce::int64 xToTick (int x) const;
    double rowPitch() const;
    int noteToY (int n) const;
    int yToNote (int y) const;
    int visibleRowCount() const;
    juce::Rectangle<int> noteBounds (juce::int64 t, juce::int64 d, int n) const;
    std::vector<NoteEntry> targetNotes() const;
    juce::ValueTree findTargetPattern() const;
    juce::ValueTree findTargetPart() const;

    // Gestures
    void cancelGesture();
    std::optional<NoteEntry> noteAt (juce::Point<int> p) const;
    juce::Rectangle<int> velocityBarBounds (const NoteEntry& entry) const;

    // Operations
    void setSelection (std::vector<int> indices);
    void pruneSelection();
    bool hasEditableSelection() const;
    bool canNudgeSelection() const;
    bool canQuantizeAll() const;
    bool deleteSelection();
    bool duplicateSelection();
    bool nudgeOrTranspose (int steps, int semitones);
    bool copySelection();
    bool pasteClipboard();
    bool quantizeNotes();
    void selectAll();

    // Component
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;
    void visibilityChanged() override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    // Read by tests and hosts
    juce::int64 scrollTick = 0;
    // Pixels per quarter note, independent of the document's tick resolution.
    double zoom = 96.0;
    int topNote = 84;
    int rowHeight = 16;
    juce::int64 playheadTick = -1;
    // Measured in ticks at lastDrawLengthPpq, so the two must change together; setTarget()
    // rescales them.
    juce::int64 lastDrawLength = 240;
    int lastDrawLengthPpq = 960;
    int lastDrawVelocity = 100;
    bool velocityLaneShown = true;
    Tool tool = Tool::Draw;
    bool panelMode = false;
    // The pitch now sounding as a preview, or -1 for none.
    int previewNoteNumber = -1;
    // Computed by resized() in this component's coordinates; velocityLane is empty while the lane
    // is hidden.
    juce::Rectangle<int> ruler, keyStrip, grid, velocityLane;
    const std::vector<int>& getSelection() const noexcept { return selection; }
    const std::vector<Note>& getClipboard() const noexcept { return clipboard; }
    Gesture getGesture() const noexcept { return gesture; }
    juce::ScrollBar& getScrollBar() noexcept { return scrollBar; }

private:
    // Asks the controller each time, so no reference to a document is kept between calls.
    ProjectDocument& doc() const { return controller->getDocument(); }
    int ppq() const;
    bool editAllowed() const { return !canEdit || canEdit(); }
    void refuse();
    void previewNote (int note, int velocity);
    void releasePreview();
    juce::String viewKey() const;
    int notesChildCount() const;
    bool isSelected (int index) const;
    std::vector<NoteEntry> selectedNotes() const;
    void restoreClamps();
    void beginNoteDrag (Gesture kind);
    juce::int64 dragTicks (int x, bool alt) const;
    void dragNotes (juce::Point<int> p, bool alt);
    void dragNoteEdges (juce::Point<int> p, bool alt);
    void dragVelocity (int y, bool ctrl);
    void updateLasso (juce::Point<int> p, bool shift);
    void extendPaint (int x, bool alt);
    void finishGesture();
    bool shiftSelection (juce::int64 dt, int dn, const juce::String& name);
    struct Block
    {
        juce::int64 minT = 0, maxEnd = 0;
        int minN = 127, maxN = 0;
    };
    static Block blockOf (const std::vector<NoteEntry>& notes);
    bool addAndSelect (const std::vector<NoteRecord>& notes, const juce::String& name);
    void pressGrid (const juce::MouseEvent& e);
    void pressVelocityLane (juce::Point<int> p);
    void paintNotes (juce::Graphics& g) const;
    void paintGridLines (juce::Graphics& g, juce::int64 bar, juce::int64 last) const;
    void paintVelocityLane (juce::Graphics& g, juce::int64 bar, juce::int64 last) const;
    juce::Colour noteColour() const;

    ProjectController* controller;
    // The controller generation in which the ids below were set. Lookups fail as soon as the two
    // differ.
    juce::int64 targetGeneration = 0;
    juce::String patternId, channelId;
    // Keyed by viewKey() and emptied when the generation changes, as the ids may then mean
    // something else.
    std::unordered_map<std::string, ViewState> viewStates;
    // Child positions within the target's NOTES, not positions among its NOTE children.
    std::vector<int> selection;
    std::vector<Note> clipboard;

    Gesture gesture = Gesture::None;
    juce::Point<int> pressPoint;
    bool moved = false;
    int pressedIndex = -1;
    int pressedVelocity = 100;
    int drawBaseIndex = -1;
    juce::int64 currentDrawLength = 240;
    std::vector<int> selectionAtPress, eraseList;
    std::vector<NoteEntry> snapshot;
    std::vector<EditedNote> editedNotes;
    std::vector<Note> copies, drawnNotes;
    juce::Rectangle<int> lasso;

    // Declared before scrollBar so that it is destroyed after the bar that uses it.
    ScrollLook scrollLook;
    // The argument false makes the bar horizontal.
    juce::ScrollBar scrollBar { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoRollView)
};
} // namespace mirelo
