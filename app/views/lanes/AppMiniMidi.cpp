/*
 * Shows one part's notes over the length of its pattern and turns mouse and key input into note
 * edits on the document. Painting, hit testing and drawing share one grid, pitch range and pattern
 * length, worked out afresh from the tree. A press in the grid either grabs a note or adds one; a
 * drag then changes only a preview copy, and the release writes it as one edit. The part, the
 * document generation and the note's own node are remembered at the press and checked again before
 * a grabbed or selected note is changed or deleted.
 */
#include "app/views/lanes/AppMiniMidi.h"

#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/common/ViewColours.h"

#include <cmath>

namespace mirelo
{
namespace
{
// mouseUp asks this twice: the stored note must still equal the pressed one, and the dragged copy
// must differ from it.
bool sameNote (const NoteRecord& a, const NoteRecord& b)
{
    return a.t == b.t && a.d == b.d && a.n == b.n && a.v == b.v;
}

// The remainder is the semitone above C, so 61 gives 1 and is black. The rows painted start at 0
// or higher, which keeps the remainder from going negative.
bool isBlackKey (int pitch)
{
    switch (pitch % 12)
    {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10:
            return true;
        default:
            return false;
    }
}
} // namespace

NoteRecord readNoteNode (const juce::ValueTree& note)
{
    return { (juce::int64) note.getProperty (ids::t, 0), (juce::int64) note.getProperty (ids::d, 0),
             (int) note.getProperty (ids::n, 0), (int) note.getProperty (ids::v, 0) };
}

AppMiniMidi::AppMiniMidi (ProjectController& controllerToUse)
    : controller (controllerToUse)
{
    setComponentID ("app.arrange.midi-editor");
    setWantsKeyboardFocus (true);
}

juce::ValueTree AppMiniMidi::currentPart() const
{
    auto part = partProvider ? partProvider() : juce::ValueTree();
    // A part taken out of the tree, or left over from another document, has a different root and
    // becomes an invalid tree here, so callers need only test isValid.
    if (!part.isValid() || part.getRoot() != controller.getDocument().getTree())
        return {};
    return part;
}

juce::int64 AppMiniMidi::snapTicks() const
{
    const auto& doc = controller.getDocument();
    return snapDivisionTicks (snapProvider ? snapProvider() : SnapDivision::Sixteenth, doc.getPpq(),
                              doc.getTimeSignatureNumerator(), doc.getTimeSignatureDenominator());
}

std::pair<int, int> AppMiniMidi::pitchRange (const juce::ValueTree& part)
{
    const auto notes = part.getChildWithName (ids::NOTES);
    if (notes.getNumChildren() == 0)
        return { 60, 71 };
    int lo = 127, hi = 0;
    bool first = true;
    for (const auto& note : notes)
    {
        const int n = note.getProperty (ids::n, 0);
        // The first note sets both ends, so the start values of lo and hi play no part. Pitches 1
        // and 64 end as 0 and 66 after the widening and clamping below.
        lo = first ? n : std::min (lo, n);
        hi = first ? n : std::max (hi, n);
        first = false;
    }
    return { std::max (lo - 2, 0), std::min (hi + 2, 127) };
}

juce::int64 AppMiniMidi::patternLength (const juce::ValueTree& part)
{
    const auto length = (juce::int64) part.getParent().getProperty (ids::length, 0);
    // Zero and negative lengths also end up as 1, because noteBounds divides by this value.
    return length < 2 ? 1 : length;
}

juce::Rectangle<float> AppMiniMidi::gridArea() const
{
    // Each subtraction is clamped, so a component too narrow for the grid gets width 0. A width of
    // 302 gives 256, spanning x 45 to 301.
    const auto w = std::max (std::max (getWidth() - 44, 0) - 2, 0);
    return { 45.0f, 6.0f, (float) w, (float) std::max (getHeight() - 12, 0) };
}

juce::Rectangle<float> AppMiniMidi::noteBounds (const juce::ValueTree& part, const NoteRecord& note) const
{
    const auto grid = gridArea();
    const auto [lo, hi] = pitchRange (part);
    const auto length = (double) patternLength (part);
    const auto rowHeight = grid.getHeight() / (float) (hi - lo + 1);
    const auto x = grid.getX() + (float) ((double) note.t / length * grid.getWidth());
    // Rows count up from the bottom, and the extra 1 gives the top edge of the row: with lo 58 and
    // 24 px rows, pitch 60 starts 72 px above the grid's bottom.
    const auto y = grid.getBottom() - (float) (note.n - lo + 1) * rowHeight;
    const auto width = std::max ((float) ((double) note.d / length * grid.getWidth()), 3.0f);
    return { x, y, width, std::max (rowHeight - 1.0f, 2.0f) };
}

void AppMiniMidi::paint (juce::Graphics& g)
{
    g.fillAll (tokenColour ("--surface"));
    const auto part = currentPart();
    if (!part.isValid())
    {
        g.setColour (tokenColour ("--text"));
        g.setFont (corvane::tokens::font ("app-ui-font", 11.0f));
        g.drawText ("Select an instrument", getLocalBounds(), juce::Justification::centred, true);
        return;
    }
    // An index means nothing in another part, so the highlight is dropped once the provider hands
    // over a different one.
    if (selectedPart != part)
        selectedIndex = -1;

    const auto grid = gridArea();
    const auto [lo, hi] = pitchRange (part);
    const auto rowHeight = grid.getHeight() / (float) (hi - lo + 1);
    g.setFont (corvane::tokens::font ("app-ui-font", 10.0f));
    for (int p = lo; p <= hi; ++p)
    {
        const auto y = grid.getBottom() - (float) (p - lo + 1) * rowHeight;
        g.setColour (tokenColour (isBlackKey (p) ? "--bg" : "--surface"));
        g.fillRect (0.0f, y, (float) getWidth(), rowHeight);
        g.setColour (tokenColour ("--edge"));
        g.fillRect (0, (int) std::nearbyint (y), getWidth(), 1);
        if (p % 12 == 0)
        {
            g.setColour (tokenColour ("--muted"));
            g.drawText (
                "C" + juce::String (p / 12 - 1),
                juce::Rectangle<int> (0, (int) std::nearbyint (y), 42, (int) std::nearbyint (rowHeight)),
                juce::Justification::centred, false);
        }
    }

    g.setColour (tokenColour ("--grid"));
    for (int k = 0; k <= 32; ++k)
    {
        const auto x = (float) std::nearbyint (grid.getX() + (float) k * grid.getWidth() / 32.0f);
        g.drawVerticalLine ((int) x, grid.getY(), grid.getBottom());
    }

    const auto notes = part.getChildWithName (ids::NOTES);
    for (int i = 0; i < notes.getNumChildren(); ++i)
    {
        // The document keeps the old values until the release, so the moving note is painted from
        // its preview copy. The pitch range still comes from the stored notes, which holds the
        // rows still during the drag.
        const bool dragged = i == dragIndex && part == dragPart;
        const auto values = dragged ? draggedNote : readNoteNode (notes.getChild (i));
        g.setColour (tokenColour (i == selectedIndex ? "--text" : "--teal-light"));
        g.fillRoundedRectangle (noteBounds (part, values), 2.0f);
    }
}

void AppMiniMidi::mouseDown (const juce::MouseEvent& e)
{
    if (!editAllowed())
        return;
    const auto part = currentPart();
    const auto grid = gridArea();
    const auto at = e.position;
    // The right and bottom edges are excluded, so a grid of zero width or height can't be hit and
    // drawNote never divides by either.
    if (!part.isValid() || at.x < grid.getX() || at.x >= grid.getRight() || at.y < grid.getY() ||
        at.y >= grid.getBottom())
        return;
    grabKeyboardFocus();

    const auto notes = part.getChildWithName (ids::NOTES);
    for (int i = 0; i < notes.getNumChildren(); ++i)
    {
        const auto node = notes.getChild (i);
        const auto values = readNoteNode (node);
        if (!noteBounds (part, values).expanded (2.0f).contains (at))
            continue;
        selectedIndex = dragIndex = i;
        selectedPart = dragPart = part;
        // The node, unlike the index, still names the same note after others are added or removed.
        selectedNote = dragNote = node;
        selectionGeneration = dragGeneration = controller.getGeneration();
        pressedNote = draggedNote = values;
        pressPosition = at;
        repaint();
        return;
    }
    drawNote (part, e.getPosition());
    repaint();
}

void AppMiniMidi::drawNote (const juce::ValueTree& part, juce::Point<int> at)
{
    const auto grid = gridArea();
    const auto length = patternLength (part);
    const auto step = snapTicks();
    const auto [lo, hi] = pitchRange (part);
    // The press goes to the nearest step, not the one it lies in. In a 256 px grid over 3840
    // ticks, x 300 is tick 3825, or 15.94 steps of 240; that rounds to 16, and the clamp brings
    // tick 3840 back to 3600.
    const auto steps =
        std::nearbyint (((float) at.x - grid.getX()) / grid.getWidth() * (float) length / (float) step);
    const auto start =
        juce::jlimit<juce::int64> (0, std::max<juce::int64> (length - step, 0), (juce::int64) steps * step);
    // A step longer than the pattern starts at 0 and is cut to the pattern's length.
    const auto duration = std::min (step, length - start);
    const auto rows = (float) (hi - lo + 1);
    // Rows are counted down from the top: with 12 rows from 71 over 120 px, a press 60 px down is
    // row 6, pitch 65.
    const auto pitch =
        juce::jlimit (lo, hi, hi - (int) std::trunc (((float) at.y - grid.getY()) / grid.getHeight() * rows));
    controller.getDocument().addNotes (part, { NoteRecord { start, duration, pitch, 100 } }, "Draw notes");
}

void AppMiniMidi::mouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex < 0)
        return;
    if (controller.getGeneration() != dragGeneration || currentPart() != dragPart)
    {
        dragIndex = -1;
        repaint();
        return;
    }
    const auto grid = gridArea();
    if (grid.getWidth() <= 0.0f || grid.getHeight() <= 0.0f)
        return;
    const auto at = e.getPosition().toFloat();
    const auto length = patternLength (dragPart);
    const auto step = snapTicks();
    const auto [lo, hi] = pitchRange (dragPart);
    // The distance is taken from the press and rounded to whole steps, then added to the original
    // start, so a note that was off the grid keeps its offset: start 100 moved by one step of 240
    // becomes 340.
    const auto steps = (juce::int64) std::nearbyint (
        (double) length * ((at.x - pressPosition.x) / grid.getWidth()) / (double) step);
    const auto rows =
        (int) std::nearbyint ((pressPosition.y - at.y) / grid.getHeight() * (float) (hi - lo + 1));
    draggedNote = pressedNote;
    // The note stays inside its pattern: it may neither start before it nor end after it.
    draggedNote.t = juce::jlimit<juce::int64> (0, std::max<juce::int64> (length - pressedNote.d, 0),
                                               pressedNote.t + steps * step);
    // The limit is the full pitch range, not the rows in view, so a note may be dragged beyond
    // them.
    draggedNote.n = juce::jlimit (0, 127, pressedNote.n + rows);
    repaint();
}

void AppMiniMidi::mouseUp (const juce::MouseEvent&)
{
    const bool wasDragging = dragIndex >= 0;
    dragIndex = -1;
    const auto part = currentPart();
    // A press without movement leaves the note and the history alone.
    if (wasDragging && controller.getGeneration() == dragGeneration && part == dragPart && editAllowed() &&
        sameNote (readNoteNode (dragNote), pressedNote) && !sameNote (draggedNote, pressedNote))
    {
        // The index is looked up anew from the node; a note removed during the drag gives -1 and
        // nothing is written.
        const auto index = part.getChildWithName (ids::NOTES).indexOf (dragNote);
        if (index >= 0)
        {
            NoteEdit edit { index, draggedNote.t, draggedNote.d, draggedNote.n, draggedNote.v };
            controller.getDocument().updateNotes (part, { edit }, "Edit notes");
        }
    }
    repaint();
}

void AppMiniMidi::mouseDoubleClick (const juce::MouseEvent&)
{
    if (openEditor)
        openEditor();
}

bool AppMiniMidi::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::deleteKey && key != juce::KeyPress::backspaceKey)
        return false;
    const auto part = currentPart();
    if (selectedIndex < 0 || !part.isValid() || part != selectedPart ||
        controller.getGeneration() != selectionGeneration || !editAllowed())
        return false;
    const auto index = part.getChildWithName (ids::NOTES).indexOf (selectedNote);
    if (index < 0 || !controller.getDocument().deleteNotes (part, { index }, "Delete notes"))
        return false;
    // The old index could now name the note that followed.
    selectedIndex = -1;
    selectedNote = {};
    repaint();
    return true;
}
} // namespace mirelo
