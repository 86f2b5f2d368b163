/*
 * Turns presses and drags on a six-string neck into notes queued on the processor, and draws the
 * neck with its lit and marked cells. A point goes through cellAt, which walks the fret lines of
 * lineAt; paint takes its cells from the same lines, so what is drawn is what plays. The view
 * holds at most one mouse note, in note, row and fret, which press sets and release clears.
 */
#include "instruments/guitar/editor/FretboardView.h"

#include "instruments/guitar/Processor.h"

#include <cmath>

namespace corvane::guitar
{
namespace
{
constexpr std::uint64_t hashStart = 0x14650fb0739d0383ull;
constexpr std::uint64_t hashPrime = 0x100000001b3ull;

// Both the hash and the painting ask this, so a change in which notes are lit also feeds the hash.
bool heldOrSounding (const Processor& guitar, int key)
{
    return guitar.isHeldKey (key) || guitar.isSounding (key);
}
} // namespace

FretboardView::FretboardView (Processor& guitar, Config settings)
    : processor (guitar)
    , config (std::move (settings))
{
    setComponentID ("fretboard");
    setTooltip ("Click or drag across the strings to play");
    // A press takes the focus, so a window losing it mid-press tells the view to let go.
    setWantsKeyboardFocus (true);
}

FretboardView::~FretboardView()
{
    // A view that goes mid-press still ends its note, so the processor has to outlive it.
    release();
}

float FretboardView::lineAt (int k) const
{
    const auto w = (float) getWidth();
    const auto n = (float) config.frets;
    if (config.proportional)
    {
        if (k < 1)
            return 0.0f;
        const auto u0 = config.nutWidth;
        return u0 +
               (float) ((1.0 - std::pow (2.0, -k / 12.0)) / (1.0 - std::pow (2.0, -n / 12.0))) * (w - u0);
    }
    const auto q = w / (n + 0.5f);
    return k < 1 ? q * 0.5f : q * ((float) k + 0.5f);
}

FretboardView::Cell FretboardView::cellAt (juce::Point<float> point) const
{
    // Without a positive spacing there are no rows to divide by, so every point misses.
    if (config.stringSpacing <= 0.0f)
        return {};
    // Flooring makes a point just above the strings row -1, a miss; a plain cast would round it up
    // to row 0.
    const auto r = (int) std::floor ((point.y - config.top) / config.stringSpacing);
    if (r < 0 || r > 5 || point.x < 0.0f || point.x >= (float) getWidth())
        return {};
    int k = 0;
    // Stops at the first line right of the point. The cap at the last fret holds even if rounding
    // puts that line a hair short of the edge.
    while (k < config.frets && point.x >= lineAt (k))
        ++k;
    return { r, k };
}

void FretboardView::press (juce::Point<float> point, bool onlyOnChange)
{
    const auto cell = cellAt (point);
    // A drag that leaves the strings, or meets a fret that is not allowed, keeps the last note
    // sounding.
    if (cell.row < 0)
        return;
    // A drag inside one cell must not strike the note again, while a fresh press does.
    if (onlyOnChange && cell.row == row && cell.fret == fret)
        return;
    // Open strings are never put to fretAllowed; paint makes the same exception.
    if (cell.fret > 0 && fretAllowed && !fretAllowed (cell.fret))
        return;
    const int wanted = config.openNotes[(std::size_t) cell.row] + cell.fret;
    if (wanted > 127)
        return;
    // This has to come before the new values are stored: it ends the old note and resets note, row
    // and fret to -1.
    release();
    note = wanted;
    row = cell.row;
    fret = cell.fret;
    processor.queueUiNote (note, 0.78f, false);
    repaint();
}

void FretboardView::release()
{
    // The check lets mouse up, focus loss and the destructor all call this; a note is ended once,
    // and later calls queue nothing.
    if (note >= 0)
        processor.queueUiNote (note, 0.0f, true);
    note = row = fret = -1;
    repaint();
}

void FretboardView::mouseDown (const juce::MouseEvent& e)
{
    press (e.position, false);
}

void FretboardView::mouseDrag (const juce::MouseEvent& e)
{
    press (e.position, true);
}

void FretboardView::mouseUp (const juce::MouseEvent&)
{
    release();
}

void FretboardView::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

std::uint64_t FretboardView::heldNotesHash() const
{
    auto h = hashStart;
    // A lit note feeds its number plus one and an unlit note feeds 0, so a lit note 0 still
    // differs from silence.
    for (int i = 0; i < 128; ++i)
        h = (h ^ (std::uint64_t) (heldOrSounding (processor, i) ? i + 1 : 0)) * hashPrime;
    return h;
}

void FretboardView::paint (juce::Graphics& g)
{
    // Runs ahead of all drawing, so whatever it changes is already in place when the mark, label
    // and colour hooks are asked below.
    if (beforePaint)
        beforePaint();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto s = config.stringSpacing;
    const auto t = config.top;
    const auto n = config.frets;
    const auto e = config.proportional ? config.nutWidth : 0.0f;

    g.setColour (config.background);
    g.fillRect (e, 0.0f, std::max (w - e, 0.0f), h);
    if (!config.proportional)
    {
        g.setColour (config.nut);
        g.fillRect (0.0f, t, config.nutWidth, 6.0f * s);
    }
    g.setColour (config.fretWire);
    for (int k = 1; k <= n; ++k)
    {
        // A proportional wire is centred on its line and runs the full height. An even one ends at
        // its line, which keeps the last wire inside the view.
        if (config.proportional)
            g.fillRect (lineAt (k) - config.wire / 2.0f, 0.0f, config.wire, h);
        else
            g.fillRect (lineAt (k) - config.wire, t, config.wire, 6.0f * s);
    }
    g.setColour (config.inlay);
    for (const auto f : config.inlayFrets)
    {
        // The inlay list may name frets this neck does not have; those are passed over.
        if (f <= 0 || f > n)
            continue;
        const auto x = config.proportional ? (lineAt (f - 1) + lineAt (f)) / 2.0f
                                           : ((float) f + 0.5f) / (float) (n + 1) * w;
        const auto r = config.inlayDiameter / 2.0f;
        g.fillEllipse (x - r, config.inlayCentre - r, config.inlayDiameter, config.inlayDiameter);
    }
    for (int i = 0; i < 6; ++i)
    {
        const auto y = (float) i * s + t + config.stringOffset;
        g.setGradientFill (
            juce::ColourGradient (config.stringLight, 0.0f, y, config.stringDark, 0.0f, y + 2.0f, false));
        g.fillRect (e, y, w - e, 2.0f);
    }

    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Unset hooks fall back to no labels and a fixed lit colour.
    const int mode = labelMode ? labelMode() : 0;
    const auto lit = activeColour ? activeColour() : juce::Colour (0xff00ffff);
    for (int r = 0; r < 6; ++r)
        for (int k = 0; k <= n; ++k)
        {
            const auto left = k == 0 ? 0.0f : lineAt (k - 1);
            const auto cell = juce::Rectangle<float> (left, t + (float) r * s, lineAt (k) - left, s);
            const int cellNote = config.openNotes[(std::size_t) r] + k;
            const bool allowed = k == 0 || !fretAllowed || fretAllowed (k);
            // A barred fret is shaded up to its wire and then skipped, so it shows no mark or
            // label even while its note sounds.
            if (!allowed)
            {
                g.setColour (juce::Colours::black.withAlpha (0.45f));
                g.fillRect (cell.withWidth (std::max (cell.getWidth() - config.wire, 0.0f)));
                continue;
            }
            auto mark = markFor ? markFor (r, k, cellNote) : Mark {};
            // A lit note replaces the product's mark along with its label, leaving room for the
            // fret number or note name. The range check keeps the processor's key queries within 0
            // to 127.
            if (cellNote >= 0 && cellNote < 128 && heldOrSounding (processor, cellNote))
                mark = { 1, lit, {} };
            const auto centre = cell.getCentre();
            const auto m = config.marker;
            if (mark.kind == 1)
            {
                g.setColour (mark.colour.withAlpha (0.28f));
                g.fillEllipse (juce::Rectangle<float> (m + 8.0f, m + 8.0f).withCentre (centre));
                g.setColour (mark.colour);
                g.fillEllipse (juce::Rectangle<float> (m, m).withCentre (centre));
            }
            else if (mark.kind == 2)
            {
                g.setColour (mark.colour);
                g.fillEllipse (juce::Rectangle<float> (0.56f * m, 0.56f * m).withCentre (centre));
            }
            else if (mark.kind == 3)
            {
                g.setColour (mark.colour);
                g.drawEllipse (juce::Rectangle<float> (m, m).withCentre (centre), 2.0f);
            }
            // A mark's own label wins over the label mode, and it can show on an open string,
            // where the mode's labels do not.
            if (mark.label.isNotEmpty())
            {
                g.setColour (juce::Colours::black.withAlpha (0.8f));
                g.setFont (juce::Font (11.0f, juce::Font::bold));
                g.drawText (mark.label, cell, juce::Justification::centred, false);
            }
            else if (mode > 0 && k > 0)
            {
                g.setColour (config.label);
                g.setFont (juce::Font (11.0f));
                // Adding 12 before the second remainder keeps the index from going negative: note
                // 64 gives 4, "E", and -1 would give 11, "B".
                g.drawText (mode == 1 ? juce::String (k) : juce::String (names[(cellNote % 12 + 12) % 12]),
                            cell, juce::Justification::centred, false);
            }
        }
}
} // namespace corvane::guitar
