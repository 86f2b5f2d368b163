// Everything the Meter editor draws, in its 933 x 700 design space.
#include "design/kit/StyleContext.h"
#include "design/tokens/Theme.h"
#include "effects/meter/MeterParameters.h"
#include "effects/meter/editor/MeterEditor.h"
#include "effects/meter/editor/MeterTexts.h"
#include "plugin/controls/SymbolText.h"
#include "plugin/drawing/FacePainters.h"
#include "plugin/drawing/Logo.h"
#include "plugin/drawing/PaintMask.h"

#include <cmath>
#include <map>
#include <optional>
#include <tuple>

namespace corvane::meter
{
namespace
{
using perk::faceColour;
using Rect = juce::Rectangle<float>;

// Fixed colours for traces, bars and grid lines; unlike those fetched with faceColour they stay
// the same in each theme.
const juce::Colour teal (0xff47dbcb), green (0xff329c8b), red (0xffe5566d), white (juce::Colours::white);

enum class Align
{
    left,
    centre,
    right
};

/** Laid-out lines of text, kept across paints and editors; the colour is set at drawing time. */
struct TextCache
{
    using Key = std::tuple<juce::String, int, int, int, int, int, int, bool>;
    // The key is in design units, so one layout serves windows of any size: the scale is applied
    // by the transform when drawing. The typeface is not part of the key, so a change of font goes
    // unnoticed until the map is emptied.
    std::map<Key, juce::GlyphArrangement> lines;
};

TextCache& textCache()
{
    // Shared by all editors in the process and used without a lock, which is why painting and
    // clearing must stay on the message thread.
    static TextCache cache;
    return cache;
}

/** The line through the points and the area under it down to baseY, closed at endX. */
template <typename PointAt>
std::pair<juce::Path, juce::Path> trace (int count, PointAt&& pointAt, float baseY, float endX)
{
    // Expects at least one point, since the outline of the area starts below the first. endX
    // should be the x of the last point, or the right edge of the area comes out slanted.
    juce::Path line, area;
    for (int i = 0; i < count; ++i)
    {
        const juce::Point<float> point = pointAt (i);
        if (i == 0)
        {
            line.startNewSubPath (point);
            area.startNewSubPath (point.x, baseY);
        }
        else
        {
            line.lineTo (point);
        }
        // Runs for the first point too, where it draws the left edge from baseY up to the line.
        area.lineTo (point);
    }
    area.lineTo (endX, baseY);
    area.closeSubPath();
    return { line, area };
}

/** One paint pass: the mask, the ink override and the resolved muted colour. */
struct Painter
{
    Painter (juce::Graphics& graphics, const Editor::View& view, const drawing::PaintMask& paintMask)
        : g (graphics)
        , v (view)
        , mask (paintMask)
    {
    }

    juce::Graphics& g;
    const Editor::View& v;
    const drawing::PaintMask& mask;
    // Replaces the theme's text colour while a section writes on a dark well. A section that sets
    // it has to reset it before it ends, or the sections painted after it inherit the colour.
    std::optional<juce::Colour> ink;
    juce::Colour muted = faceColour ("--muted");
    juce::Colour displayInk = faceColour ("--plugin-display-ink");

    // Lets drawing outside the area being repainted be skipped. Anything that paints beyond the
    // rectangle it tests needs a margin, or a partial repaint leaves its overhang missing. Direct
    // calls on g have no such test of their own.
    bool visible (Rect r) const { return mask.everything || mask.intersectsTransformed (r); }

    void text (const juce::String& text, Rect r, float size, Align align, bool bold = false,
               std::optional<juce::Colour> colour = std::nullopt)
    {
        // Text is not shrunk to fit and may stick out of its rectangle, hence the margin of 6
        // units in the test.
        if (text.isEmpty() || !visible (r.expanded (6.0f)))
            return;
        auto& lines = textCache().lines;
        // Rounding turns the floats into exact keys: hundredths for the size, sixteenths of a unit
        // for the position. An x of 72.01 and one of 72.02 both become 1152 and share one layout.
        const TextCache::Key key { text,
                                   juce::roundToInt (size * 100.0f),
                                   juce::roundToInt (r.getX() * 16.0f),
                                   juce::roundToInt (r.getY() * 16.0f),
                                   juce::roundToInt (r.getWidth() * 16.0f),
                                   juce::roundToInt (r.getHeight() * 16.0f),
                                   (int) align,
                                   bold };
        auto found = lines.find (key);
        if (found == lines.end())
        {
            // Changing readouts keep adding keys, so the map is dropped whole at 1500 entries and
            // refills from the next texts drawn. Clearing before the insertion matters: found is
            // taken afresh from emplace and never points at an erased entry.
            if (lines.size() >= 1500)
                lines.clear();
            juce::GlyphArrangement line;
            const auto justification = align == Align::left    ? juce::Justification::centredLeft
                                       : align == Align::right ? juce::Justification::centredRight
                                                               : juce::Justification::centred;
            // One line, never shrunk, each run justified in the rectangle; the signs of "≤ −120"
            // come from a symbol font, since the interface font lacks them.
            for (const auto& run : kit::layoutSymbolText (text, r, kit::pluginUiFont (size, bold).getFont(),
                                                          justification, 0.0f))
            {
                juce::GlyphArrangement part;
                part.addLineOfText (run.font, run.text, run.x, r.getY());
                // The y passed to addLineOfText is only provisional; this call moves the run so
                // that it is centred vertically in the rectangle.
                part.justifyGlyphs (0, part.getNumGlyphs(), run.x, r.getY(), run.width + 2.0f, r.getHeight(),
                                    juce::Justification::centredLeft);
                line.addGlyphArrangement (part);
            }
            found = lines.emplace (key, std::move (line)).first;
        }
        // An explicit colour wins over the section's ink, and the ink over the theme's text
        // colour. This also changes the current colour of g, so callers must set their own again
        // before drawing shapes.
        g.setColour (colour.has_value() ? *colour : ink.has_value() ? *ink : faceColour ("--text"));
        found->second.draw (g);
    }

    void panel (Rect r, bool edged)
    {
        // The margin of 40 units means that a repaint touching only the surroundings of a panel
        // still paints the panel.
        if (visible (r.expanded (40.0f)))
            perk::paintPanel (g, r, edged, edged ? -1.0f : 0.0f);
    }

    void well (Rect r)
    {
        if (!visible (r))
            return;
        // The saved state gives the caller back its clip region and colour after the well is
        // filled.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (r.expanded (1.0f).getSmallestIntegerContainer());
        g.setColour (faceColour ("--plugin-display-well"));
        g.fillRoundedRectangle (r, 0.5f * perk::faceMetric ("--r-sm"));
    }

    void paintAll();
    void header();
    void spectrum();
    void loudness();
    void history();
    void barBlock (const juce::String& title, float a, float b, double bar0, double bar1, double mark0,
                   double mark1);
    void scope();
    void stereo();
    void levels();
    void metadata();
};

// Paints from back to front: the face first, then the sections with their panels, wells and
// contents. It runs in full on each paint, whichever section changed, and relies on the visibility
// tests to skip the rest.
void Painter::paintAll()
{
    panel ({ 0, 0, 933, 700 }, false);
    header();
    for (const auto& [caption, x] : { std::pair { "Source", 488.0f }, std::pair { "Scale", 581.0f },
                                      std::pair { "Ballistics", 674.0f } })
        text (caption, { x, 17, 97, 15 }, 11.6f, Align::left);
    spectrum();
    loudness();
    history();
    const auto& r = v.readings;
    panel ({ 625, 316, 296, 197 }, true);
    text ("TRUE PEAK & OUTPUT", { 637, 328, 200, 17 }, 12.9f, Align::left);
    text ("dBFS", { 876, 328, 33, 15 }, 11.6f, Align::right, false, muted);
    // The true peak block passes the same values as bar and marker, so its red line sits on top of
    // the bar. The output block shows RMS as the bar and the peak as marker and number.
    barBlock ("TRUE PEAK", 667, 672, r.truePeakLeft, r.truePeakRight, r.truePeakLeft, r.truePeakRight);
    barBlock ("OUTPUT LEVEL", 808, 813, r.rmsLeft, r.rmsRight, r.peakLeft, r.peakRight);
    scope();
    stereo();
    levels();
    metadata();
    text ("CorVane Meter", { 23, 677, 90, 19 }, 11.6f, Align::left);
    text ("v0.6.0", { 112, 677, 40, 19 }, 11.6f, Align::left, false, muted);
    text (statusLine (v.status, r.nonFiniteCount), { 190, 677, 620, 19 }, 10.3f, Align::left, false, muted);
}

void Painter::header()
{
    // The logo and the title are drawn directly and not through text(), so the section needs its
    // own visibility test.
    if (!visible ({ 0, 0, 933, 76 }))
        return;
    shell::paintLogo (g, { 19, 17, 168, 42 });
    g.setColour (faceColour ("--text"));
    g.setFont (kit::displayFont (23.0f));
    g.drawText ("CorVane Meter", Rect { 241, 24, 230, 28 }, juce::Justification::centredLeft, false);
}

void Painter::spectrum()
{
    panel ({ 12, 79, 606, 229 }, true);
    text ("SPECTRUM ANALYZER", { 24, 91, 300, 17 }, 12.9f, Align::left);
    text ("Averaging", { 346, 91, 70, 15 }, 11.6f, Align::left);
    text ("View", { 509, 91, 32, 15 }, 11.6f, Align::left);
    well ({ 20, 115, 589, 184 });
    ink = displayInk;
    // The floor is the divisor of the scale below, so it must be less than zero. It maps to y 269
    // and 0 dB to y 126, with values outside held at the edges; for a floor of −90, a level of −45
    // gives 269 − 0.5 × 143 = 197.5.
    const double floor = v.floorDb;
    const auto y = [floor] (double value)
    { return (float) (269.0 - juce::jlimit (0.0, 1.0, (value - floor) / -floor) * 143.0); };
    g.setColour (white.withAlpha (0.1f));
    for (double level = floor; level <= 0.0; level += 15.0)
        g.fillRect (Rect (72, (float) std::round (y (level)), 497, 1));
    // The labels need a second loop because text() changes the current colour, which would spoil
    // the grid lines still to come. Steps of 15 from the floor reach 0 dB exactly only when the
    // floor is a multiple of 15.
    for (double level = floor; level <= 0.0; level += 15.0)
        text (juce::String (juce::roundToInt (level)), { 40, y (level) - 7, 28, 14 }, 10.3f, Align::right);
    text ("dBFS", { 22, 277, 34, 14 }, 10.3f, Align::left);
    const double rate = v.readings.sampleRate;
    // The axis ends at half the sample rate or at 20 kHz, whichever is lower, and at 20 kHz while
    // the rate is unknown. At 32 kHz it ends at 16000, so the loop below stops after the 10k
    // label.
    const double top = rate > 0.0 ? std::min (rate / 2.0, 20000.0) : 20000.0;
    for (const double f : { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
    {
        if (f > top)
            break;
        // Logarithmic position, less 15 to centre the label, which is 30 wide. With a top of 20
        // kHz, 1000 Hz gives log 50 / log 1000 ≈ 0.566, so the label is centred near x 353.5.
        const auto x = (float) (std::log (f / 20.0) / std::log (top / 20.0) * 497.0 + 72.0 - 15.0);
        const auto label = f >= 1000.0 ? juce::String (juce::roundToInt (f / 1000.0)) + "k"
                                       : juce::String (juce::roundToInt (f));
        text (label, { x, 276, 30, 14 }, 10.3f, Align::centre);
    }
    const Rect plot { 72, 126, 497, 143 };
    if (visible (plot))
    {
        // Both flags are needed: the readings must hold a spectrum, and the smoothing must have
        // taken one, since the trace is drawn from the smoothed levels.
        if (v.readings.spectrumReady && v.smoothed)
        {
            juce::Graphics::ScopedSaveState saved (g);
            // The clip is 2 units wider than the plot on each side, so that a line running along
            // the edge keeps its full thickness.
            g.reduceClipRegion (juce::Rectangle<int> (70, 124, 501, 147));
            const auto [line, area] = trace (
                Readings::bands,
                [&] (int i) {
                    // Points are spaced evenly by index, so they match the frequency labels only
                    // if the bands are spaced logarithmically from 20 Hz to the same top. Index
                    // 127 lands on x 569, the end of the area.
                    return juce::Point<float> (72.0f + (float) i * 497.0f / 127.0f,
                                               y (v.bandLevel[(std::size_t) i]));
                },
                269.0f, 569.0f);
            // View 0 fills the area under the line; view 1 has no fill and a thicker line.
            if (v.viewIndex == 0)
            {
                g.setColour (teal.withAlpha (0.28f));
                g.fillPath (area);
            }
            g.setColour (white.withAlpha (0.9f));
            g.strokePath (line, juce::PathStrokeType (v.viewIndex == 1 ? 1.6f : 1.2f));
        }
        else
        {
            text ("Waiting for FFT window", plot, 11.6f, Align::centre, false, muted);
        }
    }
    ink.reset();
}

void Painter::loudness()
{
    panel ({ 625, 79, 296, 229 }, true);
    text ("LOUDNESS", { 637, 91, 150, 17 }, 12.9f, Align::left);
    text (v.relative ? "LU" : "LUFS", { 832, 91, 32, 15 }, 11.6f, Align::right, false, muted);
    ink = displayInk;
    const auto& r = v.readings;
    const double target = targetLevel (v.targetIndex);
    struct Tile
    {
        const char* caption;
        double value;
        bool valid;
    };
    // The order of this table fixes each tile's place and colour. The integrated value counts as
    // valid once any time has elapsed, while the other three bring their own flags.
    const Tile tiles[] = { { "INTEGRATED", r.integrated, r.elapsed > 0.0 },
                           { "SHORT-TERM", r.shortTerm, r.shortTermValid },
                           { "MOMENTARY", r.momentary, r.momentaryValid },
                           { "LOUDNESS RANGE", r.loudnessRange, r.loudnessRangeValid } };
    for (int i = 0; i < 4; ++i)
    {
        // Fills two columns row by row: index 3 gives x = 633 + 143 = 776 and y = 115 + 95 = 210.
        const float x = 633.0f + 143.0f * (float) (i % 2), y = 115.0f + 95.0f * (float) (i / 2);
        well ({ x, y, 137, 90 });
        text (tiles[i].caption, { x, y + 5, 137, 14 }, 10.3f, Align::centre, true);
        text (loudnessText (tiles[i].value, tiles[i].valid, i != 3, v.relative, target),
              { x, y + 21, 137, 43 }, 38.6f, Align::centre, true,
              i % 2 == 0 ? std::optional (green) : std::optional (displayInk));
        // A loudness range is a difference between two levels, so its unit is LU in both modes.
        text (i == 3 || v.relative ? "LU" : "LUFS", { x, y + 70, 137, 15 }, 12.9f, Align::centre, false,
              displayInk);
    }
    ink.reset();
}

void Painter::history()
{
    panel ({ 12, 316, 606, 179 }, true);
    text ("LOUDNESS HISTORY", { 24, 328, 300, 17 }, 12.9f, Align::left);
    well ({ 20, 343, 589, 143 });
    ink = displayInk;
    // Maps −6 to y 357 and −36 to y 458 and holds values beyond at the edge, so silence runs along
    // the bottom. A value of −21 gives 357 + 15 / 30 × 101 = 407.5.
    const auto y = [] (double value)
    { return (float) (357.0 + juce::jlimit (0.0, 30.0, -6.0 - value) / 30.0 * 101.0); };
    g.setColour (white.withAlpha (0.1f));
    for (int n = -6; n >= -36; n -= 6)
        g.fillRect (Rect (54, (float) std::round (y (n)), 440, 1));
    const double target = targetLevel (v.targetIndex);
    if (v.showTarget)
    {
        g.setColour (white.withAlpha (0.35f));
        // Dashes of 3 units with gaps of 3, drawn before the trace so that the trace lies on top.
        // A target outside the scale is drawn at its edge.
        for (float x = 54.0f; x <= 492.0f; x += 6.0f)
            g.fillRect (Rect (x, y (target), 3, 1));
    }
    for (int n = -6; n >= -36; n -= 6)
        text (juce::String (n), { 26, y (n) - 7, 20, 14 }, 10.3f, Align::right, false, displayInk);
    // One row per history setting, oldest time first. The plot spreads its points in the same way
    // for all settings, so the labels are true only if the history in the readings already covers
    // the chosen span.
    static const char* const times[4][5] = { { "12 s", "9 s", "6 s", "3 s", "0 s" },
                                             { "30 s", "22.5 s", "15 s", "7.5 s", "0 s" },
                                             { "1:00", "0:45", "0:30", "0:15", "0:00" },
                                             { "2:00", "1:30", "1:00", "0:30", "0:00" } };
    const float timeX[] = { 38, 148, 258, 368, 468 };
    for (int i = 0; i < 5; ++i)
        text (times[juce::jlimit (0, 3, v.historyIndex)][i], { timeX[i], 462, 36, 14 }, 10.3f, Align::centre);
    const Rect plot { 54, 357, 440, 101 };
    const auto& r = v.readings;
    if (v.showMomentary && visible (plot))
    {
        // A line needs two points, so a single one still counts as waiting.
        if (r.historyCount < 2)
        {
            text ("Waiting for audio", plot, 11.6f, Align::centre, false, muted);
        }
        else
        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (juce::Rectangle<int> (52, 355, 444, 105));
            const int n = r.historyCount;
            const auto [line, area] = trace (
                n,
                [&] (int i)
                {
                    // The newest n values sit at the end of the 128 slots and the plot is aligned
                    // to the right. With n = 2 the slots 126 and 127 are drawn at x 490.5 and 494.
                    // The count must not exceed 128, or the index would start below zero.
                    return juce::Point<float> (494.0f - (float) (n - 1 - i) * 440.0f / 127.0f,
                                               y (r.history[(std::size_t) (128 - n + i)]));
                },
                458.0f, 494.0f);
            g.setColour (teal.withAlpha (0.22f));
            g.fillPath (area);
            g.setColour (teal);
            g.strokePath (line, juce::PathStrokeType (1.4f));
        }
    }
    // The legend keeps its place when a trace is switched off and only fades.
    g.setColour (teal.withAlpha (v.showMomentary ? 1.0f : 0.3f));
    g.drawLine (510, 360, 530, 360, 1.5f);
    text ("Momentary", { 532, 353, 70, 14 }, 10.3f, Align::left, false,
          displayInk.withMultipliedAlpha (v.showMomentary ? 1.0f : 0.35f));
    g.setColour (white.withAlpha (v.showTarget ? 0.6f : 0.2f));
    g.drawLine (510, 375, 530, 375, 1.0f);
    text ("Target " + juce::String (juce::roundToInt (target)) + " LUFS", { 532, 368, 80, 14 }, 9.6f,
          Align::left, false, displayInk.withMultipliedAlpha (v.showTarget ? 1.0f : 0.35f));
    ink.reset();
}

void Painter::barBlock (const juce::String& title, float a, float b, double bar0, double bar1, double mark0,
                        double mark1)
{
    const auto& r = v.readings;
    text (title, { a - 12, 347, 90, 14 }, 10.3f, Align::centre);
    // Maps −60 to 0 and 0 dB to the full 112 units. Louder values stay at full height, while the
    // number above the bar is made from the unlimited value.
    const auto height = [] (double value)
    { return 112.0f * (float) juce::jlimit (0.0, 1.0, (value + 60.0) / 60.0); };
    for (int c = 0; c < 2; ++c)
    {
        const float x = b + 38.5f * (float) c;
        // With one channel the right-hand bar keeps its well and its letter but is drawn as having
        // no reading.
        const bool shown = r.elapsed > 0.0 && c < r.channels;
        const double bar = c == 0 ? bar0 : bar1, marker = c == 0 ? mark0 : mark1;
        text (levelText (marker, shown), { x - 8, 361, 38, 14 }, 10.3f, Align::centre);
        well ({ x, 378, 22, 112 });
        if (shown && visible ({ x, 378, 22, 112 }))
        {
            g.setColour (green);
            g.fillRect (Rect (x, 490.0f - height (bar), 22, height (bar)));
            g.setColour (red);
            g.fillRect (Rect (x, 490.0f - height (marker), 22, 1.5f));
        }
        text (c == 0 ? "L" : "R", { x, 494, 22, 14 }, 10.3f, Align::centre);
    }
    // Repeats the bar scale in another form, so the two must change together. For −12 the label is
    // centred at 378 + 22.4 = 400.4, which is also the top of a −12 bar: 490 − 89.6.
    for (int n = 0; n >= -60; n -= 12)
        text (juce::String (n), { b - 26, 378.0f - (float) n * 112.0f / 60.0f - 7.0f, 22, 14 }, 10.3f,
              Align::right);
}

void Painter::scope()
{
    panel ({ 12, 503, 184, 160 }, true);
    text ("VECTORSCOPE", { 24, 515, 160, 17 }, 12.9f, Align::left);
    const Rect area { 20, 534, 168, 120 };
    well (area);
    ink = displayInk;
    if (visible (area))
    {
        g.setColour (white.withAlpha (0.35f));
        g.drawEllipse ({ 55, 545, 98, 98 }, 1.0f);
        g.setColour (white.withAlpha (0.18f));
        g.drawLine (55, 594, 153, 594, 1.0f);
        g.drawLine (104, 545, 104, 643, 1.0f);
    }
    for (const auto& [label, x, y] :
         { std::tuple { "M", 94.0f, 536.0f }, std::tuple { "S", 94.0f, 640.0f },
           std::tuple { "L", 32.0f, 586.0f }, std::tuple { "R", 154.0f, 586.0f } })
        text (label, { x, y, 20, 14 }, 11.6f, Align::centre);
    const auto& r = v.readings;
    if (r.stereoValid && visible (area))
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area.getSmallestIntegerContainer());
        g.setColour (teal.withAlpha (0.7f));
        for (int i = 0; i < r.scopeCount; ++i)
        {
            const double l = r.scope[(std::size_t) i][0], rr = r.scope[(std::size_t) i][1];
            // The horizontal axis is half the difference of the channels and the vertical one half
            // their sum, so equal channels give an upright line. The origin is one unit less than
            // the circle's centre of 104, 594 because each dot is 2 units wide: both channels at
            // 0.5 put its corner at 103, 568.5.
            const auto x = (float) (103.0 + 49.0 * juce::jlimit (-1.0, 1.0, (l - rr) / 2.0));
            const auto y = (float) (593.0 - 49.0 * juce::jlimit (-1.0, 1.0, (l + rr) / 2.0));
            g.fillRect (Rect (x, y, 2, 2));
        }
    }
    ink.reset();
}

void Painter::stereo()
{
    const Rect area { 204, 503, 227, 160 };
    panel (area, true);
    text ("STEREO", { 216, 515, 160, 17 }, 12.9f, Align::left);
    if (!visible (area))
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    const auto& r = v.readings;
    const auto halfPi = juce::MathConstants<float>::halfPi;
    // A width of 200 percent fills the half circle; 100 gives 0.5 and ends the arc at angle 0, its
    // middle. Without a valid stereo reading the arc is drawn as for zero.
    const float w = r.stereoValid ? (float) juce::jlimit (0.0, 1.0, r.width / 200.0) : 0.0f;
    perk::strokeArc (g, { 317, 622 }, 86, -halfPi, halfPi, 12, faceColour ("--value-arc-track"));
    // The minimum of 0.002 keeps the start and end angles from coinciding, so a sliver of arc
    // remains at zero width.
    perk::strokeArc (g, { 317, 622 }, 86, -halfPi,
                     std::max (w, 0.002f) * juce::MathConstants<float>::pi - halfPi, 12,
                     faceColour ("--value-arc"));
    text ("STEREO WIDTH", { 255, 552, 126, 14 }, 10.3f, Align::centre);
    text (widthText (r), { 255, 564, 126, 29 }, 21.9f, Align::centre, true);
    text ("0%", { 219, 611, 30, 14 }, 10.3f, Align::left);
    text ("200%", { 372, 611, 40, 14 }, 10.3f, Align::right);
    text ("CORRELATION", { 220, 623, 100, 14 }, 10.3f, Align::left);
    // Both ends have the same y, so the colour varies only from left to right. The middle stop
    // falls on x 296, the place of zero correlation.
    juce::ColourGradient bar (red, 220, 0, faceColour ("--value-arc"), 372, 0, false);
    bar.addColour (0.5, faceColour ("--plugin-display-well"));
    g.setGradientFill (bar);
    g.fillRoundedRectangle ({ 220, 641, 152, 8 }, 4.0f);
    if (r.stereoValid)
    {
        g.setColour (white);
        // The marker is 2 units wide, so 295 centres it on 296, and a correlation of −1 or +1
        // centres it on 220 or 372, the ends of the bar. The value is not limited here and must
        // already lie within that range.
        g.fillRect (Rect ((float) (295.0 + 76.0 * r.correlation), 639, 2, 12));
    }
    for (const auto& [label, x] :
         { std::pair { "-1", 212.0f }, std::pair { "0", 288.0f }, std::pair { "+1", 354.0f } })
        text (label, { x, 649, 20, 14 }, 10.3f, Align::centre);
    text (correlationText (r), { 380, 636, 40, 14 }, 10.3f, Align::right);
}

void Painter::levels()
{
    panel ({ 438, 503, 179, 160 }, true);
    text ("LEVELS (RMS / PEAK)", { 447, 515, 162, 15 }, 11.6f, Align::left);
    const auto& r = v.readings;
    for (int i = 0; i < 2; ++i)
    {
        const float x = 447.0f + 84.0f * (float) i;
        const bool shown = r.elapsed > 0.0 && i < r.channels;
        text (i == 0 ? "Left" : "Right", { x, 539, 78, 15 }, 12.9f, Align::left);
        well ({ x, 560, 78, 97 });
        // The headings lie on the panel and take the theme's text colour, but the texts in the
        // well pass their colour explicitly, because this section sets no ink.
        text ("RMS", { x + 5, 566, 66, 14 }, 10.3f, Align::centre, false, displayInk);
        text (levelText (i == 0 ? r.rmsLeft : r.rmsRight, shown), { x + 5, 582, 66, 19 }, 18.0f,
              Align::centre, true, displayInk);
        if (visible ({ x + 5, 606, 66, 1 }))
        {
            g.setColour (white.withAlpha (0.2f));
            g.fillRect (Rect (x + 5, 606, 66, 1));
        }
        text ("Peak", { x + 5, 611, 66, 14 }, 10.3f, Align::centre, false, displayInk);
        text (levelText (i == 0 ? r.peakLeft : r.peakRight, shown), { x + 5, 628, 66, 19 }, 18.0f,
              Align::centre, true, red);
    }
}

void Painter::metadata()
{
    panel ({ 625, 522, 296, 140 }, true);
    text ("METADATA", { 637, 534, 200, 17 }, 12.9f, Align::left);
    const auto& r = v.readings;
    // The mode row compares the status with this exact wording, so the text that sets the status
    // for a pause must stay identical, or the row reads "Live".
    const std::pair<const char*, juce::String> rows[] = {
        { "Sample Rate",
          r.sampleRate > 0.0 ? juce::String (r.sampleRate / 1000.0, 1) + " kHz" : "Unavailable" },
        { "Channels", juce::String (r.channels) + " analysed" },
        { "Processing", "32-bit float" },
        { "Elapsed", elapsedText (r.elapsed) },
        { "Mode", v.status == "Analysis paused" ? "Paused" : "Live" },
    };
    const float ys[] = { 564, 582, 600, 618, 636 }; // one row apart, the last clear of the panel's edge
    for (int i = 0; i < 5; ++i)
    {
        text (rows[i].first, { 637, ys[i], 140, 18 }, 12.9f, Align::left);
        text (rows[i].second, { 760, ys[i], 149, 18 }, 12.9f, Align::right);
    }
}
} // namespace

void clearTextCache()
{
    // All open editors share this cache, so each lays out its texts again at its next paint.
    textCache().lines.clear();
}

void Editor::paint (juce::Graphics& g)
{
    // The scale comes from the width alone, so the window must keep the design's proportions for
    // the lower sections to fit. A width of 1866 gives a scale of 2.
    const float s = (float) getWidth() / (float) designWidth;
    drawing::PaintMask mask;
    // The mask is set up while g still works in editor pixels and is told the scale separately, so
    // this has to come before addTransform. The painter keeps references to g, the view and the
    // mask, all of which outlive it here.
    mask.setUp (g, getWidth(), getHeight(), {}, s);
    const drawing::PaintMask::Scope scope (&mask);
    Painter painter (g, shown, mask);
    g.addTransform (juce::AffineTransform::scale (s));
    painter.paintAll();
}
} // namespace corvane::meter
