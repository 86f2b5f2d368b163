/*
 * Lays strings and frets out as a grid of cells, turns a click on a cell into a held note and
 * draws the sounding notes as dots. The constructor and later callers both go through setTuning,
 * which checks a tuning before it replaces the current one. fretArea derives the grid from the
 * present size and scale, cells divides it up, and mouseDown and paint both work from those cells.
 * No layout is cached, so a new size, scale or tuning counts from the next click or repaint.
 */
#include "instrument/shell/FretboardStrip.h"

#include "design/app/SoftPainters.h"
#include "design/tokens/Palette.h"
#include "instrument/shell/ShellDrawing.h"

#include <cmath>

namespace corvane::shell
{
namespace palette = mirelo::palette;

namespace
{
// Both fret lists must stay in ascending order, because paint leaves its loops at the first entry
// above fretCount.
constexpr int inlayFrets[] = { 3, 5, 7, 9, 12, 15, 17, 19, 21, 24 };
constexpr int numberedFrets[] = { 0, 3, 5, 7, 9, 12, 15, 17, 19, 21, 24 };
} // namespace

FretboardStrip::FretboardStrip (bool withLogo, std::vector<int> strings, int frets)
    : showLogo (withLogo)
{
    // The fallback passes setTuning's checks, its highest note being 43 + 24 = 67, so tuning is
    // not empty once construction is done.
    if (!setTuning (std::move (strings), frets))
        setTuning ({ 28, 33, 38, 43 }, 24);
}

bool FretboardStrip::setTuning (std::vector<int> strings, int frets)
{
    if (strings.empty() || frets <= 0)
        return false;
    // All strings are checked before anything is assigned, so a refusal leaves the old tuning
    // whole. With 24 frets an open note of 103 reaches 127 and passes, while 104 reaches 128 and
    // is refused.
    for (const int note : strings)
        if (note < 0 || note + frets >= 128)
            return false;
    tuning = std::move (strings);
    fretCount = frets;
    // A held note was picked on the old layout, so it is ended before the new one is shown.
    stopHeldNote();
    repaint();
    return true;
}

void FretboardStrip::setScale (float newScale)
{
    scale = newScale;
    repaint();
}

std::vector<FretboardStrip::Position> FretboardStrip::positionsOf (int note) const
{
    std::vector<Position> positions;
    for (int i = 0; i < (int) tuning.size(); ++i)
    {
        // The fret is the distance in semitones above the open string. With strings 28, 33, 38, 43
        // and 24 frets, note 45 gives frets 17, 12, 7 and 2; a negative distance means the string
        // is already too high.
        const int fret = note - tuning[(size_t) i];
        if (fret >= 0 && fret <= fretCount)
            positions.emplace_back (i, fret);
    }
    return positions;
}

juce::Rectangle<int> FretboardStrip::fretArea() const
{
    auto area = getLocalBounds().reduced (scaled (14.0f, scale), scaled (10.0f, scale));
    // The left strip holds the string names, the right one the logo and the bottom one the fret
    // numbers that paint draws. Each cut is limited to what remains, so a tiny component gives an
    // empty area, which cells and paint check for.
    area.removeFromLeft (juce::jmin (area.getWidth(), scaled (26.0f, scale)));
    if (showLogo)
        area.removeFromRight (juce::jmin (area.getWidth(), scaled (150.0f, scale)));
    area.removeFromBottom (juce::jmin (area.getHeight(), scaled (16.0f, scale)));
    return area;
}

std::vector<FretCell> FretboardStrip::cells() const
{
    std::vector<FretCell> list;
    const auto area = fretArea();
    const int n = (int) tuning.size();
    if (n == 0 || area.isEmpty())
        return list;
    // Fret 0 has a column of its own, hence fretCount + 1. An area 946 wide with 24 frets gives
    // 946 / 25 = 37 pixels a column, and the remaining 21 stay unused at the right. paint computes
    // the same width for its fret lines, so the two must change together.
    const int w = juce::jmax (area.getWidth() / (fretCount + 1), 1);
    const int h = juce::jmax (area.getHeight() / n, 1);
    // The row is flipped with n - i - 1 because y grows downwards: string 0 lands in the bottom
    // row.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= fretCount; ++j)
            list.push_back (
                { i, j, tuning[(size_t) i] + j, area.getX() + j * w, area.getY() + (n - i - 1) * h, w, h });
    return list;
}

std::set<FretboardStrip::Position> FretboardStrip::litPositions() const
{
    std::set<Position> positions;
    // This is a local copy, so adding the held note does not change the set of lit notes itself.
    auto notes = lit();
    if (getHeldNote() >= 0)
        notes.insert (getHeldNote());
    // The held note takes the same route as the others, so without a provider one click marks each
    // place where that note can be played, not just the clicked cell. The set drops positions that
    // come up twice.
    for (const int note : notes)
        for (const auto& position : positionsProvider ? positionsProvider (note) : positionsOf (note))
            positions.insert (position);
    return positions;
}

void FretboardStrip::mouseDown (const juce::MouseEvent& event)
{
    for (const auto& cell : cells())
    {
        if (!cell.bounds().toFloat().contains (event.position))
            continue;
        // The previous note is ended before the next begins, so two clicks do not leave two notes
        // held. A click outside the cells does not get here and changes nothing.
        stopHeldNote();
        holdNote (cell.note, velocity);
        return;
    }
}

void FretboardStrip::paint (juce::Graphics& g)
{
    g.fillAll (palette::surface);
    const auto area = fretArea();
    const int n = (int) tuning.size();
    // Besides saving work, this keeps the division by n further down from dividing by zero.
    if (n == 0 || area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    if (showLogo)
    {
        const auto bounds = getLocalBounds();
        drawLogo (g,
                  bounds.withLeft (bounds.getRight() - juce::jmin (bounds.getWidth(), scaled (150.0f, scale)))
                      .reduced (scaled (8.0f, scale)),
                  scale);
    }

    mirelo::soft::drawSoftRect (g, area.toFloat(), (float) scaled (4.0f, scale), { 5.0f, 3.0f },
                                palette::surface, false);
    g.setColour (palette::panel);
    g.fillRect (area.reduced (scaled (2.0f, scale)));

    const int w = juce::jmax (area.getWidth() / (fretCount + 1), 1);
    const int h = area.getHeight() / n;
    g.setColour (palette::edge);
    const int fretLine = juce::jmax (scaled (1.0f, scale), 1);
    // Line f is the left edge of column f. Column 0 gets the thicker line drawn after the loop
    // instead.
    for (int f = 1; f <= fretCount; ++f)
        g.fillRect (area.getX() + f * w, area.getY(), fretLine, area.getHeight());
    g.setColour (palette::text);
    g.fillRect (area.getX(), area.getY(), juce::jmax (scaled (3.0f, scale), 2), area.getHeight());

    g.setFont (juce::Font (9.0f * scale, juce::Font::bold));
    for (int i = 0; i < n; ++i)
    {
        const int row = n - i - 1;
        const int y = area.getY() + h / 2 + row * h;
        // Rows count from the top, so the lower strings come out thicker: at scale 1, rows 0 and 1
        // give 1 pixel, rows 2 and 3 give 2. The minimum of 1 keeps strings visible at small
        // scales.
        const int thickness = juce::jmax ((int) std::nearbyint ((float) (row / 2 + 1) * scale), 1);
        g.setColour (palette::muted);
        g.fillRect (area.getX(), y - thickness / 2, area.getWidth(), thickness);
        if (thickness > 1)
        {
            g.setColour (palette::raised.withAlpha (0.35f));
            g.fillRect (area.getX(), y - thickness / 2 + thickness, area.getWidth(), 1);
        }
        g.setColour (palette::muted);
        g.drawText (noteName (tuning[(size_t) i]),
                    juce::Rectangle<int> (getLocalBounds().getX() + scaled (14.0f, scale),
                                          y - scaled (7.0f, scale), scaled (22.0f, scale),
                                          scaled (14.0f, scale)),
                    juce::Justification::centredLeft, false);
    }

    const auto lit = litPositions();
    const int dotScaled = scaled (9.0f, scale);
    // The dot does not shrink below 4 pixels, however small the scale.
    const auto dot = (float) (dotScaled < 5 ? 4 : dotScaled);
    const auto faintText = readableFaint();
    g.setFont (juce::Font (8.0f * scale));
    for (const auto& cell : cells())
    {
        const auto centre = cell.bounds().toFloat().getCentre();
        // A lit cell shows its dot in place of the note name, so the two do not overlap in label
        // mode 2.
        if (lit.count ({ cell.string, cell.fret }) != 0)
        {
            g.setColour (palette::accent);
            g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (centre));
        }
        else if (labelMode == 2)
        {
            g.setColour (faintText);
            g.drawText (noteName (cell.note), cell.bounds(), juce::Justification::centred, false);
        }
    }

    if (labelMode != 2)
    {
        const int inlayScaled = scaled (5.0f, scale);
        const auto inlay = (float) (inlayScaled < 4 ? 3 : inlayScaled);
        g.setColour (palette::faint.withAlpha (0.8f));
        for (const int f : inlayFrets)
        {
            if (f > fretCount)
                break;
            const juce::Point<float> centre ((float) (area.getX() + f * w) - (float) w / 2.0f,
                                             (float) area.getY() + (float) area.getHeight() / 2.0f);
            g.fillEllipse (juce::Rectangle<float> (inlay, inlay).withCentre (centre));
        }
    }

    g.setColour (faintText);
    g.setFont (juce::Font (8.0f * scale));
    for (const int k : numberedFrets)
    {
        if (k > fretCount)
            break;
        // The numbers sit under their columns in the band that fretArea cut off at the bottom.
        g.drawText (juce::String (k),
                    juce::Rectangle<int> (area.getX() + k * w, area.getBottom(), w, scaled (14.0f, scale)),
                    juce::Justification::centred, false);
    }
}
} // namespace corvane::shell
