/*
 * Builds the pattern rack's embedded editors and keeps its selection, a pattern id plus a channel
 * id, valid against the project tree. The select methods store new ids and call
 * refreshFromProject, which drops ids that no longer exist and lays the rack out again.
 * syncEmbeddedEditors then points the piano roll at whatever is selected, using the rows of the
 * last layout. Callbacks to the owner are optional and are tested before each call.
 */
#include "app/views/patterns/PatternsView.h"

#include "app/interchange/controller/ProjectController.h"
#include "app/library/settings/AppearanceSettings.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/patterns/AppPatternClipPanel.h"
#include "app/views/pianoroll/AppPianoTabs.h"
#include "app/views/pianoroll/PianoRollView.h"

#include <cmath>

namespace mirelo
{
PatternsView::PatternsView (ProjectController& controllerToUse)
    : controller (controllerToUse)
{
    setComponentID ("app.patterns.rack");

    pianoRoll = std::make_unique<PianoRollView> (&controller);
    pianoRoll->setComponentID ("app.patterns.piano-editor");
    // The roll asks for the snap through this getter, so snapDivision stays the single copy shared
    // with the clip panel.
    pianoRoll->snapDivision = [this] { return (int) snapDivision; };
    // Without a canEdit callback, editing is allowed.
    pianoRoll->canEdit = [this] { return !canEdit || canEdit(); };
    addChildComponent (*pianoRoll);

    pianoTabs = std::make_unique<AppPianoTabs> (*pianoRoll);
    pianoTabs->onImportMidi = [this]
    {
        if (onImportMidi)
            onImportMidi();
    };
    pianoTabs->onExportMidi = [this]
    {
        if (onExportMidi)
            onExportMidi();
    };
    addChildComponent (*pianoTabs);

    // The panel and the tabs refer to the roll. As members declared after it, they are destroyed
    // before it.
    clipPanel = makePatternClipPanel (controller, *pianoRoll);
    clipPanel->snapGetter = [this] { return snapDivision; };
    clipPanel->snapSetter = [this] (SnapDivision division)
    {
        // Stored before the refresh, because the roll reads the division back through its getter.
        snapDivision = division;
        pianoRoll->refreshFromProject();
    };
    addChildComponent (*clipPanel);

    for (const auto& [id, height] : readKeyValueMap ("patternRowHeights"))
        rowHeights[id] = juce::jlimit (56, 200, height);
    setWantsKeyboardFocus (true);

    swingSlider.setSliderStyle (juce::Slider::IncDecButtons);
    swingSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 112, 24);
    swingSlider.setRange (50.0, 75.0, 0.1);
    swingSlider.setValue (50.0, juce::dontSendNotification);
    swingSlider.setDoubleClickReturnValue (true, 50.0);
    swingSlider.setTooltip ("Swing 50-75% (double-click for straight)");
    swingSlider.textFromValueFunction = [] (double v) { return "Swing " + juce::String (v, 1) + " %"; };
    // Keeps only number characters, so the slider's own text "Swing 56.5 %" reads back as 56.5.
    swingSlider.valueFromTextFunction = [] (const juce::String& text)
    { return text.retainCharacters ("0123456789.-").getDoubleValue(); };
    swingSlider.onDragStart = [this]
    {
        // Opened once as the drag starts, not in onValueChange, which can run many times during
        // one drag.
        controller.getDocument().getUndoManager().beginNewTransaction ("Set pattern swing");
        swingDragging = true;
    };
    swingSlider.onDragEnd = [this] { swingDragging = false; };
    swingSlider.onValueChange = [this]
    {
        if (swingUpdating)
            return;
        setPatternSwing (swingSlider.getValue());
        // A refused change leaves the slider showing the stored swing.
        const juce::ScopedValueSetter<bool> updating (swingUpdating, true);
        const auto stored = (double) currentPattern().getProperty (ids::swing, 50.0);
        // The finite test has to come first, since jlimit would pass a NaN through. A stored 80
        // shows as 75, and a missing or non-finite value as 50.
        swingSlider.setValue (std::isfinite (stored) ? juce::jlimit (50.0, 75.0, stored) : 50.0,
                              juce::dontSendNotification);
    };
    // The text functions were set after the value, so the text box has to be rebuilt to use them.
    swingSlider.updateText();
    addAndMakeVisible (swingSlider);
    // Comes last, since it can reach the roll, tabs and clip panel, which all have to exist by
    // then.
    refreshFromProject();
}

PatternsView::PatternsView (ProjectController& controllerToUse, InlineNameEditor& editor)
    : PatternsView (controllerToUse)
{
    // Set after the main constructor has finished, so the first refresh runs without a name
    // editor. The editor is not owned.
    nameEditor = &editor;
}

// Defined here, where the embedded editors are complete types, as their unique_ptr members need.
PatternsView::~PatternsView() = default;

void PatternsView::setSelectedChannel (const juce::String& channelId)
{
    if (channelId == selectedChannelId)
        return;
    selectedChannelId = channelId;
    // Reads selectedChannelId, so the new id has to be stored first.
    syncEmbeddedEditors();
    repaint();
    if (onTypingTargetChanged)
        onTypingTargetChanged();
}

void PatternsView::syncEmbeddedEditors()
{
    pianoRoll->setVisible (drawingShell);
    pianoTabs->setVisible (drawingShell);
    clipPanel->setVisible (drawingShell);

    const auto inner = pianoRollArea.reduced (1);
    // Cuts the area into a 36 pixel header strip, 36 pixels of tabs, the clip panel on the left
    // and the roll in what remains. An 800 by 400 area leaves 798 by 398 inside the border, so the
    // roll gets 646 by 326.
    auto rest = inner;
    rest.removeFromTop (std::min (36, rest.getHeight()));
    pianoTabs->setBounds (rest.removeFromTop (std::min (36, rest.getHeight())));
    clipPanel->setBounds (rest.removeFromLeft (std::min (152, inner.getWidth())));
    const auto before = pianoRoll->getBounds();
    pianoRoll->setBounds (rest);
    const bool resizedRoll = before != pianoRoll->getBounds();

    // The kind of row comes from the last layout. If the channel has no row, this stays empty and
    // counts as not audio.
    juce::String rackView;
    for (const auto& row : rows)
        if (row.channelId == selectedChannelId)
        {
            rackView = row.rackView;
            break;
        }
    if (drawingShell && selectedChannelId.isNotEmpty() && rackView != "audio")
    {
        const bool same = pianoRoll->hasValidTarget() &&
                          pianoRoll->getTargetPatternId() == selectedPatternId &&
                          pianoRoll->getTargetChannelId() == selectedChannelId;
        // The view is fitted to the notes only for a new target or changed bounds. Any other pass
        // just refreshes, so an ordinary project change does not refit it.
        if (!same)
        {
            pianoRoll->setTarget (selectedPatternId, selectedChannelId);
            pianoRoll->fitToNotes();
        }
        else if (resizedRoll)
            pianoRoll->fitToNotes();
        else
            pianoRoll->refreshFromProject();
    }
    else
    {
        // Reached when the shell is not drawn, no instrument is selected or the row is audio.
        pianoRoll->clearTarget();
    }
}

// Notifies even when nothing was selected, so callers test selectedChannelId first.
void PatternsView::deselectInstrument()
{
    selectedChannelId.clear();
    syncEmbeddedEditors();
    repaint();
    if (onTypingTargetChanged)
        onTypingTargetChanged();
}

void PatternsView::refreshFromProject()
{
    // Any drag in progress is dropped, since the item and insert position it holds may no longer
    // fit the tree.
    dragKind = 0;
    dragItem = {};
    insertIndex = -1;
    reorderActive = false;
    const auto generation = controller.getGeneration();
    // Zero means no generation has been recorded yet, so the first refresh never counts as a
    // change of document.
    if (recordedGeneration != 0 && generation != recordedGeneration)
    {
        // Another document: its ids mean nothing for the old selection.
        selectedPatternId.clear();
        if (selectedChannelId.isNotEmpty())
            deselectInstrument();
        lastStepVelocity.clear();
        velocityPart = {};
        velocityNotes.clear();
        velocityStep = -1;
    }
    recordedGeneration = generation;

    const auto patterns = controller.getDocument().getTree().getChildWithName (ids::PATTERNS);
    if (selectedPatternId.isEmpty() || !patterns.getChildWithProperty (ids::id, selectedPatternId).isValid())
    {
        if (selectedChannelId.isNotEmpty())
            deselectInstrument();
        // Falls back to the first pattern. With no patterns the child is invalid and the id
        // becomes empty.
        selectedPatternId = patterns.getChild (0)[ids::id].toString();
    }

    // Has to come before the check below, which looks for the selected channel among the freshly
    // built rows.
    layoutRack();
    if (selectedChannelId.isNotEmpty() &&
        std::none_of (rows.begin(), rows.end(),
                      [this] (const auto& r) { return r.channelId == selectedChannelId; }))
        deselectInstrument();
    repaint();
}

// Selects a pattern together with the channel of its first PART, or no channel if it has none. An
// unknown id returns false silently; onEditRefused is called only when canEdit says no.
bool PatternsView::selectPattern (const juce::String& patternId)
{
    const auto pattern = controller.getDocument()
                             .getTree()
                             .getChildWithName (ids::PATTERNS)
                             .getChildWithProperty (ids::id, patternId);
    if (!pattern.isValid())
        return false;
    if (canEdit && !canEdit())
    {
        if (onEditRefused)
            onEditRefused();
        return false;
    }
    selectedPatternId = patternId;
    selectedChannelId = pattern.getChildWithName (ids::PART)[ids::channel].toString();
    // Both ids are set before this runs, so the refresh never sees the new pattern paired with the
    // old channel.
    refreshFromProject();
    if (onPatternSelected)
        onPatternSelected();
    if (onTypingTargetChanged)
        onTypingTargetChanged();
    return true;
}

bool PatternsView::selectPatternInstrument (const juce::String& patternId, const juce::String& channelId)
{
    const auto pattern = controller.getDocument()
                             .getTree()
                             .getChildWithName (ids::PATTERNS)
                             .getChildWithProperty (ids::id, patternId);
    // The channel has to be used by a PART of this very pattern; existing elsewhere in the project
    // is not enough.
    if (!pattern.hasType (ids::PATTERN) || channelId.isEmpty() ||
        !pattern.getChildWithProperty (ids::channel, channelId).hasType (ids::PART))
        return false;
    // Selecting what is already selected succeeds without asking canEdit and without any callback.
    if (patternId == selectedPatternId && channelId == selectedChannelId)
        return true;
    if (canEdit && !canEdit())
    {
        if (onEditRefused)
            onEditRefused();
        return false;
    }
    // Compared before selectedPatternId is overwritten, so that moving to another instrument of
    // the same pattern does not call onPatternSelected.
    const bool patternChanged = patternId != selectedPatternId;
    selectedPatternId = patternId;
    selectedChannelId = channelId;
    refreshFromProject();
    if (patternChanged && onPatternSelected)
        onPatternSelected();
    if (onTypingTargetChanged)
        onTypingTargetChanged();
    return true;
}

void PatternsView::setPlayheadTick (juce::int64 tick)
{
    // The roll gets every call, even with an unchanged tick; only the repaint here is skipped, and
    // it covers just the piano roll area.
    pianoRoll->setPlayheadTick (tick, false);
    if (tick == playheadTick)
        return;
    playheadTick = tick;
    repaint (pianoRollArea);
}
} // namespace mirelo
