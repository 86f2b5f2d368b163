/*
 * Turns mouse moves, double clicks and a few keys into cursor shapes, selections and edits on the
 * arrange view. The mouse handlers test the pointer against the current lanes, track rows and
 * clips in a fixed order, so the first hit decides. A double click either edits the project,
 * starts a rename or changes the selection. levelDrag carries the hovered and dragged level row
 * between handlers, and -1 there means no row.
 */
#include "app/views/arrange/ArrangeView.h"

#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/arrange/ArrangeEditTexts.h"

namespace mirelo
{
using namespace arrange_texts;

void ArrangeView::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const auto ruler = getRuler();
    auto shape = juce::MouseCursor::NormalCursor;
    int hover = -1;

    if (resizeHandleAt (p) >= 0)
    {
        shape = juce::MouseCursor::UpDownResizeCursor;
    }
    else if (p.y >= ruler.getBottom() - 10 && p.y < ruler.getBottom() && p.x >= getLaneArea().getX())
    {
        // A missing isSongMode callback counts as song mode. Outside song mode this strip keeps
        // the normal cursor.
        const bool song = isSongMode == nullptr || isSongMode();
        const auto range = loopRange != nullptr ? loopRange() : std::nullopt;
        if (song && isUsableLoopRange (range))
        {
            // The edges are tested before the inside, and in pixels, so their zone stays equally
            // wide at every zoom. With edges at x 100 and 200, x 95 to 105 and 195 to 205 show the
            // resize cursor. A loop ten pixels wide or less never shows the hand.
            const auto tick = xToTick (p.x);
            if (std::abs (p.x - tickToX (range->start)) <= 5 || std::abs (p.x - tickToX (range->end)) <= 5)
                shape = juce::MouseCursor::LeftRightResizeCursor;
            else if (range->start < tick && tick < range->end)
                shape = juce::MouseCursor::DraggingHandCursor;
            else
                shape = juce::MouseCursor::CrosshairCursor;
        }
        else if (song)
        {
            shape = juce::MouseCursor::CrosshairCursor;
        }
    }
    else
    {
        // Lanes come first, then level boxes, then clips; once matched is set, nothing later in
        // that order may change the shape.
        bool matched = false;
        for (const auto& row : getAutomationLanes())
        {
            if (row.laneBounds.contains (p))
            {
                shape = automationPointAt (row, p) >= 0 ? juce::MouseCursor::PointingHandCursor
                                                        : juce::MouseCursor::CrosshairCursor;
                matched = true;
                break;
            }
        }
        const auto& tracks = getTracks();
        for (size_t i = 0; !matched && i < tracks.size(); ++i)
        {
            if (tracks[i].levelBox.contains (p))
            {
                hover = static_cast<int> (i);
                shape = juce::MouseCursor::UpDownResizeCursor;
                matched = true;
            }
        }
        for (const auto& clip : getClips())
        {
            if (matched || !clip.bounds.contains (p))
                continue;
            // The first clip under the pointer claims it even when it can't be resized, so an
            // overlapping clip further on doesn't show its edge cursor.
            matched = true;
            const bool resizable = isArrangePatternClip (clip.item) || clip.audioWindowValid;
            const bool nearEdge = p.x - clip.bounds.getX() <= 5 || clip.bounds.getRight() - p.x <= 5;
            if (resizable && nearEdge)
                shape = juce::MouseCursor::LeftRightResizeCursor;
        }
    }

    // Repainting on a change of row alone keeps ordinary mouse movement from redrawing the view.
    if (hover != levelDrag.hoverRow)
    {
        levelDrag.hoverRow = hover;
        repaint();
    }
    setMouseCursor (shape);
}

void ArrangeView::mouseExit (const juce::MouseEvent&)
{
    // The hovered row stays marked while a level drag runs, since the pointer may leave the view
    // in the middle of it. The cursor is kept for clip drags as well.
    if (levelDrag.dragRow < 0 && levelDrag.hoverRow >= 0)
    {
        levelDrag.hoverRow = -1;
        repaint();
    }
    if (clipDrag.mode == ClipDragMode::none && levelDrag.dragRow < 0)
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

//==============================================================================
void ArrangeView::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    for (const auto& row : getAutomationLanes())
    {
        if (!row.laneBounds.contains (p))
            continue;
        // A double click on an existing point, or a refused edit, ends here and doesn't fall
        // through to the tracks and clips below.
        if (automationPointAt (row, p) >= 0 || !editAllowed (refusedAutomation))
            return;
        // Clamped before it is put on the grid, so a position left of tick 0 counts as tick 0.
        const auto tick = gridTick (juce::jmax<juce::int64> (0, xToTick (p.x)), false, false);
        const double value = automationValueAt (row, p.y);
        if (document().replaceLanePoints (row.lane, { { tick, value } }, "Add automation point"))
        {
            selectedLane = row.lane;
            selectedPoint = -1;
            // The new point's index is found by its tick among the lane's children. If no child
            // has that tick, the lane is selected without a point.
            for (int i = 0; i < row.lane.getNumChildren(); ++i)
                if (arrangeInt64 (row.lane.getChild (i), ids::tick) == tick)
                {
                    selectedPoint = i;
                    break;
                }
            refreshFromProject();
        }
        return;
    }

    for (const auto& row : getTracks())
    {
        // Without a valid strip there is no gain to reset, so the click goes on to the name box
        // test.
        if (row.levelBox.contains (p) && stripFor (row.stripId).isValid())
        {
            resetLevelToZero (row);
            return;
        }
        if (row.nameBox.contains (p))
        {
            selectedTrack = row.track;
            startRename (row.track, row.nameBox);
            return;
        }
    }

    for (const auto& clip : getClips())
    {
        if (clip.bounds.contains (p))
        {
            selectedClip = clip.item;
            repaint();
            return;
        }
    }
}

// Sets the track gain to 0 dB, through an automation gesture if the callback takes it (result 1)
// or else as an undoable edit of the strip (result 0). Any other result leaves the gain alone.
// editAllowed is asked here only when there is no gesture callback.
void ArrangeView::resetLevelToZero (const TrackRow& row)
{
    const auto target = arrangeStripGainTarget (row.stripId);
    GestureResult result = 0;
    if (beginAutomationGesture != nullptr)
        result = beginAutomationGesture (target, "Volume", displayedTrackGainDb (row));
    else if (!editAllowed (refusedArrangement))
        result = 2;

    if (result == 1)
    {
        // The value is sent before the gesture is closed, and both calls use the same target that
        // opened it.
        if (automationGestureValue != nullptr)
            automationGestureValue (target, 0.0);
        if (endAutomationGesture != nullptr)
            endAutomationGesture (target, 0.0);
    }
    else if (result == 0)
    {
        // A transaction of its own makes the reset one undo step, separate from the edits before
        // it.
        undo()->beginNewTransaction ("Reset track volume");
        stripFor (row.stripId).setProperty (ids::gain, 0.0, undo());
    }
    // Cleared whatever the result, so no level drag stays active and mouseExit can drop the hover
    // again.
    levelDrag.dragRow = -1;
    levelGesture = {};
    repaint();
}

// Escape undoes one selection per press: with both a lane and a clip selected, the first press
// clears the lane and the second the clip. Returning false when nothing was cleared lets the key
// travel on to other components.
bool ArrangeView::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (selectedLane.isValid())
        {
            // The drag state goes together with the selection it belongs to, so a later drag step
            // can't act on a point that is no longer selected.
            selectedLane = {};
            selectedPoint = -1;
            pointDrag = {};
        }
        else if (selectedClip.isValid())
        {
            selectedClip = {};
            clipDrag = {};
            clipGesture = {};
        }
        else
        {
            return false;
        }
        repaint();
        return true;
    }
    if (key == juce::KeyPress::F2Key && selectedTrack.isValid())
    {
        // The name box comes from the current rows. A selected track that has no row leaves the
        // key unhandled.
        for (const auto& row : getTracks())
            if (row.track == selectedTrack)
            {
                startRename (row.track, row.nameBox);
                return true;
            }
    }
    return false;
}

} // namespace mirelo
