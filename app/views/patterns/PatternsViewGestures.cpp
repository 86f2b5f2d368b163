/*
 * Turns mouse and key input on the rack into selections, edits and drags. mouseDown hit-tests the
 * areas in a fixed order and records at most one gesture: a row resize, a level or pan drag, a
 * step velocity drag, or a pattern or row waiting to be moved. mouseDrag and mouseUp look at that
 * state in the same order to decide what to continue or finish. Level, pan and velocity drags open
 * their undo transaction on the press, so the moves that follow join it, and their values are
 * worked out from the position at the press, not from the last event.
 */
#include "app/interchange/controller/ProjectController.h"
#include "app/library/settings/AppearanceSettings.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/patterns/StepNotes.h"
#include "design/tokens/FontRoles.h"
#include "design/tokens/Palette.h"

namespace mirelo
{
void PatternsView::selectInstrument (const juce::String& channelId)
{
    // Picking the current instrument again returns before editAllowed, so it cannot raise a
    // refusal.
    if (channelId == selectedChannelId || !editAllowed())
        return;
    setSelectedChannel (channelId);
}

bool PatternsView::pressRowButtons (const InstrumentRow& row, const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (!drawingShell || e.mods.isRightButtonDown())
        return false;
    if (row.menuButton.contains (p))
    {
        showInstrumentMenu (row.channel);
        return true;
    }
    if (row.pianoRollButton.contains (p))
    {
        if (selectedPatternId.isNotEmpty() && onOpenPianoRoll)
            onOpenPianoRoll (selectedPatternId, row.channelId);
        return true;
    }
    if (row.deleteButton.contains (p))
    {
        deleteItem (row.channel);
        return true;
    }
    return false;
}

bool PatternsView::pressRowControls (const InstrumentRow& row, const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (pressRowButtons (row, e))
        return true;
    const bool level = row.levelControl.contains (p);
    if (level || row.panKnob.contains (p))
    {
        // A refused press still counts as handled, so it does not go on to select the row.
        if (!editAllowed())
            return true;
        // levelPanKind is 1 for level, 2 for pan and 0 for no drag.
        levelPanKind = level ? 1 : 2;
        levelPanRowId = row.channelId;
        levelPanChannel = row.channel;
        levelPanStartValue = level ? instrumentLevel (row.channel) : instrumentPan (row.channel);
        // The axis saved here must match the one dragLevelPan reads: x for level with drawingShell
        // on, y otherwise.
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
    // Clears what is left of the last tab or row drag. Resize, level, pan and velocity state is
    // not touched here; mouseUp ends those.
    dragPatternId.clear();
    externalDragStarted = false;
    dragKind = 0;
    dragItem = {};
    insertIndex = -1;
    reorderActive = false;
    const auto p = e.getPosition();
    const bool right = e.mods.isRightButtonDown();

    if (drawingShell && !right)
    {
        if (previousButton.contains (p))
            return selectAdjacentInstrument (-1);
        if (nextButton.contains (p))
            return selectAdjacentInstrument (1);
        if (listButton.contains (p))
            return showClipTabList();
        if (closeButton.contains (p))
            return;
    }
    for (const auto& row : rows)
        if (iconHitArea (row).contains (p))
        {
            if (right)
                showInstrumentMenu (row.channel);
            else if (row.channel.getChildWithName (ids::INSTRUMENT)[ids::kind].toString() == "plugin" &&
                     onToggleInstrumentEditor)
                onToggleInstrumentEditor (row.channel);
            return;
        }
    if (addPatternButton.contains (p))
        return createPattern();
    if (addInstrumentButton.contains (p))
    {
        if (editAllowed())
            showAddInstrumentMenu();
        return;
    }
    for (const auto& tab : patternTabs)
        if (tab.bounds.contains (p))
        {
            // Focus moves before the edit check, so a refused switch still leaves this tab as the
            // target of F2.
            focusedItem = tab.tree;
            focusedSurface = 0;
            grabKeyboardFocus();
            if (tab.id != selectedPatternId && !editAllowed())
                return;
            // Switching to another pattern drops the instrument selection, while pressing the
            // current tab keeps it. onTypingTargetChanged is held back until selectedPatternId is
            // updated, so its handler sees the new state.
            const bool cleared = tab.id != selectedPatternId && selectedChannelId.isNotEmpty();
            if (cleared)
            {
                selectedChannelId.clear();
                syncEmbeddedEditors();
                repaint();
            }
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
                // Arms a drag only; dragReorder decides after some movement whether it is a
                // reorder or a drag out of the rack.
                dragPatternId = tab.id;
                dragKind = 1;
                dragItem = tab.tree;
            }
            return;
        }
    if (patternTitle.contains (p))
    {
        if (const auto pattern = currentPattern(); pattern.isValid())
        {
            focusedItem = pattern;
            focusedSurface = 1;
            grabKeyboardFocus();
            if (right)
                showPatternMenu (pattern, 1);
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
        // The request can be refused or held at 64 bars, so the page is taken from barCount() read
        // afresh and not from bars.
        const auto bars = barCount() + 1;
        setPatternLengthBars (bars);
        barPage = barCount() - 1;
        refreshFromProject();
        return;
    }
    // Rows that run on under the piano section are not shown there, so they take no clicks.
    const bool rowsShown = !drawingShell || p.y < pianoRollArea.getY() - 6;
    // Tested ahead of the row controls so that a handle wins where they overlap. Start height and
    // y are kept because mouseDrag computes the height from the total movement.
    if (const auto r = rowResizeHandleAt (p); r >= 0 && rowsShown)
    {
        resizeActive = true;
        resizeRowId = rows[(size_t) r].channelId;
        resizeDownY = p.y;
        resizeStartHeight = rows[(size_t) r].header.getHeight();
        return;
    }
    if (drawingShell && rowsShown)
        for (const auto& row : rows)
            if (row.routeChip.contains (p))
                return showRouteMenu (row.channel);
    for (const auto& row : rows)
        if (rowsShown && pressRowControls (row, e))
            return;
    for (const auto& row : rows)
    {
        if (!rowsShown)
            break;
        // Only the left part of the row counts as header; presses further right go on to the step
        // cells.
        const auto hit = row.header.withWidth (drawingShell ? 198 : 300);
        if (!hit.contains (p))
            continue;
        // The second press of a double click never switches the selection off. If the first press
        // had just cleared it, the second selects the row again.
        const bool toggleOff = !right && e.getNumberOfClicks() < 2 && row.channelId == selectedChannelId;
        selectInstrument (toggleOff ? juce::String() : row.channelId);
        focusedItem = row.channel;
        focusedSurface = 2;
        grabKeyboardFocus();
        if (right)
            showInstrumentMenu (row.channel);
        else
        {
            // The part is dragged, not the channel, because finishReorder counts positions among
            // the siblings of dragItem, here the other parts.
            dragKind = 2;
            dragItem = row.part;
        }
        repaint();
        return;
    }
    if (right && pianoRollArea.contains (p))
    {
        if (getSelectedInstrument().isValid())
        {
            for (const auto& row : rows)
                if (row.channelId == selectedChannelId)
                    return showInstrumentMenu (row.channel);
        }
        else if (const auto pattern = selectedPattern(); pattern.isValid())
            showPatternMenu (pattern, 1);
        return;
    }
    for (const auto& cell : stepCells)
        if (rowsShown && cell.bounds.contains (p))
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
    // Full travel changes level by 1 and pan by 2: with 180 pixels, 45 up add 0.25 to the level or
    // 0.5 to the pan. Level with drawingShell on runs sideways over 76 pixels, where 38 to the
    // right add 0.5. Shift makes the travel five times as long, so those 38 pixels then add 0.1.
    const double travel = (horizontal ? 76.0 : 180.0) * (e.mods.isShiftDown() ? 5.0 : 1.0);
    const auto d = horizontal ? e.getPosition().x - levelPanDownCoord : levelPanDownCoord - e.getPosition().y;
    auto* undo = controller.getDocument().undo();
    if (levelPanKind == 1)
        setInstrumentLevel (levelPanChannel, levelPanStartValue + d / travel, undo);
    else
        setInstrumentPan (levelPanChannel, levelPanStartValue + 2.0 * d / travel, undo);
    repaint();
}

juce::Image PatternsView::patternDragImage (const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, 132, 24, true);
    juce::Graphics g (image);
    g.setColour (palette::accent.withAlpha (0.92f));
    g.fillRoundedRectangle (image.getBounds().toFloat(), 7.0f);
    g.setColour (palette::text);
    g.setFont (corvane::tokens::font ("app-ui-font", 12.0f));
    g.drawText (name, image.getBounds(), juce::Justification::centred, true);
    return image;
}

void PatternsView::startPatternDrag()
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (dragPatternId.isEmpty() || container == nullptr)
        return;
    juce::String name;
    for (const auto& tab : patternTabs)
        if (tab.id == dragPatternId)
            name = tab.name;
    // The text after "pattern:" is the id for the drop target. This view's own
    // isInterestedInDragSource does not accept that prefix, so the pattern cannot be dropped back
    // here.
    container->startDragging ("pattern:" + dragPatternId, this,
                              juce::ScaledImage (patternDragImage (name), 1.0), true);
    externalDragStarted = container->isDragAndDropActive();
}

void PatternsView::dragReorder (const juce::MouseEvent& e)
{
    if (dragKind == 0 || externalDragStarted || e.getDistanceFromDragStart() < 6)
        return;
    // Checked once, when the drag would begin. Disarming it keeps a refused drag from repeating
    // the notice with each further move.
    if (!reorderActive && !editAllowed())
    {
        dragKind = 0;
        dragItem = {};
        return;
    }
    if (!reorderActive && dragKind == 1 &&
        std::abs (e.getDistanceFromDragStartX()) > std::abs (e.getDistanceFromDragStartY()))
    {
        // Sideways takes the pattern out of the rack, onto the arrangement; never a reorder.
        startPatternDrag();
        return;
    }
    reorderActive = true;
    const auto y = e.getPosition().y;
    // insertIndex is a gap, not an item: 0 is before the first and the list size is after the
    // last. With three rows 100 high from y 0, a y of 120 is past the middle of the first (50) but
    // not of the second (150) and gives 1; 260 gives 3.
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
        // A row 80 high, pressed at y 300 and dragged to 330, becomes 110. The height is view
        // state only, so no edit check or undo is involved.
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
    // The gesture is copied out and reset first, so that each early return below leaves no drag
    // behind.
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
    // Positions count only children of the item's own type. insertIndex comes from the rows or
    // tabs on screen, so those have to be in the same order as these children.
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
    // A gap after the item shifts down by one once the item is taken out: with three items, moving
    // 0 to gap 2 gives target 1, and moving 2 to gap 0 gives 0. The gaps on either side of the
    // item give its own position.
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
    const auto p = e.getPosition();
    const bool rowsShown = !drawingShell || p.y < pianoRollArea.getY() - 6;
    for (const auto& row : rows)
    {
        const bool level = rowsShown && row.levelControl.contains (p);
        if (!level && !(rowsShown && row.panKnob.contains (p)))
            continue;
        if (!editAllowed())
            return;
        // Level goes back to 1.0 and pan to 0.0, as an undo step of its own.
        controller.getDocument().getUndoManager().beginNewTransaction (level ? "Reset instrument level"
                                                                             : "Centre instrument pan");
        if (level)
            setInstrumentLevel (row.channel, 1.0, controller.getDocument().undo());
        else
            setInstrumentPan (row.channel, 0.0, controller.getDocument().undo());
        repaint();
        return;
    }
    for (const auto& tab : patternTabs)
        if (tab.bounds.contains (p))
        {
            focusedItem = tab.tree;
            focusedSurface = 0;
            // Disarms the drag-out that the press on the tab set up, before the name editor opens.
            dragPatternId.clear();
            externalDragStarted = false;
            return startRename (tab.tree, 0);
        }
    if (patternTitle.contains (p))
    {
        if (const auto pattern = currentPattern(); pattern.isValid())
        {
            focusedItem = pattern;
            focusedSurface = 1;
            startRename (pattern, 1);
        }
        return;
    }
    if (!pianoRollArea.contains (p))
    {
        for (const auto& row : rows)
            if (row.nameLabel.contains (p))
            {
                focusedItem = row.channel;
                focusedSurface = 2;
                if (onOpenPianoRoll)
                    onOpenPianoRoll (selectedPatternId, row.channelId);
                return;
            }
        return;
    }
    if (getSelectedInstrument().isValid() && onOpenPianoRoll)
        onOpenPianoRoll (selectedPatternId, selectedChannelId);
}

void PatternsView::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // The same limit as rowsShown in mouseDown: rows hidden under the piano area must not change
    // the pointer.
    if (drawingShell && p.y >= pianoRollArea.getY() - 6)
        return setMouseCursor (juce::MouseCursor::NormalCursor);
    // The first match wins, so the resize handle goes before the level and pan controls, as it
    // does in mouseDown.
    const auto shape = [&]
    {
        if (rowResizeHandleAt (p) >= 0)
            return juce::MouseCursor::UpDownResizeCursor;
        for (const auto& row : rows)
            if (row.levelControl.contains (p) || row.panKnob.contains (p))
                return juce::MouseCursor::UpDownResizeCursor;
        for (const auto& row : rows)
            for (const auto* r : { &row.muteButton, &row.soloButton, &row.menuButton, &row.pianoRollButton,
                                   &row.deleteButton })
                if (r->contains (p))
                    return juce::MouseCursor::PointingHandCursor;
        for (const auto& tab : patternTabs)
            if (tab.bounds.contains (p))
                return juce::MouseCursor::PointingHandCursor;
        if (addPatternButton.contains (p) || addInstrumentButton.contains (p))
            return juce::MouseCursor::PointingHandCursor;
        for (const auto& cell : stepCells)
            if (cell.bounds.contains (p))
                return juce::MouseCursor::UpDownResizeCursor;
        for (const auto& row : rows)
            if (iconHitArea (row).contains (p))
                return row.channel.getChildWithName (ids::INSTRUMENT)[ids::kind].toString() == "plugin"
                           ? juce::MouseCursor::PointingHandCursor
                           : juce::MouseCursor::NormalCursor;
        return juce::MouseCursor::NormalCursor;
    }();
    setMouseCursor (shape);
}

void PatternsView::mouseExit (const juce::MouseEvent&)
{
    // A velocity drag keeps its resize pointer outside the view until finishVelocityDrag sets it
    // back.
    if (!velocityPart.isValid())
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

bool PatternsView::keyPressed (const juce::KeyPress& key)
{
    // With an instrument selected, Escape is used up even if the edit is refused. Returning false
    // otherwise lets the key go on to other components.
    if (key == juce::KeyPress::escapeKey && selectedChannelId.isNotEmpty())
    {
        if (editAllowed())
            setSelectedChannel ({});
        return true;
    }
    if (key == juce::KeyPress::F2Key && focusedItem.isValid())
    {
        // focusedSurface tells startRename which place was last focused: 0 for a tab, 1 for the
        // pattern title, 2 for a row.
        startRename (focusedItem, focusedSurface);
        return true;
    }
    return false;
}
} // namespace mirelo
