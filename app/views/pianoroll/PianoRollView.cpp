/*
 * Converts one pattern part's notes between ticks, pitches and pixels, and manages which part is
 * shown, how it is scrolled and which note is auditioned. The target is held as two ids plus the
 * controller's generation and is looked up in the document again on use, so a removed part just
 * stops resolving. resized() derives the areas, the geometry methods combine them with the scroll
 * and zoom fields, and changes to those fields pass through clampScroll() before they are
 * remembered for the target. previewNote() and releasePreview() keep at most one note sounding.
 */
#include "app/views/pianoroll/PianoRollView.h"

#include "app/project/document/ProjectIds.h"
#include "app/views/common/ViewColours.h"

#include <algorithm>
#include <cmath>

namespace mirelo
{
namespace
{
// Rounds halves to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives
// 4.
int roundEven (double value)
{
    return (int) std::nearbyint (value);
}
} // namespace

PianoRollView::PianoRollView (ProjectController* controllerToUse)
    : controller (controllerToUse)
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::NormalCursor);
    scrollBar.setComponentID ("app.patterns.piano-scroll");
    scrollBar.setLookAndFeel (&scrollLook);
    scrollBar.setAutoHide (false);
    scrollBar.addListener (this);
    addAndMakeVisible (scrollBar);
    // Until setTarget() is called the ids are empty, so lookups fail even though the generation
    // matches.
    targetGeneration = controller->getGeneration();
}

PianoRollView::~PianoRollView()
{
    scrollBar.removeListener (this);
    // The bar must let go of scrollLook before that object is destroyed.
    scrollBar.setLookAndFeel (nullptr);
    // This may still call onNoteOff, so whatever that callback captures has to outlive the view.
    releasePreview();
}

int PianoRollView::ppq() const
{
    // The floor of 1 keeps divisions by this value valid.
    return std::max (doc().getPpq(), 1);
}

void PianoRollView::refuse()
{
    cancelGesture();
    if (onStatus)
        onStatus ("Stop recording before editing piano-roll notes.");
}

juce::String PianoRollView::viewKey() const
{
    // The separator character keeps pairs apart that would otherwise join alike, such as "ab" with
    // "c" and "a" with "bc".
    return patternId + juce::String::charToString ((juce::juce_wchar) 0x1f) + channelId;
}

// Returns an invalid tree when no pattern is set, the id is gone, or the controller's generation
// has moved on since setTarget(). The last check stops an old id from matching a pattern in a
// different document state.
juce::ValueTree PianoRollView::findTargetPattern() const
{
    if (patternId.isEmpty() || controller->getGeneration() != targetGeneration)
        return {};
    auto pattern = doc().getTree().getChildWithName (ids::PATTERNS).getChildWithProperty (ids::id, patternId);
    return pattern.hasType (ids::PATTERN) ? pattern : juce::ValueTree();
}

// If several parts share the channel, the first in child order is the target.
juce::ValueTree PianoRollView::findTargetPart() const
{
    auto pattern = findTargetPattern();
    for (const auto& child : pattern)
        if (child.hasType (ids::PART) && child[ids::channel].toString() == channelId)
            return child;
    return {};
}

bool PianoRollView::hasValidTarget() const
{
    return findTargetPart().isValid();
}

int PianoRollView::notesChildCount() const
{
    // Counts children of every type, because note indices are child positions and not positions
    // among NOTE children.
    return findTargetPart().getChildWithName (ids::NOTES).getNumChildren();
}

juce::int64 PianoRollView::patternLength() const
{
    auto pattern = findTargetPattern();
    if (!pattern.isValid())
        return 1;
    // A pattern without a length counts as 3840 ticks, and the result is at least 1 so that
    // callers can divide by it.
    return std::max<juce::int64> ((juce::int64) pattern.getProperty (ids::length, 3840), 1);
}

juce::int64 PianoRollView::snapStepTicks() const
{
    auto division = (SnapDivision) (snapDivision ? snapDivision() : 4);
    return snapDivisionTicks (division, doc().getPpq(), doc().numeratorAt (0), doc().denominatorAt (0));
}

juce::int64 PianoRollView::snapTick (juce::int64 tick, bool bypass) const
{
    // Negative ticks become 0 even when snapping is bypassed.
    tick = std::max<juce::int64> (tick, 0);
    return bypass ? tick : roundToNearestMultiple (tick, snapStepTicks());
}

double PianoRollView::pixelsPerTick() const
{
    return zoom / ppq();
}

int PianoRollView::tickToX (juce::int64 tick) const
{
    return grid.getX() + (int) std::llround ((double) (tick - scrollTick) * pixelsPerTick());
}

// Inverse of tickToX() up to rounding: when a pixel covers several ticks, a round trip through x
// may not return the same tick.
juce::int64 PianoRollView::xToTick (int x) const
{
    return scrollTick + std::llround ((x - grid.getX()) / pixelsPerTick());
}

// Stretches the integer row height so that rows can fill the grid exactly. A grid 328 pixels high
// has s = 20.5, which rounds to 20; with rowHeight 20 the pitch is 20.5, and 16 rows take up all
// 328 pixels.
double PianoRollView::rowPitch() const
{
    const double s = std::max (grid.getHeight() / 16.0, 1.0);
    return rowHeight * s / std::max (roundEven (s), 1);
}

int PianoRollView::noteToY (int n) const
{
    // Rounding the whole product, not the pitch, keeps the error from building up over many rows.
    return grid.getY() + roundEven (rowPitch() * (topNote - n));
}

int PianoRollView::yToNote (int y) const
{
    // Truncation goes towards zero, so a point less than one row above the grid still gives
    // topNote.
    return juce::jlimit (0, 127, topNote - (int) std::trunc ((y - grid.getY()) / rowPitch()));
}

int PianoRollView::visibleRowCount() const
{
    // The extra row covers a partly visible one at the bottom; it is added even when the rows fit
    // exactly.
    return std::max ((int) std::trunc (grid.getHeight() / rowPitch()) + 1, 1);
}

// The width is the difference of two rounded edges, so a note ending where the next begins meets
// it without a gap or overlap. Short notes stay at least 3 pixels wide, and the height is about
// one pixel less than the pitch to separate rows.
juce::Rectangle<int> PianoRollView::noteBounds (juce::int64 t, juce::int64 d, int n) const
{
    const int x = tickToX (t);
    return { x, noteToY (n), std::max (tickToX (t + d) - x, 3), std::max (roundEven (rowPitch() - 1.0), 3) };
}

std::vector<PianoRollView::NoteEntry> PianoRollView::targetNotes() const
{
    std::vector<NoteEntry> out;
    auto notes = findTargetPart().getChildWithName (ids::NOTES);
    out.reserve ((size_t) notes.getNumChildren());
    for (int i = 0; i < notes.getNumChildren(); ++i)
    {
        auto note = notes.getChild (i);
        // Other child types are skipped, but i still advances, so index remains the true child
        // position.
        if (!note.hasType (ids::NOTE))
            continue;
        NoteEntry e;
        e.index = i;
        e.t = (juce::int64) note.getProperty (ids::t, 0);
        e.d = std::max<juce::int64> ((juce::int64) note.getProperty (ids::d, 1), 1);
        e.n = juce::jlimit (0, 127, (int) note.getProperty (ids::n, 60));
        e.v = juce::jlimit (0, 127, (int) note.getProperty (ids::v, 100));
        e.bounds = noteBounds (e.t, e.d, e.n);
        out.push_back (e);
    }
    return out;
}

// Lays out from the bottom up: 12 pixels of scroll bar, the velocity lane if shown, then a ruler
// of up to 32 pixels at the top, with the key strip and grid sharing what remains. Each height is
// capped by the space left, so a tiny view gets empty areas and not negative ones.
void PianoRollView::resized()
{
    const int w = getWidth(), h = getHeight();
    scrollBar.setBounds (52, h - 12, std::max (w - 64, 0), std::min (h, 12));
    int m = h - std::min (h, 12);
    const int parentHeight = getParentComponent() != nullptr ? getParentComponent()->getHeight() : h;
    // The lane height follows the parent, not this view: a parent 800 pixels high gives 60.
    const int e = juce::jlimit (40, 64, roundEven (parentHeight * 0.075));
    if (velocityLaneShown)
    {
        const int laneHeight = std::min (m, e);
        velocityLane = { 52, m - laneHeight, std::max (w - 64, 0), laneHeight };
        m -= laneHeight;
    }
    else
    {
        velocityLane = {};
    }
    ruler = { 52, 0, std::max (w - 64, 0), std::min (m, 32) };
    keyStrip = { 0, ruler.getHeight(), std::min (w, 52), m - ruler.getHeight() };
    grid = { std::min (w, 52), ruler.getHeight(), std::max (w - std::min (w, 52) - 12, 0),
             m - ruler.getHeight() };
    // The number of visible rows and ticks has changed, so the old scroll position may be out of
    // range.
    clampScroll();
}

void PianoRollView::restoreClamps()
{
    const int rows = visibleRowCount();
    // Keeps pitch 0 from rising above the bottom row: with 17 rows, topNote is at least 16. When
    // more than 128 rows fit, the lower bound wins and topNote exceeds 127, which is why this is
    // not a plain jlimit.
    topNote = topNote < rows - 1 ? rows - 1 : std::min (topNote, 127);
    scrollTick = juce::jlimit<juce::int64> (0, patternLength(), scrollTick);
}

void PianoRollView::clampScroll()
{
    restoreClamps();
    updateScrollBar();
}

void PianoRollView::updateScrollBar()
{
    scrollBar.setVisible (true);
    scrollBar.setEnabled (hasValidTarget());
    if (grid.getWidth() <= 0 || grid.getHeight() <= 0)
        return;
    const double visibleTicks = std::max (grid.getWidth() / pixelsPerTick(), 1.0);
    // Adding one visible span lets the thumb's start reach the pattern length, the same limit
    // restoreClamps() uses. Suppressing notifications keeps these updates from coming back through
    // scrollBarMoved(), which would cancel a gesture.
    scrollBar.setRangeLimits (0.0, (double) patternLength() + visibleTicks, juce::dontSendNotification);
    scrollBar.setCurrentRange ((double) scrollTick, visibleTicks, juce::dontSendNotification);
    scrollBar.setSingleStepSize ((double) ppq());
}

void PianoRollView::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    if (bar != &scrollBar || !hasValidTarget())
        return;
    cancelGesture();
    scrollTick = std::llround (newRangeStart);
    clampScroll();
    rememberViewState();
    if (onViewScrolled)
        onViewScrolled();
    repaint();
}

void PianoRollView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!hasValidTarget())
        return;
    // Falls back to the horizontal delta, since some platforms turn a wheel movement with Shift
    // held into a horizontal one.
    const float delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (delta == 0.0f)
        return;
    if (onViewScrolled)
        onViewScrolled();
    const auto mods = e.mods;
    if (mods.isCtrlDown() && mods.isShiftDown())
    {
        rowHeight = juce::jlimit (8, 32, rowHeight + (delta > 0 ? 1 : -1));
    }
    else if (mods.isCtrlDown())
    {
        const int mx = e.getPosition().x;
        const int anchorX = mx < grid.getX() ? grid.getX() : std::min (mx, grid.getRight());
        const int offset = anchorX - grid.getX();
        // Keeps the tick under the pointer in place while zooming. With zoom 96, 960 ticks per
        // quarter and an offset of 480 pixels, the anchor lies 4800 ticks in; at zoom 107.52 the
        // same offset spans 4286, so scrollTick grows by 514. Near the start the clamp to 0 takes
        // priority over the anchor.
        const auto tickOffset = std::llround (offset / (zoom / ppq()));
        const double newZoom = juce::jlimit (24.0, 384.0, zoom * (delta > 0 ? 1.12 : 0.89));
        scrollTick =
            std::max<juce::int64> (scrollTick + tickOffset - std::llround (offset / (newZoom / ppq())), 0);
        zoom = newZoom;
    }
    else if (mods.isShiftDown())
    {
        // A delta of 0.5 moves the view one quarter note earlier.
        scrollTick -= (juce::int64) std::trunc (ppq() * delta * 2.0);
    }
    else
    {
        topNote += delta > 0 ? 3 : -3;
    }
    clampScroll();
    rememberViewState();
    repaint();
}

// Switches to another part, restoring its remembered view or the ViewState defaults. Setting the
// current target again keeps the view and selection but resets the playhead.
void PianoRollView::setTarget (const juce::String& newPattern, const juce::String& newChannel)
{
    const bool sameGeneration = controller->getGeneration() == targetGeneration;
    const bool changed = !sameGeneration || newPattern != patternId || newChannel != channelId;
    if (ppq() != lastDrawLengthPpq)
    {
        // Keeps the musical length when the resolution changes: 240 ticks at 960 per quarter
        // become 120 at 480.
        lastDrawLength = std::max<juce::int64> (lastDrawLength * ppq() / std::max (lastDrawLengthPpq, 1), 1);
        lastDrawLengthPpq = ppq();
    }
    if (changed)
        releasePreview();
    // Must run before the ids change, as the state is stored under the old key. It also means that
    // re-setting the same target reads back the current view.
    if (sameGeneration)
        rememberViewState();
    else
        viewStates.clear();
    patternId = newPattern;
    channelId = newChannel;
    targetGeneration = controller->getGeneration();
    playheadTick = -1;
    if (changed)
    {
        cancelGesture();
        setSelection ({});
    }
    ViewState state;
    if (auto found = viewStates.find (viewKey().toStdString()); found != viewStates.end())
        state = found->second;
    scrollTick = state.scrollTick;
    zoom = state.zoom;
    topNote = state.topNote;
    rowHeight = state.rowHeight;
    clampScroll();
    repaint();
}

void PianoRollView::fitToNotes()
{
    if (!hasValidTarget() || getWidth() <= 72)
        return;
    // Refreshes the areas first, because the fit below depends on the grid size.
    resized();
    int minN = 128, maxN = -1;
    for (const auto& note : findTargetPart().getChildWithName (ids::NOTES))
    {
        const int n = note.getProperty (ids::n, 60);
        minN = std::min (minN, n);
        maxN = std::max (maxN, n);
    }
    // With no notes, the fit uses pitches 48 to 72.
    if (maxN < 0)
    {
        minN = 48;
        maxN = 72;
    }
    // Rounds the highest pitch up to a multiple of 12, so 65 gives 72, and caps it at 127.
    topNote = std::min (((maxN + 11) / 12) * 12, 127);
    rowHeight = std::max (roundEven (grid.getHeight() * 0.0625), 1);
    juce::int64 fitLength = patternLength();
    if (panelMode)
    {
        rowHeight = juce::jlimit (10, 12, roundEven (grid.getHeight() * 0.0625));
        const int rows = std::max (grid.getHeight() / rowHeight, 1);
        // Centres the middle of the pitch range: pitches 60 to 67 in 20 rows give 63 + 10 = 73.
        topNote = (minN + maxN) / 2 + rows / 2;
        topNote = topNote < rows - 1 ? rows - 1 : std::min (topNote, 127);
        const juce::int64 bar =
            (juce::int64) ppq() * doc().numeratorAt (0) * 4 / std::max (doc().denominatorAt (0), 1);
        // Shows at least four bars; in 4/4 at 960 ticks per quarter that is 15360 ticks.
        fitLength = std::max (fitLength, 4 * std::max<juce::int64> (bar, 1));
    }
    // A grid 800 pixels wide and 3840 ticks at 960 per quarter give zoom 200. The result is not
    // held to the wheel's range of 24 to 384.
    zoom = std::max ((double) ppq() * grid.getWidth() / (double) std::max<juce::int64> (fitLength, 1), 1.0);
    scrollTick = 0;
    clampScroll();
    rememberViewState();
    cancelGesture();
    if (controller->getGeneration() != targetGeneration || !hasValidTarget())
        clearTarget();
    pruneSelection();
    clampScroll();
    repaint();
}

// Brings the view back in line after the document changes. After a generation change the target
// stays unresolved until setTarget() records the new generation.
void PianoRollView::refreshFromProject()
{
    cancelGesture();
    if (controller->getGeneration() != targetGeneration)
    {
        viewStates.clear();
        clearTarget();
    }
    else if (patternId.isNotEmpty() && !hasValidTarget())
    {
        clearTarget();
    }
    pruneSelection();
    clampScroll();
    repaint();
}

void PianoRollView::clearTarget()
{
    releasePreview();
    // Without this check, a state from the previous generation would be put back into the map that
    // refreshFromProject() has just emptied.
    if (controller->getGeneration() == targetGeneration)
        rememberViewState();
    patternId = {};
    channelId = {};
    playheadTick = -1;
    cancelGesture();
    setSelection ({});
    updateScrollBar();
    repaint();
}

void PianoRollView::rememberViewState()
{
    if (patternId.isNotEmpty() && channelId.isNotEmpty())
        viewStates[viewKey().toStdString()] = { scrollTick, zoom, topNote, rowHeight };
}

void PianoRollView::setPlayheadTick (juce::int64 tick, bool follow)
{
    bool scrolled = false;
    if (follow && tick >= 0 && hasValidTarget() && grid.getWidth() > 0)
    {
        // The number of whole ticks across the grid. Following turns pages at multiples of it: 800
        // pixels at 0.1 pixels per tick make 8000, so a playhead at 17000 scrolls to 16000.
        const auto page = std::max<juce::int64> (
            (juce::int64) std::floor (std::max (grid.getWidth(), 1) / (zoom / ppq())), 1);
        const auto t = std::max<juce::int64> (tick, 0);
        auto s = std::max<juce::int64> (scrollTick, 0);
        if (t < s || t - s >= page)
            s = t - (t % page);
        if (s != scrollTick)
        {
            scrollTick = s;
            clampScroll();
            rememberViewState();
            scrolled = true;
        }
    }
    // Avoids a repaint when neither the playhead nor the view has moved.
    if (tick == playheadTick && !scrolled)
        return;
    playheadTick = tick;
    repaint();
}

std::optional<juce::int64> PianoRollView::selectionStartTick() const
{
    auto notes = findTargetPart().getChildWithName (ids::NOTES);
    if (!notes.isValid())
        return {};
    std::optional<juce::int64> best;
    // Indices outside the current children are ignored; if none remains, the result is empty.
    for (int index : selection)
        if (index >= 0 && index < notes.getNumChildren())
        {
            const juce::int64 t = notes.getChild (index).getProperty (ids::t, 0);
            best = best ? std::min (*best, t) : t;
        }
    return best;
}

void PianoRollView::toggleVelocityLane()
{
    velocityLaneShown = !velocityLaneShown;
    resized();
    repaint();
    if (onVelocityLaneToggled)
        onVelocityLaneToggled (velocityLaneShown);
}

void PianoRollView::setTool (Tool newTool)
{
    cancelGesture();
    tool = newTool;
    repaint();
}

void PianoRollView::previewNote (int note, int velocity)
{
    const int n = juce::jlimit (0, 127, note);
    // A note already sounding is held, not struck again, so repeated calls during a drag are
    // harmless.
    if (n == previewNoteNumber)
        return;
    // The old note ends before permission is asked, so a refused preview still silences it.
    releasePreview();
    if (canPreview && !canPreview())
        return;
    previewNoteNumber = n;
    // Velocity starts at 1 because MIDI treats a note-on with velocity 0 as a note-off.
    if (onNoteOn)
        onNoteOn (n, juce::jlimit (1, 127, velocity));
}

void PianoRollView::releasePreview()
{
    if (previewNoteNumber < 0)
        return;
    const int old = previewNoteNumber;
    // Cleared before the callback, so a nested call finds nothing left to release.
    previewNoteNumber = -1;
    if (onNoteOff)
        onNoteOff (old);
}

void PianoRollView::focusLost (FocusChangeType)
{
    // The event that would normally end the note may go elsewhere once focus is lost, leaving it
    // sounding.
    releasePreview();
}

void PianoRollView::visibilityChanged()
{
    if (!isShowing())
        releasePreview();
}

void PianoRollView::ScrollLook::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width,
                                               int height, bool isScrollbarVertical, int thumbStartPosition,
                                               int thumbSize, bool, bool isMouseDown)
{
    g.setColour (tokenColour ("--surface"));
    g.fillRect (x, y, width, height);
    g.setColour (tokenColour ("--edge"));
    g.fillRect (x, y, width, 1);
    g.setColour (tokenColour (isMouseDown ? "--text" : "--muted"));
    const auto thumb = isScrollbarVertical
                           ? juce::Rectangle<int> (x + 3, thumbStartPosition, width - 6, thumbSize)
                           : juce::Rectangle<int> (thumbStartPosition, y + 3, thumbSize, height - 6);
    g.fillRoundedRectangle (thumb.toFloat(), 3.0f);
}
} // namespace mirelo
