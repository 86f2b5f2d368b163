#include "app/views/patterns/PatternsView.h"

#include "app/project/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/library/AppearanceSettings.h"

namespace mirelo
{
PatternsView::PatternsView (ProjectController& controllerToUse)
    : controller (controllerToUse)
{
    rowHeights = readKeyValueMap ("patternRowHeights");
    swingSlider.setRange (50.0, 75.0, 1.0);
    swingSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    swingSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addChildComponent (swingSlider);
    refreshFromProject();
}

PatternsView::~PatternsView() = default;

void PatternsView::deselectInstrument()
{
    selectedChannelId.clear();
    repaint();
    if (onTypingTargetChanged)
        onTypingTargetChanged();
}

void PatternsView::refreshFromProject()
{
    const auto generation = controller.getGeneration();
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
        selectedPatternId = patterns.getChild (0)[ids::id].toString();
    }

    layoutRack();
    if (selectedChannelId.isNotEmpty() &&
        std::none_of (rows.begin(), rows.end(),
                      [this] (const auto& r) { return r.channelId == selectedChannelId; }))
        deselectInstrument();
    repaint();
}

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
    if (!pattern.hasType (ids::PATTERN) || channelId.isEmpty() ||
        !pattern.getChildWithProperty (ids::channel, channelId).hasType (ids::PART))
        return false;
    if (patternId == selectedPatternId && channelId == selectedChannelId)
        return true;
    if (canEdit && !canEdit())
    {
        if (onEditRefused)
            onEditRefused();
        return false;
    }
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
    if (tick == playheadTick)
        return;
    playheadTick = tick;
    repaint (pianoRollArea);
}
} // namespace mirelo
