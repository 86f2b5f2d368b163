/*
 * Turns mouse presses, drags and releases in the piano roll into note edits, with the current
 * gesture as the state that links them. A press picks the gesture and records the starting point;
 * drags rebuild a preview from that starting point without touching the document; the release
 * hands the result over in a single edit. Selection is the exception, since it changes during the
 * press and the lasso drag. Permission to edit is asked when an edit begins and again at release,
 * because it may change in between. Note indexes tie the previews, the selection and the document
 * together, so they hold only until notes are added or removed.
 */
#include "app/project/document/ProjectIds.h"
#include "app/views/pianoroll/PianoRollView.h"

#include <algorithm>
#include <cmath>

namespace mirelo
{
namespace
{
int roundEven (double value)
{
    return (int) std::nearbyint (value);
}

// Copies time, length, pitch and velocity; there is no index, because these notes are not in the
// document yet.
std::vector<NoteRecord> toRecords (const std::vector<PianoRollView::Note>& notes)
{
    std::vector<NoteRecord> out;
    out.reserve (notes.size());
    for (const auto& n : notes)
        out.push_back ({ n.t, n.d, n.n, n.v });
    return out;
}

} // namespace

// Puts every piece of gesture state back to idle but leaves the selection itself alone. Code that
// still needs a preview list, the pressed index or the gesture kind must copy it before calling
// this, as finishGesture does.
void PianoRollView::cancelGesture()
{
    releasePreview();
    gesture = Gesture::None;
    selectionAtPress.clear();
    eraseList.clear();
    snapshot.clear();
    editedNotes.clear();
    copies.clear();
    drawnNotes.clear();
    lasso = {};
    moved = false;
    pressedIndex = -1;
    drawBaseIndex = -1;
    pressedVelocity = 100;
    currentDrawLength = lastDrawLength;
    repaint();
}

// The loop runs to the end on purpose: where notes overlap, the last match wins.
std::optional<PianoRollView::NoteEntry> PianoRollView::noteAt (juce::Point<int> p) const
{
    std::optional<NoteEntry> hit;
    for (const auto& entry : targetNotes())
        if (entry.bounds.contains (p))
            hit = entry;
    return hit;
}

// The bar stands at the note's start, 2 px wide, with its foot 6 px above the lane's bottom. In a
// lane 65 high the span is 64, so velocity 127 gives 64 px and velocity 64 gives 32; velocity 0
// still gets 1 px to grab. dragVelocity inverts this formula, so the two must change together.
juce::Rectangle<int> PianoRollView::velocityBarBounds (const NoteEntry& entry) const
{
    const int barH = std::max (roundEven (std::max (velocityLane.getHeight() - 1, 1) * entry.v / 127.0), 1);
    return { entry.bounds.getX(), velocityLane.getBottom() - 6 - barH, 2, barH };
}

// The binary search needs the selection in ascending order. Callers here pass setSelection lists
// that can be unsorted and hold repeats, so that order rests on setSelection.
bool PianoRollView::isSelected (int index) const
{
    return std::binary_search (selection.begin(), selection.end(), index);
}

// Filters the current notes, so a selected index that no longer belongs to a note drops out. The
// result follows the order of targetNotes, not the order of selecting.
std::vector<PianoRollView::NoteEntry> PianoRollView::selectedNotes() const
{
    std::vector<NoteEntry> out;
    for (const auto& entry : targetNotes())
        if (isSelected (entry.index))
            out.push_back (entry);
    return out;
}

void PianoRollView::mouseDown (const juce::MouseEvent& e)
{
    if (!hasValidTarget())
        return;
    const auto p = e.getPosition();
    if (!keyStrip.contains (p) && !grid.contains (p) && !velocityLane.contains (p))
        return;
    grabKeyboardFocus();
    // Clearing comes before the new press is recorded, because it would wipe selectionAtPress and
    // pressedIndex. It also ends a gesture that never saw its release.
    cancelGesture();
    pressPoint = p;
    selectionAtPress = selection;
    pressedIndex = -1;

    if (keyStrip.contains (p))
    {
        if (e.mods.isRightButtonDown())
            return;
        const int note = yToNote (p.y);
        // The height within the key sets the loudness, quiet at the top and loud at the bottom.
        // With rows 16 high, the top pixel gives 8 and the lowest 127. The gesture stays None, so
        // dragging along the keys does nothing.
        const int offset = juce::jlimit (0, std::max (rowHeight - 1, 0), p.y - noteToY (note));
        previewNote (note, juce::jlimit (1, 127, roundEven ((offset + 1) * 127.0 / std::max (rowHeight, 1))));
        return;
    }
    if (velocityLane.contains (p))
    {
        if (!e.mods.isRightButtonDown())
            pressVelocityLane (p);
        return;
    }
    pressGrid (e);
    repaint();
}

void PianoRollView::pressVelocityLane (juce::Point<int> p)
{
    if (!editAllowed())
        return refuse();
    const auto notes = targetNotes();
    // Searches backwards so that the last note wins among overlapping bars, as in noteAt.
    for (auto it = notes.rbegin(); it != notes.rend(); ++it)
    {
        // The bar is just 2 px wide; the margin makes it a 6 px target and adds 1 px above and
        // below.
        if (!velocityBarBounds (*it).expanded (2, 1).contains (p))
            continue;
        pressedIndex = it->index;
        pressedVelocity = it->v;
        // Pressing a bar of a selected note keeps the whole group, so all of it is edited
        // together; pressing any other bar narrows the selection to that note.
        if (!isSelected (it->index))
            setSelection ({ it->index });
        // Taken after the selection is settled, so the pressed note is part of it.
        snapshot = selectedNotes();
        gesture = Gesture::Velocity;
        return;
    }
}

void PianoRollView::pressGrid (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const auto hit = noteAt (p);
    // Erasing comes first: the right button erases with any tool, even when Ctrl is held.
    const bool eraseMode = e.mods.isRightButtonDown() || tool == Tool::Erase;
    // Ctrl selects with any tool, over a note or not. The select tool does so just on empty grid,
    // so over a note it can still move or resize.
    const bool selectMode = e.mods.isCtrlDown() || (tool == Tool::Select && !hit);
    if (eraseMode)
    {
        if (!editAllowed())
            return refuse();
        gesture = Gesture::Erase;
        if (hit)
            eraseList = { hit->index };
        return;
    }
    if (hit)
    {
        pressedIndex = hit->index;
        previewNote (hit->n, hit->v);
        const int x = hit->bounds.getX(), w = hit->bounds.getWidth();
        // The grab zone is a third of the note, held between 2 and 6 px: a note 30 wide gets 6,
        // one 12 wide gets 4. The start edge is tested first, so across a 3 px note every position
        // counts as the start.
        const int edge = juce::jlimit (2, 6, w / 3);
        const bool startEdge = p.x <= x + edge;
        const bool endEdge = !startEdge && p.x >= x + w - edge;
        if (selectMode)
        {
            // The selection is left alone here, because the press may still become a copy drag; a
            // release without movement toggles the note instead.
            gesture = Gesture::CtrlPressNote;
        }
        else if (e.mods.isShiftDown())
        {
            // Shift adds the note and never removes it; if it was selected already, the list now
            // holds it twice.
            auto next = selection;
            next.push_back (hit->index);
            setSelection (next);
            gesture = Gesture::PressNote;
        }
        else
        {
            if (!isSelected (hit->index))
                setSelection ({ hit->index });
            // Without edit permission an edge press becomes a plain press, so the note can still
            // be selected and heard.
            if ((startEdge || endEdge) && editAllowed())
            {
                gesture = startEdge ? Gesture::ResizeStart : Gesture::ResizeEnd;
                snapshot = selectedNotes();
            }
            else
            {
                gesture = Gesture::PressNote;
            }
        }
        return;
    }
    if (selectMode)
    {
        // Without Shift the old selection goes at once, so a plain click on empty grid deselects.
        if (!e.mods.isShiftDown())
            setSelection ({});
        gesture = Gesture::Lasso;
        lasso = { p.x, p.y, 1, 1 };
        return;
    }
    if (!editAllowed())
        return refuse();
    const auto len = patternLength();
    const auto t0 = snapTick (xToTick (p.x), e.mods.isAltDown());
    // A press past the end of the pattern is ignored without a refusal.
    if (t0 >= len)
        return;
    gesture = Gesture::Draw;
    const auto t = juce::jlimit<juce::int64> (0, std::max<juce::int64> (len - 1, 0), t0);
    // The new note reuses the last drawn length, cut at the pattern's end: at tick 7440 of 7680 a
    // length of 480 becomes 240.
    const auto d = lastDrawLength < 1 ? 1 : std::min (std::max<juce::int64> (len - t, 1), lastDrawLength);
    currentDrawLength = d;
    drawnNotes = { { t, d, yToNote (p.y), lastDrawVelocity } };
    drawBaseIndex = notesChildCount();
    previewNote (drawnNotes.front().n, lastDrawVelocity);
}

void PianoRollView::mouseDrag (const juce::MouseEvent& e)
{
    if (gesture == Gesture::None)
        return;
    // Once 3 px have been travelled the flag stays set for the whole gesture, so coming back to
    // the start still counts as a drag. The threshold keeps a shaky click from becoming an edit.
    if (e.getDistanceFromDragStart() >= 3)
        moved = true;
    // A press turns into a move or copy here, and the switch below then handles this same event,
    // so the first step is not lost.
    if (gesture == Gesture::PressNote && moved)
        beginNoteDrag (Gesture::Move);
    else if (gesture == Gesture::CtrlPressNote && moved)
        beginNoteDrag (Gesture::Copy);

    const auto p = e.getPosition();
    const bool alt = e.mods.isAltDown();
    switch (gesture)
    {
        case Gesture::Draw:
            if (moved)
                extendPaint (p.x, alt);
            break;
        case Gesture::Move:
        case Gesture::Copy:
            dragNotes (p, alt);
            break;
        case Gesture::ResizeStart:
        case Gesture::ResizeEnd:
            if (moved)
                dragNoteEdges (p, alt);
            break;
        case Gesture::Velocity:
            if (moved)
                dragVelocity (p.y, e.mods.isCtrlDown());
            break;
        case Gesture::Lasso:
            if (moved)
                updateLasso (p, e.mods.isShiftDown());
            break;
        case Gesture::Erase:
            if (auto hit = noteAt (p))
            {
                // The list is kept in ascending order without repeats, so passing over a note
                // twice still erases it once.
                auto at = std::lower_bound (eraseList.begin(), eraseList.end(), hit->index);
                if (at == eraseList.end() || *at != hit->index)
                    eraseList.insert (at, hit->index);
                repaint();
            }
            break;
        case Gesture::None:
        case Gesture::PressNote:
        case Gesture::CtrlPressNote:
            break;
    }
}

void PianoRollView::extendPaint (int x, bool alt)
{
    const auto len = patternLength();
    const auto x0 = juce::jlimit<juce::int64> (0, len, snapTick (xToTick (x), alt));
    const juce::int64 f = alt ? 1 : snapStepTicks();
    // A copy, not a reference, because drawnNotes is resized or cleared below.
    const auto first = drawnNotes.front();
    const auto h = first.t;
    const auto e = x0 - h;
    const auto g = currentDrawLength;
    // Up to the drawn length the drag resizes a single note, down to one snap step or one tick
    // with Alt. Shrinking the list to one also removes the extra notes when the pointer comes
    // back.
    if (e <= g)
    {
        drawnNotes.resize (1);
        drawnNotes.front().d = std::min (std::max (f, e), std::max (f, len - h));
    }
    else
    {
        // Rounds up, so a partly covered slot gets a note too. With g = 240, e = 480 gives two
        // notes and e = 600 gives three, at 0, 240 and 480 from the first. A note crossing the
        // pattern's end is shortened, and later ones are dropped.
        const auto count = g <= 0 ? 1 : (e - 1) / g + 1;
        drawnNotes.clear();
        for (juce::int64 i = 0; i < count; ++i)
        {
            const auto start = h + i * g;
            if (start >= len)
                break;
            drawnNotes.push_back ({ start, std::min (len - start, g), first.n, first.v });
        }
    }
    repaint();
}

// Starts a move or copy from an earlier press. A Ctrl press left the selection alone, so copying
// an unselected note selects it first; for a move, pressGrid has done so already. The kind is
// stored last, after the checks that can end the drag.
void PianoRollView::beginNoteDrag (Gesture kind)
{
    if (!editAllowed())
        return refuse();
    if (kind == Gesture::Copy && !isSelected (pressedIndex))
        setSelection ({ pressedIndex });
    snapshot = selectedNotes();
    if (snapshot.empty())
        return cancelGesture();
    gesture = kind;
}

// Snaps the distance and not the position, so a note off the grid keeps its offset. With a step of
// 120 a drag of 170 ticks becomes 120, and a note at 50 lands on 170.
juce::int64 PianoRollView::dragTicks (int x, bool alt) const
{
    const auto dt = xToTick (x) - xToTick (pressPoint.x);
    return alt ? dt : roundToNearestMultiple (dt, snapStepTicks());
}

// Works from the snapshot on each event, so rounding does not build up and a note pushed against a
// limit regains its place when the pointer returns.
void PianoRollView::dragNotes (juce::Point<int> p, bool alt)
{
    if (snapshot.empty())
        return;
    auto dt = dragTicks (p.x, alt);
    // Screen y grows downwards, so the press minus the pointer makes upward drags positive.
    int dn = roundEven ((pressPoint.y - p.y) / (double) std::max (rowHeight, 1));
    const auto [minT, maxEnd, minN, maxN] = blockOf (snapshot);
    // One offset is limited by the outer edges of the whole block, which keeps the spacing between
    // notes. A block starting at tick 100 moves left by at most 100. Pitches 60 and 64 dragged up
    // by 70 both rise by 63, to 123 and 127.
    dt = dt < -minT ? -minT : std::min (dt, std::max (-minT, patternLength() - maxEnd));
    dn = dn < -minN ? -minN : std::min (dn, 127 - maxN);
    editedNotes.clear();
    copies.clear();
    for (const auto& s : snapshot)
    {
        if (gesture == Gesture::Move)
            editedNotes.push_back ({ s.index, s.t + dt, s.d, s.n + dn, s.v });
        else
            copies.push_back ({ s.t + dt, s.d, s.n + dn, s.v });
        if (s.index == pressedIndex)
            previewNote (s.n + dn, s.v);
    }
    repaint();
}

void PianoRollView::dragNoteEdges (juce::Point<int> p, bool alt)
{
    if (snapshot.empty())
        return;
    const auto dt = dragTicks (p.x, alt);
    const auto step = snapStepTicks();
    const bool end = gesture == Gesture::ResizeEnd;
    // A note already shorter than the step may not shrink further but is not forced to grow.
    juce::int64 lo = std::numeric_limits<juce::int64>::min(), hi = std::numeric_limits<juce::int64>::max();
    // Narrows a single range that suits all selected notes, so they change by the same amount and
    // the tightest one sets the limit.
    for (const auto& s : snapshot)
    {
        // With a step of 120, a note of 480 may lose 360, while one of 60 gives 0 and may lose
        // nothing.
        const auto shrinkLimit = std::min<juce::int64> (step - s.d, 0);
        if (end)
        {
            lo = std::max (lo, shrinkLimit);
            hi = std::min (hi, patternLength() - (s.t + s.d));
        }
        else
        {
            // At the start edge a positive change shortens the note, so the shrink limit becomes
            // the upper bound with its sign turned, and the pattern's start sets the lower one.
            hi = std::min (hi, -shrinkLimit);
            lo = std::max (lo, -s.t);
        }
    }
    // The notes can leave no common range, for example a note of 60 that overhangs the end by 20:
    // it can neither shrink nor stay that long. The drag then changes nothing.
    const juce::int64 delta = hi < lo ? 0 : (dt < lo ? lo : std::min (hi, dt));
    editedNotes.clear();
    // Moving the start changes time and length by opposite amounts, so the end of the note stays
    // where it was.
    for (const auto& s : snapshot)
        editedNotes.push_back (end ? EditedNote { s.index, s.t, s.d + delta, s.n, s.v }
                                   : EditedNote { s.index, s.t + delta, s.d - delta, s.n, s.v });
    repaint();
}

void PianoRollView::dragVelocity (int y, bool ctrl)
{
    if (snapshot.empty())
        return;
    const double laneSpan = std::max (velocityLane.getHeight() - 1, 1);
    // Velocity 0 would play as a note-off.
    const int target =
        juce::jlimit (1, 127, roundEven ((velocityLane.getBottom() - 6 - y) * 127.0 / laneSpan));
    editedNotes.clear();
    // Without Ctrl the group is scaled in proportion to the pressed note. If that goes from 100 to
    // 50, a note at 80 goes to 40. A pressed velocity of 0 has no ratio, so all notes take the
    // target instead.
    if (!ctrl || snapshot.size() < 2)
    {
        for (const auto& s : snapshot)
        {
            const int v = pressedVelocity <= 0
                              ? target
                              : juce::jlimit (1, 127, roundEven (s.v * (double) target / pressedVelocity));
            editedNotes.push_back ({ s.index, s.t, s.d, s.n, v });
        }
    }
    else
    {
        juce::int64 minT = snapshot.front().t, maxT = snapshot.front().t;
        for (const auto& s : snapshot)
        {
            minT = std::min (minT, s.t);
            maxT = std::max (maxT, s.t);
        }
        int firstV = snapshot.front().v;
        // Where several notes share the earliest time, the first in snapshot order sets the start
        // of the ramp.
        for (const auto& s : snapshot)
            if (s.t == minT)
            {
                firstV = s.v;
                break;
            }
        for (const auto& s : snapshot)
        {
            // A straight line over time from the first note's velocity to the target at the last
            // one: from 40 to 100, notes at 0, 240 and 480 get 40, 70 and 100. When all notes
            // start together, the divisor of 1 avoids dividing by zero and they all take the first
            // velocity.
            const double ramp =
                (target - firstV) * (double) (s.t - minT) / (double) std::max<juce::int64> (maxT - minT, 1);
            editedNotes.push_back (
                { s.index, s.t, s.d, s.n, juce::jlimit (1, 127, roundEven (ramp + firstV)) });
        }
    }
    repaint();
}

// Rebuilds the selection on each event, so notes the lasso leaves are dropped again; with Shift it
// starts from what was selected at the press. A perfectly straight drag gives an empty rectangle
// and hits nothing.
void PianoRollView::updateLasso (juce::Point<int> p, bool shift)
{
    lasso = juce::Rectangle<int> (pressPoint, p);
    std::vector<int> next = shift ? selectionAtPress : std::vector<int>();
    for (const auto& entry : targetNotes())
        if (!lasso.isEmpty() && !entry.bounds.isEmpty() && lasso.intersects (entry.bounds))
            next.push_back (entry.index);
    setSelection (next);
    repaint();
}

void PianoRollView::mouseUp (const juce::MouseEvent&)
{
    // Some paths through finishGesture return before its closing cleanup, so the preview is
    // released here whatever happened.
    finishGesture();
    releasePreview();
}

// The edits share one pattern: copy the result out, clear the gesture, then change the document,
// so the roll is already idle when the notes change.
void PianoRollView::finishGesture()
{
    auto part = findTargetPart();
    switch (gesture)
    {
        case Gesture::CtrlPressNote:
            if (!moved)
            {
                // Toggles the pressed note against the selection as it was at the press.
                auto next = selectionAtPress;
                auto at = std::find (next.begin(), next.end(), pressedIndex);
                if (at != next.end())
                    next.erase (at);
                else
                    next.push_back (pressedIndex);
                cancelGesture();
                setSelection (next);
                return;
            }
            break;
        case Gesture::Draw:
        {
            if (drawnNotes.empty())
                break;
            if (!editAllowed())
                return refuse();
            const auto notes = drawnNotes;
            cancelGesture();
            if (addAndSelect (toRecords (notes), notes.size() == 1 ? "Draw note" : "Paint notes"))
            {
                // The next note copies the length and velocity of the first one drawn, and just if
                // adding succeeded. The ppq is stored beside the length, since a tick count has a
                // musical length only together with it.
                lastDrawLength = notes.front().d;
                lastDrawLengthPpq = ppq();
                lastDrawVelocity = notes.front().v;
            }
            return;
        }
        case Gesture::Move:
        case Gesture::ResizeStart:
        case Gesture::ResizeEnd:
        case Gesture::Velocity:
        {
            // A click on an edge or a velocity bar without a drag makes no edit.
            if (!moved || editedNotes.empty())
                break;
            if (!editAllowed())
                return refuse();
            // Collects just the notes that differ from their snapshot, so dragging away and back
            // leaves the document untouched.
            std::vector<NoteEdit> changed;
            for (const auto& edited : editedNotes)
                for (const auto& s : snapshot)
                    if (s.index == edited.index &&
                        (s.t != edited.t || s.d != edited.d || s.n != edited.n || s.v != edited.v))
                        changed.push_back ({ edited.index, edited.t, edited.d, edited.n, edited.v });
            // Saved because cancelGesture resets the gesture, and the undo name below depends on
            // it.
            const auto kind = gesture;
            cancelGesture();
            if (!changed.empty())
                doc().updateNotes (part, changed,
                                   kind == Gesture::Move       ? "Move notes"
                                   : kind == Gesture::Velocity ? "Edit note velocity"
                                                               : "Resize notes");
            return;
        }
        case Gesture::Copy:
        {
            if (!moved || copies.empty())
                break;
            if (!editAllowed())
                return refuse();
            // Copies dropped back on their originals would only stack exact duplicates.
            bool inPlace = true;
            // dragNotes fills copies in snapshot order, so equal positions belong together. Length
            // and velocity are not compared, because a copy drag leaves them as they are.
            for (size_t i = 0; i < copies.size() && i < snapshot.size(); ++i)
                inPlace = inPlace && copies[i].t == snapshot[i].t && copies[i].n == snapshot[i].n;
            const auto notes = copies;
            cancelGesture();
            if (!inPlace)
                addAndSelect (toRecords (notes), "Copy notes");
            return;
        }
        case Gesture::Erase:
        {
            if (eraseList.empty())
                break;
            if (!editAllowed())
                return refuse();
            const auto list = eraseList;
            cancelGesture();
            if (doc().deleteNotes (part, list, "Erase notes"))
                setSelection ({});
            return;
        }
        case Gesture::None:
        // A plain press and a lasso have already applied their selection, so just the cleanup
        // below is left.
        case Gesture::PressNote:
        case Gesture::Lasso:
            break;
    }
    cancelGesture();
}
} // namespace mirelo
