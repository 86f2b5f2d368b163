/*
 * Paints the piano roll from back to front: background, ruler and keys, pitch rows, time lines,
 * notes, previews, lasso, velocity lane and playhead. Horizontal positions come from a tick's
 * distance to scrollTick times pixelsPerTick, and rows count down from topNote. A gesture in
 * progress is shown by laying eraseList and editedNotes over the stored notes, so painting leaves
 * the project tree untouched. Colours are looked up by token during painting and depend on the
 * current theme.
 */
#include "app/project/document/ProjectIds.h"
#include "app/views/common/ViewColours.h"
#include "app/views/pianoroll/PianoRollView.h"
#include "design/tokens/Palette.h"
#include "design/tokens/Theme.h"

#include <algorithm>
#include <cmath>

namespace mirelo
{
namespace
{
bool dorvikTheme()
{
    return corvane::tokens::currentTheme() != 1;
}

// Takes opacity from 0 to 1 and rounds it to a byte, so 0.62 becomes 158. The cast does not clamp,
// so the value must stay in that range.
juce::Colour atAlpha (juce::Colour c, double a)
{
    return c.withAlpha ((juce::uint8) std::nearbyint (a * 255.0));
}

// Works on the position within the octave: 61 leaves 1 and is black, 60 leaves 0 and is white.
// Notes must not be negative, as their remainder would match nothing.
bool isBlackKey (int note)
{
    const int pc = note % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// Small shapes are cut at the pixel corners instead of traced as paths: at these sizes they
// look the same and thousands of notes still paint within a frame.
void fillNoteShape (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    if (r.getWidth() >= 8.0f && r.getHeight() >= 8.0f)
        return g.fillRoundedRectangle (r, corner);
    const auto b = r.getSmallestIntegerContainer();
    // Below 4 pixels in either direction, cutting the corners would remove too much of the shape,
    // so the whole rectangle is filled.
    if (b.getWidth() < 4 || b.getHeight() < 4)
        return g.fillRect (b);
    // The three rectangles cover everything but the four corner pixels and do not overlap, so a
    // translucent colour is not laid down twice. A 6 by 5 shape gets 4 by 5 in the middle and 1 by
    // 3 on each side, 26 of its 30 pixels.
    g.fillRect (b.getX() + 1, b.getY(), b.getWidth() - 2, b.getHeight());
    g.fillRect (b.getX(), b.getY() + 1, 1, b.getHeight() - 2);
    g.fillRect (b.getRight() - 1, b.getY() + 1, 1, b.getHeight() - 2);
}

// Uses the same 8-pixel limit as fillNoteShape, so rounded fills get rounded outlines.
void outlineNoteShape (juce::Graphics& g, juce::Rectangle<float> r, float corner, float thickness)
{
    if (r.getWidth() >= 8.0f && r.getHeight() >= 8.0f)
        return g.drawRoundedRectangle (r, corner, thickness);
    g.drawRect (r, thickness);
}

// Keeps just the hex digits, which drops a leading # or spaces, and reads the rest as one ARGB
// number with alpha in the top byte: "#ff336699" becomes 0xff336699.
juce::Colour hexArgb (const juce::String& text)
{
    juce::String digits;
    for (auto c : text)
        if (juce::CharacterFunctions::getHexDigitValue (c) >= 0)
            digits += juce::String::charToString (c);
    return juce::Colour ((juce::uint32) digits.getHexValue64());
}
} // namespace

// Tries the channel's colour token first, then its own colour, then the accent. A channel that is
// not found gives an invalid tree whose properties read as empty, so it ends at the accent without
// a separate check.
juce::Colour PianoRollView::noteColour() const
{
    auto channel = doc().getTree().getChildWithName (ids::CHANNELS).getChildWithProperty (ids::id, channelId);
    const auto token = channel[ids::corvaneRackColourToken].toString();
    if (token.isNotEmpty())
        return tokenColour (("--" + token).toStdString());
    const auto color = channel[ids::color].toString();
    if (color.isNotEmpty())
        return hexArgb (color);
    return palette::accent;
}

void PianoRollView::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
    if (!hasValidTarget())
    {
        g.setColour (palette::muted);
        g.setFont (uiFont (15.0f));
        g.drawFittedText ("Select a MIDI row.", getLocalBounds(), juce::Justification::centred, 1, 1.0f);
        return;
    }
    const auto well = tokenColour (dorvikTheme() ? "--dorvik-well" : "--surface");
    g.setColour (tokenColour ("--surface"));
    g.fillRect (ruler);
    g.setColour (tokenColour ("--white"));
    g.fillRect (keyStrip);
    g.setColour (well);
    g.fillRect (grid);

    const auto pitch = rowPitch();
    // Row pitch can be fractional. Rounding up, 12.4 to 13 for example, lets neighbouring rows
    // overlap by a pixel instead of leaving gaps.
    const int rowH = std::max ((int) std::ceil (pitch), 1);
    // With topNote 72 and 25 visible rows the lowest is 48; the floor of 0 stops the loop from
    // running below the MIDI range.
    const int lowest = std::max (topNote - visibleRowCount() + 1, 0);
    g.saveState();
    // Rows are rounded up in height, so the last one may reach past the grid; the clip cuts it off
    // there.
    g.reduceClipRegion (keyStrip.getUnion (grid));
    for (int i = topNote; i >= lowest; --i)
    {
        const int y = noteToY (i);
        g.setColour (tokenColour ("--grid"));
        g.fillRect (grid.getX(), y + rowH - 1, grid.getWidth(), 1);
        if (isBlackKey (i))
        {
            g.setColour (tokenColour ("--black"));
            g.fillRect (keyStrip.getX(), y, keyStrip.getWidth() / 2, rowH);
        }
        g.setColour (tokenColour ("--muted"));
        g.fillRect (keyStrip.getX(), y + rowH - 1, keyStrip.getWidth(), 1);
        if (i % 12 == 0)
        {
            g.setColour (tokenColour ("--black"));
            g.setFont (uiFont (9.0f));
            // Note 60 divided by 12 is 5, less 1 gives C4.
            g.drawFittedText ("C" + juce::String (i / 12 - 1),
                              { keyStrip.getX() + 5, y, std::max (keyStrip.getWidth() - 10, 0), rowH },
                              juce::Justification::centredLeft, 1, 1.0f);
        }
    }
    g.restoreState();
    g.setColour (tokenColour ("--black"));
    g.fillRect (keyStrip.getRight() - 2, keyStrip.getY(), 2, keyStrip.getHeight());

    // Ticks per bar, with ppq as ticks per quarter note. At 960 ppq, 6/8 gives 960 * 6 * 4 / 8 =
    // 2880. Multiplying before dividing keeps the integer result exact for such metres, and the
    // lower limit of 1 prevents division by zero.
    const juce::int64 bar =
        (juce::int64) ppq() * doc().numeratorAt (0) * 4 / std::max (doc().denominatorAt (0), 1);
    // The extra tick makes up for the truncated fraction, so a line at the right edge is not
    // missed. A grid 800 pixels wide at 0.5 pixels per tick ends at scrollTick + 1601.
    const juce::int64 last = (juce::int64) std::trunc (grid.getWidth() / pixelsPerTick()) + scrollTick + 1;
    paintGridLines (g, bar, last);

    g.saveState();
    g.reduceClipRegion (grid);
    paintNotes (g);
    const auto previewColour = noteColour();
    // These previews come from the view's own lists rather than the tree, so paintNotes does not
    // draw them. They go on top of the existing notes.
    for (const auto* list : { &copies, &drawnNotes })
        for (const auto& note : *list)
        {
            const auto b = noteBounds (note.t, note.d, note.n);
            if (!b.intersects (grid))
                continue;
            g.setColour (atAlpha (previewColour, 0.62));
            fillNoteShape (g, b.toFloat(), 3.0f);
            g.setColour (palette::text);
            outlineNoteShape (g, b.toFloat(), 3.0f, 2.0f);
        }
    // A lasso without width or height is not drawn, so the start of a drag leaves no stray mark.
    if (gesture == Gesture::Lasso && lasso.getWidth() > 0 && lasso.getHeight() > 0)
    {
        const auto shown = lasso.getIntersection (grid);
        g.setColour (atAlpha (palette::accent, 0.1));
        g.fillRect (shown);
        g.setColour (atAlpha (palette::accent, 0.9));
        g.drawRect (shown, 1);
    }
    g.restoreState();

    if (velocityLaneShown)
        paintVelocityLane (g, bar, last);

    if (playheadTick >= 0)
    {
        // Uses the same rounding as paintGridLines, so a playhead on a grid tick lands on exactly
        // that line's pixel.
        const int x =
            grid.getX() + (int) std::llround (pixelsPerTick() * (double) (playheadTick - scrollTick));
        if (x >= grid.getX() && x <= grid.getRight())
        {
            g.setColour (palette::accent);
            g.fillRect (x, ruler.getY(), 1, grid.getBottom() - ruler.getY());
        }
    }
}

void PianoRollView::paintGridLines (juce::Graphics& g, juce::int64 bar, juce::int64 last) const
{
    // The lines follow a fixed sixteenth grid, whichever snap division is chosen for editing. The
    // step must be above zero, both for the remainder below and for the loop to end.
    const auto step =
        snapDivisionTicks (SnapDivision::Sixteenth, ppq(), doc().numeratorAt (0), doc().denominatorAt (0));
    g.setFont (uiFont (9.0f));
    // Starts at the last multiple at or before the scroll position: with step 240 and scrollTick
    // 500 that is 480.
    for (auto tick = scrollTick - (scrollTick % step); tick <= last; tick += step)
    {
        const int x = grid.getX() + (int) std::llround (pixelsPerTick() * (double) (tick - scrollTick));
        // A bar line is often a beat line too, so the colour choice asks for the bar first. In 4/4
        // at 960 ppq, tick 3840 is a bar, 960 a beat and 240 a fine line.
        const bool barLine = bar > 0 && tick % bar == 0;
        const bool beatLine = tick % ppq() == 0;
        g.setColour (tokenColour (barLine ? "--edge" : beatLine ? "--grid" : "--grid-fine"));
        const int top = barLine ? ruler.getY() : grid.getY();
        g.fillRect (x, top, 1, grid.getBottom() - top);
        if (barLine)
        {
            g.saveState();
            g.reduceClipRegion (ruler);
            g.setColour (palette::muted);
            // Bars are numbered from 1, so tick 3840 with 3840-tick bars is labelled 2.
            g.drawText (juce::String (tick / bar + 1), x + 3, ruler.getY(), 42, ruler.getHeight(),
                        juce::Justification::centredLeft, false);
            g.restoreState();
        }
    }
}

// Draws every part of the pattern in tree order. Notes of the target part appear in full or as a
// drag preview, those of other parts as faint ghosts without outline. A later part therefore
// covers an earlier one where notes overlap.
void PianoRollView::paintNotes (juce::Graphics& g) const
{
    const bool dorvik = dorvikTheme();
    const bool paper = corvane::tokens::themeId (corvane::tokens::currentTheme()) == "dorvik";
    // The dorvik tokens exist only in the dorvik themes.
    const auto highlight = paper ? atAlpha (tokenColour ("--dorvik-paper"), 0.82) : juce::Colour();
    const auto white = tokenColour ("--white");
    const auto fill = tokenColour (dorvik ? "--dorvik-primary" : "--violet-light");
    const auto restingFill =
        corvane::tokens::currentTheme() == 2 ? fill.interpolatedWith (white, 0.45f) : fill;
    const auto selectedFill = dorvik ? tokenColour ("--dorvik-coral-ink") : juce::Colour();
    const auto darkBottom = tokenColour ("--violet").interpolatedWith (white, 0.45f);
    const auto ghost = atAlpha (palette::muted, 0.28);
    const auto dragged = noteColour();
    const int lowest = std::max (topNote - visibleRowCount() + 1, 0);
    const auto targetPart = findTargetPart();

    for (const auto& part : findTargetPattern())
    {
        if (!part.hasType (ids::PART))
            continue;
        const bool isTarget = part == targetPart;
        auto notes = part.getChildWithName (ids::NOTES);
        for (int i = 0; i < notes.getNumChildren(); ++i)
        {
            auto node = notes.getChild (i);
            if (!node.hasType (ids::NOTE))
                continue;
            // Notes marked for erasing vanish from view while the tree still holds them. The
            // binary search requires eraseList to be sorted by child index.
            if (isTarget && std::binary_search (eraseList.begin(), eraseList.end(), i))
                continue;
            juce::int64 t = node.getProperty (ids::t, 0);
            // Stored values are made drawable: a missing or non-positive length counts as 1 tick,
            // and pitch is held to 0 to 127, with 60 when absent.
            juce::int64 d = std::max<juce::int64> ((juce::int64) node.getProperty (ids::d, 1), 1);
            int n = juce::jlimit (0, 127, (int) node.getProperty (ids::n, 60));
            bool edited = false;
            if (isTarget)
            {
                // Finds the first edit whose index is not below i, so editedNotes must be sorted
                // by index too. A match replaces the stored time, length and pitch, and the note
                // is then drawn as a preview.
                auto at = std::lower_bound (editedNotes.begin(), editedNotes.end(), i,
                                            [] (const EditedNote& e, int index) { return e.index < index; });
                if (at != editedNotes.end() && at->index == i)
                {
                    t = at->t;
                    d = at->d;
                    n = at->n;
                    edited = true;
                }
            }
            // Comes after the edit is applied, so a note dragged into or out of the visible rows
            // is judged by its new pitch.
            if (n < lowest || n > topNote)
                continue;
            const auto b = noteBounds (t, d, n);
            if (!b.intersects (grid))
                continue;
            const bool sel = isTarget && isSelected (i);
            if (isTarget && !edited)
            {
                // Resting notes keep fractional positions, while previews and ghosts use the
                // whole-pixel bounds. One pixel less than the row height separates neighbouring
                // rows, and the minimum of 2 by 3 pixels keeps very short notes visible when
                // zoomed out.
                const juce::Rectangle<float> r (
                    (float) (grid.getX() + pixelsPerTick() * (double) (t - scrollTick)),
                    (float) (grid.getY() + rowPitch() * (topNote - n)),
                    (float) std::max (pixelsPerTick() * (double) d, 2.0),
                    (float) std::max (rowPitch() - 1.0, 3.0));
                const float corner = dorvik ? 3.0f : 1.0f;
                if (dorvik)
                {
                    g.setColour (sel ? selectedFill : restingFill);
                }
                else
                {
                    // A selected note runs from white down to the normal fill, a resting one from
                    // the fill to a paler violet, both over the note's own height.
                    g.setGradientFill (juce::ColourGradient (sel ? white : fill, 0.0f, r.getY(),
                                                             sel ? fill : darkBottom, 0.0f, r.getBottom(),
                                                             false));
                }
                fillNoteShape (g, r, corner);
                if (paper && !sel)
                {
                    g.setColour (highlight);
                    g.fillRect (b.getX() + 3, b.getY(), std::max (b.getWidth() - 6, 0), 1);
                }
                if (sel)
                {
                    g.setColour (fill);
                    outlineNoteShape (g, r, corner, 1.0f);
                }
                continue;
            }
            g.setColour (isTarget ? atAlpha (dragged, 0.62) : ghost);
            fillNoteShape (g, b.toFloat(), 3.0f);
            if (isTarget)
            {
                g.setColour (sel ? palette::text : dragged);
                outlineNoteShape (g, b.toFloat(), 3.0f, sel ? 2.0f : 1.0f);
            }
        }
    }
}

void PianoRollView::paintVelocityLane (juce::Graphics& g, juce::int64 bar, juce::int64 last) const
{
    const bool dorvik = dorvikTheme();
    g.setColour (tokenColour (dorvik ? "--dorvik-well" : "--surface"));
    g.fillRect (velocityLane);
    g.setColour (tokenColour ("--edge"));
    g.fillRect (velocityLane.getX(), velocityLane.getY(), velocityLane.getWidth(), 1);
    if (bar > 0)
    {
        g.setColour (tokenColour ("--grid"));
        for (auto tick = scrollTick - (scrollTick % bar); tick <= last; tick += bar)
            g.fillRect (grid.getX() + (int) std::llround (pixelsPerTick() * (double) (tick - scrollTick)),
                        velocityLane.getY(), 1, velocityLane.getHeight());
    }
    const auto white = tokenColour ("--white");
    // Each entry is a copy, so the pending edit can overwrite it without touching the stored note.
    for (auto entry : targetNotes())
    {
        for (const auto& e : editedNotes)
            if (e.index == entry.index)
            {
                entry.t = e.t;
                entry.d = e.d;
                entry.n = e.n;
                // Velocity is taken from the edit as well, so a bar follows a drag before the
                // document changes.
                entry.v = e.v;
                entry.bounds = noteBounds (e.t, e.d, e.n);
            }
        const auto velocityBar = velocityBarBounds (entry);
        if (!velocityBar.intersects (velocityLane))
            continue;
        if (dorvik)
            g.setColour (tokenColour ("--dorvik-primary"));
        else
            g.setGradientFill (juce::ColourGradient (
                atAlpha (tokenColour ("--violet-light"), 0.72), 0.0f, (float) velocityBar.getY(),
                atAlpha (tokenColour ("--purple"), 0.72), 0.0f, (float) velocityBar.getBottom(), false));
        g.fillRect (velocityBar);
        const juce::Rectangle<float> dot ((float) velocityBar.getX() - 1.0f, (float) velocityBar.getY(), 4.0f,
                                          4.0f);
        g.setColour (tokenColour (dorvik ? "--dorvik-coral-ink" : "--violet-light"));
        // A 4-pixel dot is its cross of pixels.
        g.fillRect (velocityBar.getX() - 1, velocityBar.getY() + 1, 4, 2);
        // Together with the 4 by 2 bar before it, this covers 12 of the dot's 16 pixels, all but
        // the corners.
        g.fillRect (velocityBar.getX(), velocityBar.getY(), 2, 4);
        if (isSelected (entry.index))
        {
            g.setColour (white);
            g.drawEllipse (dot, 1.0f);
        }
    }
}
} // namespace mirelo
