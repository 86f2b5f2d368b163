#include "app/views/arrange/ArrangeView.h"

#include "app/engine/callback/Engine.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/library/settings/AppearanceSettings.h"
#include "app/project/automation/AutomationPointEdit.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/timebase/TempoMap.h"
#include "app/views/arrange/ArrangeEditTexts.h"
#include "app/views/arrange/ArrangeGeometry.h"

namespace mirelo
{
using namespace arrange_texts;

//==============================================================================
bool ArrangeView::editAllowed (const juce::String& refusal)
{
    if (editableNow())
        return true;
    postStatus (refusal);
    return false;
}

void ArrangeView::postStatus (const juce::String& text)
{
    if (onStatus != nullptr)
        onStatus (text);
}

bool ArrangeView::ownsNode (const juce::ValueTree& node) const
{
    return node.isValid() && node.getRoot() == document().getTree();
}

juce::UndoManager* ArrangeView::undo() const
{
    return document().undo();
}

juce::ValueTree ArrangeView::stripFor (const juce::String& stripId) const
{
    const auto strip =
        document().getTree().getChildWithName (ids::MIXER).getChildWithProperty (ids::id, stripId);
    return strip.hasType (ids::MIXTRACK) ? strip : juce::ValueTree();
}

juce::int64 ArrangeView::gridTick (juce::int64 tick, bool unsnapped, bool floorOnly) const
{
    return unsnapped ? tick : snapTick (tick, snapStepTicks(), floorOnly);
}

double ArrangeView::automationValueAt (const AutomationLaneRow& row, int y) const
{
    return arrangeAutomationValueAt (row, y);
}

//==============================================================================
void ArrangeView::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const auto& tracks = getTracks();
    const auto ruler = getRuler();
    const auto laneArea = getLaneArea();

    if (const int row = resizeHandleAt (p); row >= 0)
    {
        rowResize = { tracks[static_cast<size_t> (row)].stripId, p.y,
                      tracks[static_cast<size_t> (row)].header.getHeight(), true };
        return;
    }

    clipDrag = {};
    clipGesture = {};
    pointDrag = {};
    reorderDrag = {};
    reorderCandidate = false;

    if (p.y >= ruler.getBottom() - 10 && p.y < ruler.getBottom() && p.x >= laneArea.getX() &&
        !e.mods.isRightButtonDown())
    {
        beginLoopEdit (e);
        return;
    }

    for (const auto& row : getAutomationLanes())
    {
        if (!row.laneBounds.contains (p) && !row.header.contains (p))
            continue;
        selectedClip = {};
        selectedTrack = row.track;
        selectedLane = row.lane;
        selectedPoint = automationPointAt (row, p);
        grabKeyboardFocus();
        if (e.mods.isRightButtonDown())
        {
            showAutomationLaneMenu (row.lane);
        }
        else if (selectedPoint >= 0 && editAllowed (refusedAutomation))
        {
            const auto point = row.lane.getChild (selectedPoint);
            pointDrag = { row.lane, selectedPoint, arrangeInt64 (point, ids::tick),
                          static_cast<double> (point.getProperty (ids::value, 0.0)) };
            setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        }
        repaint();
        return;
    }

    for (const auto& row : getAutomationPlaceholders())
    {
        if (!row.header.contains (p) && !row.lane.contains (p))
            continue;
        selectedClip = {};
        selectedTrack = row.track;
        selectedLane = {};
        selectedPoint = -1;
        grabKeyboardFocus();
        showAddAutomationMenu (row.track);
        repaint();
        return;
    }

    selectedLane = {};
    selectedPoint = -1;

    if (getAddTrackButton().contains (p))
    {
        selectedClip = {};
        if (!editAllowed (refusedArrangement))
            return;
        undo()->beginNewTransaction ("add track");
        const auto arrangement = document().getTree().getChildWithName (ids::ARRANGEMENT);
        const auto track =
            document().appendArrangeTrack ("Track " + juce::String (arrangement.getNumChildren() + 1),
                                           ProjectDocument::findMasterStripId (document().getTree()));
        if (track.isValid())
            selectedTrack = track;
        refreshFromProject();
        return;
    }

    for (size_t i = 0; i < tracks.size(); ++i)
    {
        if (tracks[i].header.contains (p))
        {
            pressTrackHeader (static_cast<int> (i), e);
            return;
        }
    }

    if (p.y < 96 && p.x >= laneArea.getX())
    {
        selectedClip = {};
        const auto tick = juce::jmax<juce::int64> (0, xToTick (p.x));
        const double rate = engine.deviceSampleRate > 0.0 ? engine.deviceSampleRate : 48000.0;
        engine.playheadSample.store (
            juce::jmax<juce::int64> (0, engine.tempoMap.ticksToSamples (tick, rate)));
        repaint();
        return;
    }

    for (const auto& clip : getClips())
    {
        if (clip.bounds.contains (p))
        {
            pressClip (clip, e);
            return;
        }
    }

    const int row = trackIndexAt (p);
    if (row < 0)
        return;
    selectedTrack = tracks[static_cast<size_t> (row)].track;
    auto patternId = currentPatternId;
    if (patternId.isEmpty())
        patternId =
            document().getTree().getChildWithName (ids::PATTERNS).getChildWithName (ids::PATTERN)[ids::id];
    addClipAt (patternId, p, e.mods.isAltDown());
}

void ArrangeView::pressTrackHeader (int rowIndex, const juce::MouseEvent& e)
{
    const auto row = getTracks()[static_cast<size_t> (rowIndex)];
    const auto p = e.getPosition();
    selectedClip = {};
    selectedTrack = row.track;
    grabKeyboardFocus();

    if (row.numberBox.contains (p))
    {
        if (expandedTracks.contains (row.stripId))
            expandedTracks.removeString (row.stripId);
        else
            expandedTracks.add (row.stripId);
        refreshFromProject();
    }
    else if (row.levelBox.contains (p))
    {
        if (stripFor (row.stripId).isValid())
            beginLevelDrag (rowIndex);
    }
    else if (row.menuBox.contains (p))
    {
        showTrackMenu (row.track, row.nameBox);
    }
    else if (row.muteBox.contains (p))
    {
        if (editAllowed (refusedArrangement))
            document().setTrackMute (row.track,
                                     !static_cast<bool> (row.track.getProperty (ids::mute, false)));
    }
    else if (row.soloBox.contains (p))
    {
        if (onToggleSolo != nullptr)
            onToggleSolo (row.stripId, e.mods.isCtrlDown());
    }
    else
    {
        repaint();
        if (e.mods.isRightButtonDown())
            showTrackMenu (row.track, row.nameBox);
        else if (e.mods.isLeftButtonDown())
        {
            reorderDrag.track = row.track;
            reorderCandidate = true;
        }
    }
}

void ArrangeView::beginLevelDrag (int rowIndex)
{
    const auto& row = getTracks()[static_cast<size_t> (rowIndex)];
    const auto target = arrangeStripGainTarget (row.stripId);
    const double value = displayedTrackGainDb (row);
    GestureResult result = 0;
    if (beginAutomationGesture != nullptr)
        result = beginAutomationGesture (target, "Volume", value);
    else if (!editAllowed (refusedArrangement))
        result = 2;
    if (result == 2)
        return;

    levelDrag.dragRow = rowIndex;
    levelDrag.result = result;
    levelGesture = { true, target, value };
    if (result == 0)
        undo()->beginNewTransaction ("Set track volume");
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    repaint();
}

void ArrangeView::levelForX (int x)
{
    const auto& tracks = getTracks();
    if (levelDrag.dragRow < 0 || levelDrag.dragRow >= static_cast<int> (tracks.size()))
        return;
    const auto& row = tracks[static_cast<size_t> (levelDrag.dragRow)];
    const double value = arrangeLevelDbForX (row.levelBox, x);
    levelGesture.value = value;
    if (levelDrag.result == 1)
    {
        if (automationGestureValue != nullptr)
            automationGestureValue (levelGesture.target, value);
    }
    else if (auto strip = stripFor (row.stripId); strip.isValid())
    {
        if (static_cast<double> (strip.getProperty (ids::gain, 0.0)) != value)
            strip.setProperty (ids::gain, value, undo());
    }
    repaint();
}

void ArrangeView::pressClip (const ClipRow& row, const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const auto item = row.item;
    selectedClip = item;
    selectedTrack = item.getParent();
    grabKeyboardFocus();
    repaint();

    const bool pattern = isArrangePatternClip (item);
    const auto tick = juce::jmax<juce::int64> (0, xToTick (p.x));
    if (e.mods.isRightButtonDown())
    {
        showClipMenu (item, tick);
        return;
    }
    if (e.mods.isAltDown() && pattern)
    {
        sliceClipAt (item, tick);
        return;
    }
    if (!editAllowed (refusedClips))
        return;

    clipGesture = {};
    clipGesture.start = arrangeInt64 (item, ids::start);
    clipGesture.clipStart = arrangeInt64 (item, ids::clipStart);
    clipGesture.length = row.lengthTicks;
    const bool audio = !pattern;
    if (audio && row.audioWindowValid)
    {
        clipGesture.clipLength = row.clipLength;
        clipGesture.sourceFrames = row.sourceFrames;
        clipGesture.sampleRate = row.sampleRate;
    }
    clipDrag = { item,
                 ClipDragMode::none,
                 clipGesture.start,
                 clipGesture.length,
                 clipGesture.clipStart,
                 clipGesture.clipLength,
                 false };

    const int dL = p.x - row.bounds.getX();
    const int dR = row.bounds.getRight() - p.x;
    if (!(audio && !row.audioWindowValid) && juce::jmin (dL, dR) < 6)
    {
        clipDrag.mode = dR < dL ? ClipDragMode::rightEdge : ClipDragMode::leftEdge;
        clipGesture.audioTrim = audio;
        return;
    }
    clipDrag.mode = ClipDragMode::move;
    clipGesture.copyOnFirstMove = pattern && e.mods.isCtrlDown();
    clipGesture.grabOffset = subtractTicks (xToTick (p.x), clipGesture.start);
    undo()->beginNewTransaction ("move clip");
}

//==============================================================================
void ArrangeView::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (rowResize.active)
    {
        const int height = juce::jlimit (minArrangeLaneHeight, maxArrangeLaneHeight,
                                         rowResize.startHeight + (p.y - rowResize.startY));
        const auto current = laneHeights.find (rowResize.stripId);
        const int shown = current != laneHeights.end() ? current->second : defaultArrangeLaneHeight;
        if (height != shown)
        {
            laneHeights[rowResize.stripId] = height;
            relayout();
            repaint();
        }
        return;
    }

    if (loopEdit.mode != 0)
    {
        const bool alt = e.mods.isAltDown();
        const auto step = alt ? juce::int64 { 1 } : snapStepTicks();
        const auto tick = juce::jmax<juce::int64> (0, xToTick (p.x));
        dragArrangeLoop (loopEdit, tick, gridTick (tick, alt, false), step);
        loopDrag = { true, loopEdit.previewStart, loopEdit.previewEnd };
        repaint();
        return;
    }

    if (reorderCandidate)
    {
        if (!reorderDrag.active)
        {
            if (e.getDistanceFromDragStart() < 6)
                return;
            if (!editAllowed ("Stop recording before reordering tracks."))
            {
                reorderCandidate = false;
                reorderDrag = {};
                return;
            }
            reorderDrag.active = true;
        }
        reorderDrag.dropIndex = arrangeReorderDropIndex (getTracks(), p.y);
        repaint();
        return;
    }

    if (pointDrag.lane.isValid() && pointDrag.index >= 0)
    {
        for (const auto& row : getAutomationLanes())
        {
            if (row.lane != pointDrag.lane)
                continue;
            const auto tick = juce::jmax<juce::int64> (0, xToTick (p.x));
            pointDrag.tick = gridTick (tick, e.mods.isShiftDown() || e.mods.isAltDown(), false);
            pointDrag.value = automationValueAt (row, p.y);
            repaint();
            break;
        }
        return;
    }

    if (levelDrag.dragRow >= 0)
    {
        levelForX (p.x);
        return;
    }

    if (clipDrag.mode != ClipDragMode::none && clipDrag.item.isValid())
        dragClip (e);
}

void ArrangeView::dragClip (const juce::MouseEvent& e)
{
    const auto x = e.getPosition().x;
    const bool alt = e.mods.isAltDown();
    const auto step = snapStepTicks();
    if (clipDrag.mode == ClipDragMode::move)
    {
        if (clipGesture.copyOnFirstMove)
        {
            clipGesture.copyOnFirstMove = false;
            const auto copy = document().copyClip (clipDrag.item);
            if (!copy.isValid())
            {
                clipDrag = {};
                clipGesture = {};
                return;
            }
            clipDrag.item = copy;
            selectedClip = copy;
        }
        const auto start = gridTick (
            juce::jmax<juce::int64> (0, subtractTicks (xToTick (x), clipGesture.grabOffset)), alt, true);
        if (arrangeInt64 (clipDrag.item, ids::start) != start)
            clipDrag.item.setProperty (ids::start, start, undo());
        refreshFromProject();
        return;
    }

    const auto t = gridTick (juce::jmax<juce::int64> (0, xToTick (x)), alt, false);
    if (!clipGesture.audioTrim)
    {
        if (clipDrag.mode == ClipDragMode::leftEdge)
        {
            const auto preview = dragPatternLeftEdge (clipGesture.start, clipGesture.clipStart,
                                                      clipGesture.length, t, alt ? 1 : step);
            clipDrag.previewStart = preview.start;
            clipDrag.previewClipStart = preview.clipStart;
            clipDrag.previewLength = preview.length;
        }
        else
        {
            const auto pattern = document()
                                     .getTree()
                                     .getChildWithName (ids::PATTERNS)
                                     .getChildWithProperty (ids::id, clipDrag.item[ids::ref].toString());
            clipDrag.previewLength = dragPatternRightEdge (clipGesture.start, clipGesture.clipStart,
                                                           arrangeInt64 (pattern, ids::length), t, step, alt);
        }
        repaint();
        return;
    }

    const AudioTimeConverter converter (buildTempoMap (document().getTree()), clipGesture.sampleRate);
    if (clipDrag.mode == ClipDragMode::leftEdge)
    {
        if (const auto trim =
                trimAudioClipStart (clipGesture.start, clipGesture.clipStart, clipGesture.clipLength,
                                    clipGesture.sourceFrames, t, converter))
        {
            clipDrag.previewStart = trim->start;
            clipDrag.previewClipStart = trim->clipStart;
            clipDrag.previewClipLength = trim->clipLength;
            clipDrag.previewLength = trim->lengthTicks;
            clipDrag.audioTrimValid = true;
        }
    }
    else if (const auto preview =
                 dragAudioRightEdge (clipGesture.start, clipGesture.clipStart, clipGesture.clipLength,
                                     clipGesture.sourceFrames, t, converter))
    {
        clipDrag.previewLength = preview->length;
        clipDrag.previewClipLength = preview->clipLength;
        clipDrag.audioTrimValid = true;
    }
    repaint();
}

//==============================================================================
void ArrangeView::mouseUp (const juce::MouseEvent&)
{
    if (rowResize.active)
    {
        rowResize.active = false;
        juce::StringArray shown;
        for (const auto& row : getTracks())
            shown.addIfNotAlreadyThere (row.stripId);
        writeKeyValueMap ("arrangeLaneHeights", laneHeights, shown);
        return;
    }
    if (loopEdit.mode != 0)
    {
        finishLoopEdit();
        return;
    }
    if (reorderCandidate)
    {
        finishReorder();
        return;
    }
    if (pointDrag.lane.isValid() && pointDrag.index >= 0)
    {
        finishPointDrag();
        return;
    }
    if (levelDrag.dragRow >= 0)
    {
        if (levelDrag.result == 1 && endAutomationGesture != nullptr)
            endAutomationGesture (levelGesture.target, levelGesture.value);
        levelDrag.dragRow = -1;
        levelGesture = {};
        setMouseCursor (levelDrag.hoverRow >= 0 ? juce::MouseCursor::UpDownResizeCursor
                                                : juce::MouseCursor::NormalCursor);
        repaint();
        return;
    }
    finishClipGesture();
}

void ArrangeView::finishReorder()
{
    const auto drag = reorderDrag;
    reorderCandidate = false;
    reorderDrag = {};
    repaint();
    if (!drag.active || drag.dropIndex < 0)
        return;
    const auto& tracks = getTracks();
    int from = -1;
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].track == drag.track)
            from = static_cast<int> (i);
    if (from < 0)
        return;
    const int to = arrangeReorderTarget (from, drag.dropIndex, static_cast<int> (tracks.size()));
    if (document().moveArrangeTrack (drag.track, to))
        refreshFromProject();
}

void ArrangeView::finishPointDrag()
{
    const auto drag = pointDrag;
    document().editAutomationPoints (drag.lane, { { drag.index, drag.tick, drag.value } },
                                     "Move automation point");
    selectedPoint = -1;
    for (int i = 0; i < drag.lane.getNumChildren(); ++i)
    {
        const auto point = drag.lane.getChild (i);
        if (arrangeInt64 (point, ids::tick) == drag.tick &&
            static_cast<double> (point.getProperty (ids::value, 0.0)) == drag.value)
        {
            selectedPoint = i;
            break;
        }
    }
    pointDrag = {};
    setMouseCursor (juce::MouseCursor::NormalCursor);
    refreshFromProject();
}

void ArrangeView::finishClipGesture()
{
    const auto drag = clipDrag;
    const bool audio = clipGesture.audioTrim;
    clipDrag = {};
    clipGesture = {};
    if (drag.item.isValid() && (drag.mode == ClipDragMode::leftEdge || drag.mode == ClipDragMode::rightEdge))
    {
        if (!audio)
            document().resizeClip (drag.item, drag.previewStart, drag.previewClipStart, drag.previewLength);
        else if (drag.audioTrimValid)
            document().trimAudioClip (drag.item, drag.previewStart, drag.previewClipStart,
                                      drag.previewClipLength);
    }
    setMouseCursor (juce::MouseCursor::NormalCursor);
    refreshFromProject();
}

//==============================================================================
void ArrangeView::beginLoopEdit (const juce::MouseEvent& e)
{
    if (isSongMode != nullptr && !isSongMode())
    {
        postStatus ("PAT loops by definition.");
        return;
    }
    const bool alt = e.mods.isAltDown();
    const auto tick = juce::jmax<juce::int64> (0, xToTick (e.getPosition().x));
    const auto range = loopRange != nullptr ? loopRange() : std::nullopt;
    ArrangeLoopPress press;
    press.pointerX = e.getPosition().x;
    press.tick = tick;
    press.snappedTick = gridTick (tick, alt, false);
    press.step = alt ? 1 : snapStepTicks();
    press.range = range;
    if (range)
    {
        press.startLineX = tickToX (range->start);
        press.endLineX = tickToX (range->end);
    }
    loopEdit = beginArrangeLoopDrag (press);
    loopDrag = { true, loopEdit.previewStart, loopEdit.previewEnd };
    repaint();
}

void ArrangeView::finishLoopEdit()
{
    const auto edit = loopEdit;
    loopEdit = {};
    loopDrag = {};
    const LoopRangeTicks preview { edit.previewStart, edit.previewEnd };
    if (edit.previewShown && isUsableLoopRange (preview) && onSetLoopRange != nullptr)
        onSetLoopRange (preview);
    repaint();
}

//==============================================================================
void ArrangeView::addClipAt (const juce::String& patternId, juce::Point<int> position, bool unsnapped)
{
    if (patternId.isEmpty() || !editAllowed (refusedClips))
        return;
    const int row = trackIndexAt (position);
    if (row < 0)
        return;
    const auto track = getTracks()[static_cast<size_t> (row)].track;
    const auto start = gridTick (juce::jmax<juce::int64> (0, xToTick (position.x)), unsnapped, true);
    const auto pattern =
        document().getTree().getChildWithName (ids::PATTERNS).getChildWithProperty (ids::id, patternId);
    const auto length = arrangeInt64 (pattern, ids::length, 3840);
    undo()->beginNewTransaction ("add clip");
    const auto item = document().addPatternClip (track, patternId, start, length, true);
    if (item.isValid())
        selectedClip = item;
    refreshFromProject();
}
} // namespace mirelo
