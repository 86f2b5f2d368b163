#include "app/project/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/library/AppearanceSettings.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/patterns/StepNotes.h"

namespace mirelo
{
void PatternsView::selectInstrument (const juce::String& channelId)
{
    if (channelId == selectedChannelId || !editAllowed())
        return;
    selectedChannelId = channelId;
    repaint();
    if (onTypingTargetChanged)
        onTypingTargetChanged();
}

bool PatternsView::pressRowControls (const InstrumentRow& row, const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const bool level = row.levelControl.contains (p);
    if (level || row.panKnob.contains (p))
    {
        if (!editAllowed())
            return true;
        levelPanKind = level ? 1 : 2;
        levelPanRowId = row.channelId;
        levelPanChannel = row.channel;
        levelPanStartValue = level ? instrumentLevel (row.channel) : instrumentPan (row.channel);
        levelPanDownCoord = level && drawingShell ? p.x : p.y;
        controller.getDocument().getUndoManager().beginNewTransaction (level ? "Set instrument level"
                                                                             : "Set instrument pan");
        repaint();
        return true;
    }
    if (row.muteButton.contains (p))
    {
        if (onToggleMute)
            onToggleMute (row.channelId);
        return true;
    }
    if (row.soloButton.contains (p))
    {
        if (onToggleSolo)
            onToggleSolo (row.channelId, !e.mods.isCtrlDown());
        return true;
    }
    return false;
}

void PatternsView::mouseDown (const juce::MouseEvent& e)
{
    dragKind = 0;
    dragItem = {};
    insertIndex = -1;
    reorderActive = false;
    const auto p = e.getPosition();
    const bool right = e.mods.isRightButtonDown();

    if (addPatternButton.contains (p))
    {
        createPattern();
        return;
    }
    if (addInstrumentButton.contains (p))
    {
        if (editAllowed())
            showAddInstrumentMenu();
        return;
    }
    for (const auto& tab : patternTabs)
        if (tab.bounds.contains (p))
        {
            focusedItem = tab.tree;
            focusedSurface = 0;
            if (tab.id != selectedPatternId && !editAllowed())
                return;
            const bool cleared = tab.id != selectedPatternId && selectedChannelId.isNotEmpty();
            if (cleared)
                selectedChannelId.clear();
            selectedPatternId = tab.id;
            if (onPatternSelected)
                onPatternSelected();
            if (cleared && onTypingTargetChanged)
                onTypingTargetChanged();
            refreshFromProject();
            if (right)
                showPatternMenu (tab.tree, 0);
            else
            {
                dragKind = 1;
                dragItem = tab.tree;
            }
            return;
        }
    for (size_t i = 0; i < barTabs.size(); ++i)
        if (barTabs[i].contains (p))
        {
            barPage = (int) i;
            refreshFromProject();
            return;
        }
    if (addBarButton.contains (p) && selectedPattern().isValid())
    {
        const auto bars = barCount() + 1;
        setPatternLengthBars (bars);
        barPage = barCount() - 1;
        refreshFromProject();
        return;
    }
    if (const auto r = rowResizeHandleAt (p); r >= 0)
    {
        resizeActive = true;
        resizeRowId = rows[(size_t) r].channelId;
        resizeDownY = p.y;
        resizeStartHeight = rows[(size_t) r].header.getHeight();
        return;
    }
    for (const auto& row : rows)
        if (pressRowControls (row, e))
            return;
    for (const auto& row : rows)
    {
        const auto hit = row.header.withWidth (drawingShell ? 198 : 300);
        if (!hit.contains (p))
            continue;
        const bool toggleOff = !right && e.getNumberOfClicks() < 2 && row.channelId == selectedChannelId;
        selectInstrument (toggleOff ? juce::String() : row.channelId);
        focusedItem = row.channel;
        focusedSurface = 2;
        if (right)
            showInstrumentMenu (row.channel);
        else
        {
            dragKind = 2;
            dragItem = row.part;
        }
        repaint();
        return;
    }
    for (const auto& cell : stepCells)
        if (cell.bounds.contains (p))
        {
            if (cell.beyondEnd)
                return;
            const auto& row = rows[(size_t) cell.row];
            selectInstrument (row.channelId);
            focusedItem = row.channel;
            focusedSurface = 2;
            if (right)
                beginStepVelocityDrag (cell.row, cell.step, p.y);
            else
                toggleStep (cell.row, cell.step);
            return;
        }
}

void PatternsView::dragLevelPan (const juce::MouseEvent& e)
{
    const bool horizontal = levelPanKind == 1 && drawingShell;
    const double travel = (horizontal ? 76.0 : 180.0) * (e.mods.isShiftDown() ? 5.0 : 1.0);
    const auto d = horizontal ? e.getPosition().x - levelPanDownCoord : levelPanDownCoord - e.getPosition().y;
    auto* undo = controller.getDocument().undo();
    if (levelPanKind == 1)
        setInstrumentLevel (levelPanChannel, levelPanStartValue + d / travel, undo);
    else
        setInstrumentPan (levelPanChannel, levelPanStartValue + 2.0 * d / travel, undo);
    repaint();
}

void PatternsView::dragReorder (const juce::MouseEvent& e)
{
    if (dragKind == 0 || e.getDistanceFromDragStart() < 6)
        return;
    if (!reorderActive && !editAllowed())
    {
        dragKind = 0;
        dragItem = {};
        return;
    }
    reorderActive = true;
    const auto y = e.getPosition().y;
    insertIndex = dragKind == 2 ? (int) rows.size() : (int) patternTabs.size();
    if (dragKind == 2)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (y < rows[i].header.getY() + rows[i].header.getHeight() / 2)
            {
                insertIndex = (int) i;
                break;
            }
    }
    else
    {
        for (size_t i = 0; i < patternTabs.size(); ++i)
            if (y < patternTabs[i].bounds.getY() + patternTabs[i].bounds.getHeight() / 2)
            {
                insertIndex = (int) i;
                break;
            }
    }
    repaint();
}

void PatternsView::mouseDrag (const juce::MouseEvent& e)
{
    if (resizeActive)
    {
        const auto height = juce::jlimit (56, 200, resizeStartHeight + e.getPosition().y - resizeDownY);
        if (height != rowHeight (resizeRowId))
        {
            rowHeights[resizeRowId] = height;
            layoutRack();
            repaint();
        }
    }
    else if (levelPanKind != 0)
        dragLevelPan (e);
    else if (velocityPart.isValid())
        dragStepVelocity (e.getPosition().y);
    else
        dragReorder (e);
}

void PatternsView::finishReorder()
{
    const bool active = reorderActive;
    const auto item = dragItem;
    const auto kind = dragKind;
    const auto index = insertIndex;
    dragKind = 0;
    dragItem = {};
    insertIndex = -1;
    reorderActive = false;
    repaint();
    if (!active || index < 0 || !item.isValid() || item.getParent() == juce::ValueTree())
        return;
    auto& doc = controller.getDocument();
    const auto parent = item.getParent();
    int current = -1, count = 0;
    for (const auto& child : parent)
        if (child.hasType (item.getType()))
        {
            if (child == item)
                current = count;
            ++count;
        }
    if (current < 0)
        return;
    const auto target = juce::jlimit (0, count - 1, index > current ? index - 1 : index);
    const bool moved = kind == 1 ? doc.movePattern (item, target) : doc.moveInstrument (item, target);
    if (moved)
        refreshFromProject();
}

void PatternsView::mouseUp (const juce::MouseEvent&)
{
    if (resizeActive)
    {
        resizeActive = false;
        juce::StringArray shown;
        for (const auto& row : rows)
            shown.add (row.channelId);
        writeKeyValueMap ("patternRowHeights", rowHeights, shown);
    }
    else if (levelPanKind != 0)
    {
        levelPanKind = 0;
        levelPanChannel = {};
        levelPanRowId.clear();
        repaint();
    }
    else if (velocityPart.isValid())
        finishVelocityDrag();
    else
        finishReorder();
}

void PatternsView::mouseDoubleClick (const juce::MouseEvent& e)
{
    for (const auto& row : rows)
    {
        const bool level = row.levelControl.contains (e.getPosition());
        if (!level && !row.panKnob.contains (e.getPosition()))
            continue;
        if (!editAllowed())
            return;
        controller.getDocument().getUndoManager().beginNewTransaction (level ? "Reset instrument level"
                                                                             : "Centre instrument pan");
        if (level)
            setInstrumentLevel (row.channel, 1.0, controller.getDocument().undo());
        else
            setInstrumentPan (row.channel, 0.0, controller.getDocument().undo());
        repaint();
        return;
    }
}
} // namespace mirelo
