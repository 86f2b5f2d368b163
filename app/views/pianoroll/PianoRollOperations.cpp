/*
 * Edits the selected notes of the current target part: select, delete, duplicate, shift, copy,
 * paste, quantize and the keys that trigger some of these. The selection is a sorted list of child
 * indices into the part's NOTES node, so it has to be replaced or pruned when that node's children
 * change. Edits gather note values first, check that the result fits the pattern, and then pass
 * one named batch to the document. New notes go through addAndSelect, which leaves them selected.
 */
#include "app/project/document/ProjectIds.h"
#include "app/views/pianoroll/PianoRollView.h"

#include <algorithm>

namespace mirelo
{
// Sorting and dropping duplicates gives each selection one form, so {3, 1, 3} equals {1, 3} and
// setting it again neither notifies nor repaints.
void PianoRollView::setSelection (std::vector<int> indices)
{
    std::sort (indices.begin(), indices.end());
    indices.erase (std::unique (indices.begin(), indices.end()), indices.end());
    if (indices == selection)
        return;
    selection = std::move (indices);
    if (onSelectionChanged)
        onSelectionChanged();
    repaint();
}

// Drops indices that no longer point at a NOTE child, for use after the tree has changed. An index
// that is still in range is kept even if another note has moved into its place.
void PianoRollView::pruneSelection()
{
    auto notes = findTargetPart().getChildWithName (ids::NOTES);
    std::vector<int> kept;
    for (int index : selection)
        if (index >= 0 && index < notes.getNumChildren() && notes.getChild (index).hasType (ids::NOTE))
            kept.push_back (index);
    setSelection (kept);
}

PianoRollView::Block PianoRollView::blockOf (const std::vector<NoteEntry>& notes)
{
    Block b;
    b.minT = notes.empty() ? 0 : notes.front().t;
    for (const auto& n : notes)
    {
        b.minT = std::min (b.minT, n.t);
        b.maxEnd = std::max (b.maxEnd, n.t + n.d);
        b.minN = std::min (b.minN, n.n);
        b.maxN = std::max (b.maxN, n.n);
    }
    return b;
}

// The count taken before the insert is the index of the first new note, which relies on addNotes
// appending in order. With 5 children and 3 new notes, the selection becomes 5, 6, 7.
bool PianoRollView::addAndSelect (const std::vector<NoteRecord>& notes, const juce::String& name)
{
    const int base = notesChildCount();
    if (!doc().addNotes (findTargetPart(), notes, name))
        return false;
    std::vector<int> next;
    for (size_t i = 0; i < notes.size(); ++i)
        next.push_back (base + (int) i);
    setSelection (next);
    return true;
}

bool PianoRollView::hasEditableSelection() const
{
    return hasValidTarget() && !selection.empty() && editAllowed();
}

// Tests the same conditions as the guard in nudgeOrTranspose, but without trying the move, so a
// shift can still fail for lack of room.
bool PianoRollView::canNudgeSelection() const
{
    return hasEditableSelection() && !isDragging();
}

bool PianoRollView::canQuantizeAll() const
{
    return hasValidTarget() && !targetNotes().empty() && editAllowed() && !isDragging();
}

bool PianoRollView::deleteSelection()
{
    // The comma runs refuse() first and then returns false.
    if (!editAllowed())
        return refuse(), false;
    if (!hasValidTarget() || selection.empty())
        return false;
    if (!doc().deleteNotes (findTargetPart(), selection, "Delete notes"))
        return false;
    // The stored indices refer to the children before the deletion, so they are dropped as soon as
    // it succeeds.
    setSelection ({});
    cancelGesture();
    return true;
}

bool PianoRollView::duplicateSelection()
{
    if (!editAllowed())
        return refuse(), false;
    const auto notes = selectedNotes();
    if (notes.empty())
        return false;
    const auto block = blockOf (notes);
    // Copies move right by the length of the whole block, which keeps the gaps between notes. A
    // block from 480 to 1440 has a span of 960, so its copies start at 1440 and the pattern must
    // reach at least 2400.
    const auto span = std::max<juce::int64> (block.maxEnd - block.minT, 1);
    // Less room than the span would lay the copies over the originals.
    if (patternLength() - block.maxEnd < span)
        return false;
    std::vector<NoteRecord> added;
    for (const auto& n : notes)
        added.push_back ({ n.t + span, n.d, n.n, n.v });
    return addAndSelect (added, "Duplicate notes");
}

bool PianoRollView::nudgeOrTranspose (int steps, int semitones)
{
    if (!hasValidTarget() || selection.empty() || !editAllowed() || isDragging())
        return false;
    // If both arguments are non-zero the notes move both ways in one edit, named as a nudge.
    return shiftSelection (steps * snapStepTicks(), semitones,
                           steps != 0 ? "Nudge notes" : "Transpose notes");
}

bool PianoRollView::shiftSelection (juce::int64 dt, int dn, const juce::String& name)
{
    if (!editAllowed())
        return refuse(), false;
    const auto notes = selectedNotes();
    if (notes.empty() || (dt == 0 && dn == 0))
        return false;
    const auto b = blockOf (notes);
    // A cut-short shift would land on another interval or off the grid: refuse it whole.
    if (b.minT + dt < 0 || b.maxEnd + dt > patternLength() || b.minN + dn < 0 || b.maxN + dn > 127)
    {
        if (onStatus)
            onStatus (dn != 0 ? "Not enough room to transpose the selected notes."
                              : "Not enough room to nudge the selected notes.");
        return false;
    }
    // Each edit carries the full note, so length and velocity are passed along unchanged.
    std::vector<NoteEdit> edits;
    for (const auto& n : notes)
        edits.push_back ({ n.index, n.t + dt, n.d, n.n + dn, n.v });
    return doc().updateNotes (findTargetPart(), edits, name);
}

bool PianoRollView::copySelection()
{
    // The clipboard is emptied before reading the selection, so copying with nothing selected
    // leaves it empty and returns false.
    clipboard.clear();
    for (const auto& n : selectedNotes())
        clipboard.push_back ({ n.t, n.d, n.n, n.v });
    if (clipboard.empty())
        return false;
    juce::int64 minT = clipboard.front().t;
    for (const auto& n : clipboard)
        minT = std::min (minT, n.t);
    // Times are stored relative to the earliest note, so a paste needs to add just one offset.
    for (auto& n : clipboard)
        n.t -= minT;
    return true;
}

bool PianoRollView::pasteClipboard()
{
    if (!editAllowed())
        return refuse(), false;
    if (!hasValidTarget() || clipboard.empty())
        return false;
    const auto len = patternLength();
    juce::int64 anchor = 0;
    // The playhead decides the paste position while it lies inside the pattern; otherwise the
    // start of the selection does, and failing that tick 0.
    if (playheadTick >= 0 && playheadTick < len)
        anchor = playheadTick;
    else if (!selection.empty())
        anchor = selectionStartTick().value_or (0);
    juce::int64 span = 1;
    for (const auto& n : clipboard)
        span = std::max (span, n.t + n.d);
    if (span > len)
    {
        cancelGesture();
        if (onStatus)
            onStatus ("Clipboard exceeds pattern length.");
        return false;
    }
    const auto maxStart = len - span;
    const auto a = juce::jlimit<juce::int64> (0, maxStart, anchor);
    // Rounding can push the start past the last one that fits, so it is clamped again. With length
    // 3840, span 1000 and step 240, an anchor of 2840 rounds to 2880 and comes back to 2840.
    const auto offset = juce::jlimit<juce::int64> (0, maxStart, roundToNearestMultiple (a, snapStepTicks()));
    std::vector<NoteRecord> added;
    for (const auto& n : clipboard)
        added.push_back ({ n.t + offset, n.d, n.n, n.v });
    return addAndSelect (added, "Paste notes");
}

bool PianoRollView::quantizeNotes()
{
    if (!editAllowed())
        return refuse(), false;
    if (!hasValidTarget() || isDragging())
        return false;
    if (snapDivision && snapDivision() == (int) SnapDivision::Off)
    {
        cancelGesture();
        if (onStatus)
            onStatus ("Set a snap grid to quantize.");
        return false;
    }
    const auto step = snapStepTicks();
    const auto len = patternLength();
    std::vector<NoteEdit> collected;
    // An empty selection means the whole part is quantized.
    for (const auto& n : selection.empty() ? targetNotes() : selectedNotes())
    {
        auto start = std::max<juce::int64> (n.t, 0);
        if (step >= 2)
            start = roundToNearestMultiple (start, step);
        // The end of the pattern wins over the grid. With length 3840 and step 240, a 300-tick
        // note at 3500 rounds to 3600 but is placed at 3540 so that it still ends inside.
        const auto newT = std::min (start, std::max<juce::int64> (len - n.d, 0));
        if (newT != n.t)
            collected.push_back ({ n.index, newT, n.d, n.n, n.v });
    }
    return !collected.empty() && doc().updateNotes (findTargetPart(), collected, "Quantize notes");
}

void PianoRollView::selectAll()
{
    std::vector<int> all;
    for (const auto& n : targetNotes())
        all.push_back (n.index);
    setSelection (all);
}

// Delete and Escape are consumed even when they change nothing, while copy, paste and cut report
// whether they worked.
bool PianoRollView::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        deleteSelection();
        return true;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        cancelGesture();
        setSelection ({});
        return true;
    }
    if (!key.getModifiers().isCtrlDown())
        return false;
    const auto ch = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) code);
    if (ch == 'A')
    {
        selectAll();
        return true;
    }
    if (ch == 'C')
        return copySelection();
    if (ch == 'V')
        return pasteClipboard();
    if (ch == 'X')
    {
        // Checked before copying, so a refused cut leaves the clipboard as it was. The copy must
        // then succeed before anything is deleted.
        if (!editAllowed())
            return refuse(), false;
        return copySelection() && deleteSelection();
    }
    return false;
}
} // namespace mirelo
