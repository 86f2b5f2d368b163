/*
 * Carries out the rack's edits: creating and deleting patterns, setting their length and swing,
 * adding sampler instruments and clips, and switching steps or changing their velocity. A typical
 * edit asks editAllowed, opens a named undo transaction, changes the document's tree and rebuilds
 * the view with refreshFromProject. Velocity editing is a gesture in three calls:
 * beginStepVelocityDrag captures the notes, dragStepVelocity rewrites them and finishVelocityDrag
 * clears the captured state. Selection lives in selectedPatternId and selectedChannelId, while
 * focusedItem and focusedSurface tell what a keyboard command acts on.
 */
#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/timebase/TimeBaseMath.h"
#include "app/views/common/InlineNameEditor.h"
#include "app/views/common/SnapDivision.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/patterns/StepNotes.h"

namespace mirelo
{
// An unset canEdit means editing is allowed. A refusal is announced through onEditRefused, so code
// that only wants to know, such as canDeleteFocusedItem, calls canEdit directly.
bool PatternsView::editAllowed()
{
    if (!canEdit || canEdit())
        return true;
    if (onEditRefused)
        onEditRefused();
    return false;
}

// A tree removed from the project can still be valid, but its root is then no longer the
// document's tree. The root comparison catches such stale handles.
bool PatternsView::ownsTree (const juce::ValueTree& tree) const
{
    return tree.isValid() && tree.getRoot() == controller.getDocument().getTree();
}

juce::String PatternsView::unusedId (const juce::String& prefix, const juce::Identifier& listType) const
{
    const auto list = controller.getDocument().getTree().getChildWithName (listType);
    for (;;)
    {
        // A random draw can repeat an id already in the project; draw again until it is free.
        const auto digits = drawIdDigits ? drawIdDigits() : juce::Uuid().toString().substring (0, 8);
        const auto id = prefix + digits;
        if (!list.getChildWithProperty (ids::id, id).isValid())
            return id;
    }
}

void PatternsView::createPattern()
{
    if (!editAllowed())
        return;
    auto& doc = controller.getDocument();
    doc.getUndoManager().beginNewTransaction ("add pattern");
    const auto id = unusedId ("pat-", ids::PATTERNS);
    // With three patterns present the new one is called "Pattern 4" and takes colour index 3.
    // After a deletion a name can come up twice; the id keeps patterns apart.
    const auto n = doc.getTree().getChildWithName (ids::PATTERNS).getNumChildren();
    const auto pattern =
        doc.addPattern (id, "Pattern " + juce::String (n + 1), 3840, cycleColour (n).toString());
    setSelectedChannel ({});
    selectedPatternId = id;
    focusedItem = pattern;
    focusedSurface = 1;
    if (onPatternSelected)
        onPatternSelected();
    refreshFromProject();
}

void PatternsView::addPatternToArrange (const juce::String& patternId)
{
    if (!editAllowed())
        return;
    auto& doc = controller.getDocument();
    doc.getUndoManager().beginNewTransaction ("add clip");
    auto track = doc.getTree().getChildWithName (ids::ARRANGEMENT).getChildWithName (ids::ARRTRACK);
    if (!track.isValid())
        track = doc.appendArrangeTrack ("Track 1", ProjectDocument::findMasterStripId (doc.getTree()));
    const auto pattern =
        doc.getTree().getChildWithName (ids::PATTERNS).getChildWithProperty (ids::id, patternId);
    const auto length = (juce::int64) pattern.getProperty (ids::length, 3840);
    juce::int64 start = 0;
    // The clip goes after the latest end on the track and gaps are not filled: clips at 0 and
    // 7680, each 3840 long, give a start of 11520.
    for (const auto& item : track)
        if (item.hasType (ids::ITEM))
            start = std::max (start, (juce::int64) item[ids::start] + (juce::int64) item[ids::length]);
    doc.addPatternClip (track, patternId, start, length, true);
    refreshFromProject();
}

void PatternsView::addSamplerInstrument (const juce::ValueTree& pattern)
{
    if (!editAllowed() || !pattern.hasType (ids::PATTERN) || !ownsTree (pattern))
        return;
    auto& doc = controller.getDocument();
    doc.getUndoManager().beginNewTransaction ("add instrument");
    const auto id = unusedId ("ch-", ids::CHANNELS);
    const auto c = doc.getTree().getChildWithName (ids::CHANNELS).getNumChildren();
    const auto channel =
        doc.addChannel (id, "Inst " + juce::String (c + 1), {}, juce::jlimit (0, 127, 36 + c),
                        ProjectDocument::findMasterStripId (doc.getTree()));
    doc.findOrAddPart (pattern, id);
    setSelectedChannel (id);
    focusedItem = channel;
    focusedSurface = 2;
    refreshFromProject();
}

bool PatternsView::canDeleteFocusedItem() const
{
    return ownsTree (focusedItem) &&
           (focusedItem.hasType (ids::PATTERN) || focusedItem.hasType (ids::CHANNEL)) &&
           (!canEdit || canEdit());
}

bool PatternsView::deleteItem (const juce::ValueTree& item)
{
    if (!editAllowed() || !ownsTree (item))
        return false;
    if (nameEditor != nullptr && nameEditor->isEditing() && nameEditor->getHost() == this)
        nameEditor->cancel();
    auto& doc = controller.getDocument();
    if (item.hasType (ids::PATTERN))
    {
        // The neighbour is picked before the deletion, while the index still means something. Next
        // is tried first, then previous: deleting the last of three finds nothing at index 3 and
        // takes index 1. For the only pattern both lookups give an invalid tree, and the selected
        // id becomes empty.
        const auto patterns = item.getParent();
        const auto index = patterns.indexOf (item);
        auto neighbour = patterns.getChild (index + 1);
        if (!neighbour.isValid())
            neighbour = patterns.getChild (index - 1);
        if (!doc.deletePattern (item))
            return false;
        if (selectedChannelId.isNotEmpty())
        {
            selectedChannelId.clear();
            syncEmbeddedEditors();
            repaint();
        }
        selectedPatternId = neighbour[ids::id].toString();
        focusedItem = neighbour;
        focusedSurface = 1;
        renamingItem = {};
        if (onPatternSelected)
            onPatternSelected();
        if (onTypingTargetChanged)
            onTypingTargetChanged();
        refreshFromProject();
        return true;
    }
    if (!item.hasType (ids::CHANNEL))
        return false;
    const auto id = item[ids::id].toString();
    juce::ValueTree neighbour;
    int at = -1;
    // An instrument without a row in the present view leaves "at" at -1; both searches below are
    // then skipped and focus falls back to the pattern.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].channelId == id && at < 0)
            at = (int) i;
    // Rows below are tried before rows above, so with A, B, C deleting B moves on to C and
    // deleting C goes back to B.
    for (int i = at + 1; at >= 0 && i < (int) rows.size() && !neighbour.isValid(); ++i)
        if (rows[(size_t) i].channelId != id)
            neighbour = rows[(size_t) i].channel;
    for (int i = at - 1; i >= 0 && !neighbour.isValid(); --i)
        if (rows[(size_t) i].channelId != id)
            neighbour = rows[(size_t) i].channel;
    // Has to run while the instrument still exists; a false answer calls off the deletion.
    if (capturePluginStates && !capturePluginStates())
        return false;
    if (!doc.deleteInstrument (item))
        return false;
    if (const auto next = neighbour[ids::id].toString(); next != selectedChannelId)
    {
        selectedChannelId = next;
        syncEmbeddedEditors();
        repaint();
    }
    focusedItem = neighbour.isValid() ? neighbour : selectedPattern();
    focusedSurface = neighbour.isValid() ? 2 : 1;
    renamingItem = {};
    if (onTypingTargetChanged)
        onTypingTargetChanged();
    refreshFromProject();
    return true;
}

void PatternsView::setPatternLengthBars (int bars)
{
    if (!editAllowed())
        return;
    auto pattern = selectedPattern();
    if (!pattern.isValid())
        return;
    const auto b = juce::jlimit (1, 64, bars);
    const auto length = b * barLengthTicks();
    if ((juce::int64) pattern.getProperty (ids::length, 0) == length)
        return;
    auto& doc = controller.getDocument();
    doc.getUndoManager().beginNewTransaction ("Set pattern length");
    pattern.setProperty (ids::length, length, doc.undo());
    // Keeps the shown bar inside the pattern: with index 7 shown, a cut to 4 bars moves it to 3.
    barPage = juce::jlimit (0, b - 1, barPage);
    refreshFromProject();
}

void PatternsView::setPatternSwing (double percent)
{
    auto pattern = selectedPattern();
    if (!ownsTree (pattern) || !editAllowed())
        return;
    const auto x = clampSwingPercent (percent);
    const auto stored = clampSwingPercent ((double) pattern.getProperty (ids::swing, 50.0));
    // A swing of 50 is stored as no property at all. The second test lets an explicit 50 through,
    // so that it is removed instead of being taken for unchanged.
    if (x == stored && pattern.hasProperty (ids::swing) == (x != 50.0))
        return;
    auto& doc = controller.getDocument();
    // During a swing drag the changes join the transaction already open instead of each becoming
    // an undo step.
    if (!swingDragging)
        doc.getUndoManager().beginNewTransaction ("Set pattern swing");
    if (x == 50.0)
        pattern.removeProperty (ids::swing, doc.undo());
    else
        pattern.setProperty (ids::swing, x, doc.undo());
}

void PatternsView::selectAdjacentInstrument (int direction)
{
    const auto list = instrumentIdsOf (currentPattern());
    if (list.size() < 2 || !editAllowed())
        return;
    const auto i = std::max (0, list.indexOf (selectedChannelId));
    // Adding the size keeps the left side of % from going negative: with four instruments, index 0
    // and direction -1 give 3 % 4 = 3.
    const auto next = list[(list.size() + i + direction) % list.size()];
    setSelectedChannel (next);
}

// Opens no transaction and does no range check on row; both are up to the caller. The result tells
// whether a note was made.
bool PatternsView::addStepNoteIfMissing (int row, int step)
{
    const auto& r = rows[(size_t) row];
    const auto tick = stepTick (step);
    if (!findStepNotes (r.part, tick, r.stepNote).notes.empty())
        return false;
    const auto& doc = controller.getDocument();
    const auto length =
        snapDivisionTicks (SnapDivision::Sixteenth, doc.getPpq(), doc.getTimeSignatureNumerator(),
                           doc.getTimeSignatureDenominator());
    controller.getDocument().addNote (r.part, tick, (int) length, r.stepNote, rememberedVelocity (r.part));
    return true;
}

namespace
{
bool stepIsLive (const std::vector<PatternsView::StepCell>& cells, int row, int step)
{
    for (const auto& c : cells)
        if (c.row == row && c.step == step)
            return !c.beyondEnd;
    return false;
}
} // namespace

void PatternsView::toggleStep (int row, int step)
{
    // editAllowed comes last so that a click on a dead step causes no refusal notice.
    if (row < 0 || row >= (int) rows.size() || !stepIsLive (stepCells, row, step) || !editAllowed())
        return;
    auto& doc = controller.getDocument();
    doc.getUndoManager().beginNewTransaction ("Toggle step");
    const auto& r = rows[(size_t) row];
    if (!addStepNoteIfMissing (row, step))
        for (auto& note : findStepNotes (r.part, stepTick (step), r.stepNote).notes)
            doc.removeFromParent (note);
    refreshFromProject();
}

void PatternsView::beginStepVelocityDrag (int row, int step, int y)
{
    if (row < 0 || row >= (int) rows.size() || !stepIsLive (stepCells, row, step) || !editAllowed())
        return;
    controller.getDocument().getUndoManager().beginNewTransaction ("Set step velocity");
    // An empty step gets its note at once, so there is something to drag, and that note shares the
    // undo step with the velocity changes.
    const auto created = addStepNoteIfMissing (row, step);
    const auto& r = rows[(size_t) row];
    auto found = findStepNotes (r.part, stepTick (step), r.stepNote);
    if (found.notes.empty())
        return;
    velocityPart = r.part;
    velocityNotes = std::move (found.notes);
    velocityStep = step;
    velocityDownY = y;
    velocityStart = velocityLast = found.velocity;
    velocityNoteCreated = created;
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    layoutRack();
    repaint();
}

void PatternsView::dragStepVelocity (int y)
{
    if (!velocityPart.isValid())
        return;
    // One pixel is one velocity unit, and moving up raises it. From 100, pressed at y 200 and
    // moved to 170, the sum is 130 and is held at 127.
    const auto velocity = juce::jlimit (1, 127, velocityStart + velocityDownY - y);
    if (velocity == velocityLast)
        return;
    bool changed = false;
    for (auto& note : velocityNotes)
        if ((int) note.getProperty (ids::v, 100) != velocity)
        {
            note.setProperty (ids::v, velocity, controller.getDocument().undo());
            changed = true;
        }
    if (changed)
    {
        velocityLast = velocity;
        repaint();
    }
}

void PatternsView::finishVelocityDrag()
{
    // Has to come before the reset, since the key is made from velocityPart. A press that neither
    // made a note nor changed the velocity stores nothing.
    if (velocityNoteCreated || velocityLast != velocityStart)
        lastStepVelocity[velocityKey (velocityPart)] = velocityLast;
    velocityPart = {};
    velocityNotes.clear();
    velocityStep = -1;
    velocityNoteCreated = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    layoutRack();
    repaint();
}
} // namespace mirelo
