/*
 * Paints the live displays of the face in fixed design units: the width curve over frequency, the
 * scope, the correlation bar and the level and width meters. Each paint function first asks
 * whether the paint pass needs its box and returns early if not, then draws back to front from the
 * DisplayState and palette it is given, neither of which it changes. The axis functions also serve
 * the mouse handling, so a handle is painted where a press looks for it.
 */
#include "effects/imager/editor/ImagerDisplays.h"

#include "effects/face/FaceHash.h"
#include "effects/face/FaceTextHelpers.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/Scene.h"
#include "plugin/drawing/ShadowCache.h"

#include <cmath>

namespace corvane::imager
{
namespace
{
// Radians clockwise from twelve o'clock: the arc runs from -110 to +110 degrees, 220 in all, so
// its end is also -arcStart.
constexpr float arcStart = -1.9198622f, arcSweep = 3.8397243f;

// Reads four channels in the order red, green, blue, alpha, each clamped to 0..255 before the
// cast, since a cast to eight bits would wrap.
juce::Colour ink (const juce::var& palette, const char* key)
{
    const auto& v = palette[key];
    auto channel = [&v] (int i)
    { return (juce::uint8) juce::jlimit (0, 255, (int) drawing::readFloat (v[i])); };
    return juce::Colour (channel (0), channel (1), channel (2), channel (3));
}

juce::Colour bandInk (const juce::var& palette, int band)
{
    static const char* keys[] = { "band1", "band2", "band3", "band4" };
    return ink (palette, keys[band]);
}

// Five edges bound four bands: band b runs from edge b to edge b + 1, with 20 Hz and 20 kHz
// closing the outer two.
std::array<double, 5> bandEdges (const ImagerSettings& s)
{
    return { 20.0, s.xover[0], s.xover[1], s.xover[2], 20000.0 };
}

void text (juce::Graphics& g, juce::Colour colour, float size, const juce::String& line,
           juce::Rectangle<float> box, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (drawing::uiFont (size));
    g.drawText (line, box, justification, false);
}

void aligned (juce::Graphics& g, juce::Colour colour, float size, const juce::String& line, float x,
              float baseline, drawing::TextAlignment alignment)
{
    g.setColour (colour);
    drawing::drawAlignedText (g, line, x, baseline, drawing::uiFont (size), alignment);
}

juce::String edgeText (double f)
{
    if (f < 1000.0)
        return juce::String ((int) std::lround (f));
    return drawing::formatNumber (std::round (f / 100.0) / 10.0, 1);
}

/** The band points' curve: flat ends, Catmull-Rom-like cubic segments between the points. */
juce::Path curvePath (const std::array<juce::Point<float>, 4>& p)
{
    // The first and last entries extend the outer points sideways to the edges of the plot, giving
    // six knots and five segments.
    const juce::Point<float> q[] = { { 362.0f, p[0].y }, p[0], p[1], p[2], p[3], { 1032.0f, p[3].y } };
    constexpr int n = 6;
    juce::Path path;
    path.startNewSubPath (q[0]);
    for (int i = 0; i + 1 < n; ++i)
    {
        // Clamping the index lets an end knot stand in for the neighbour it lacks. Inside, a
        // control point is offset from its knot by a sixth of the chord between that knot's
        // neighbours, so slopes agree where segments meet.
        const auto before = q[juce::jmax (0, i - 1)], after = q[juce::jmin (n - 1, i + 2)];
        auto c1 = q[i] + (q[i + 1] - before) / 6.0f;
        auto c2 = q[i + 1] - (after - q[i]) / 6.0f;
        if (i == 0)
            c1.y = q[0].y;
        if (i == n - 2)
            c2.y = q[n - 1].y;
        path.cubicTo (c1, c2, q[i + 1]);
    }
    return path;
}

// Maps -60..0 dB to 0..1, so -30 dB gives 0.5; anything quieter or louder sits at an end of the
// bar.
double levelOf (double peak)
{
    return juce::jlimit (0.0, 1.0, (drawing::meterDecibels (peak) + 60.0) / 60.0);
}
} // namespace

float curveX (double frequency)
{
    // Three decades share 670 units, so each takes about 223: 200 Hz lands at 362 + 670 / 3, about
    // 585.3. The frequency must be above zero for the logarithm.
    return (float) (362.0 + 670.0 * std::log10 (frequency / 20.0) / 3.0);
}

double curveFrequency (float x)
{
    // Inverse of curveX, without limits: an x outside the plot gives a frequency outside 20 Hz ..
    // 20 kHz, which the caller has to clamp.
    return 20.0 * std::pow (10.0, ((double) x - 362.0) * 3.0 / 670.0);
}

float curveY (double widthPercent)
{
    // Zero width sits at 405 and each percent is 0.535 units, larger widths higher up: 100 gives
    // 351.5. dragCurve in the editor inverts this with the same two numbers, so change them
    // together.
    return (float) (405.0 - widthPercent * 0.535);
}

juce::Point<float> bandPoint (const ImagerSettings& settings, int band)
{
    const auto widths = ImagerEngine::effectiveWidths (settings);
    const auto edges = bandEdges (settings);
    const auto b = (size_t) band;
    // The geometric mean is the middle of the band on a log axis: edges of 20 and 80 Hz give 40
    // Hz, at x about 429. Widths come as factors, so 1.5 becomes 150 %.
    return { curveX (std::sqrt (edges[b] * edges[b + 1])),
             curveY (juce::jlimit (-200.0, 200.0, widths[b] * 100.0)) };
}

juce::String bandRangeText (double low, double high)
{
    return edgeText (low) + juce::String::fromUTF8 (" – ") + edgeText (high) +
           (high >= 1000.0 ? " kHz" : " Hz");
}

float correlationMarkerX (double correlation)
{
    // Moves over 300 units, not the bar's 312, because the marker is 12 wide: at +1 it spans
    // 1386..1398 and ends flush with the bar. Zero gives 1236.
    return 1086.0f + (float) ((juce::jlimit (-1.0, 1.0, correlation) + 1.0) / 2.0 * 300.0);
}

void paintCurve (juce::Graphics& g, const juce::var& palette, const DisplayState& state)
{
    if (!drawing::needsPainting (g, { 287.0f, 212.0f, 770.0f, 365.0f }))
        return;
    const auto& s = state.settings;
    const auto edges = bandEdges (s);
    const auto well = ink (palette, "well"), grid = ink (palette, "grid"), textInk = ink (palette, "text");
    g.setColour (well);
    g.fillRect (362.0f, 270.0f, 670.0f, 260.0f);
    static const char* names[] = { "Low", "Low-Mid", "High-Mid", "High" };
    for (int b = 0; b < bandCount; ++b)
    {
        const float x0 = curveX (edges[(size_t) b]), x1 = curveX (edges[(size_t) b + 1]);
        g.setColour (bandInk (palette, b).withAlpha (s.solo[(size_t) b] ? 0.34f : 0.16f));
        g.fillRect (x0, 270.0f, x1 - x0, 260.0f);
        g.setColour (bandInk (palette, b));
        g.fillRect (x0, 232.0f, x1 - x0, 38.0f);
        text (g, juce::Colours::white, 17.0f, names[b], { x0, 232.0f, x1 - x0, 38.0f },
              juce::Justification::centred);
    }
    for (int w : { 200, 100, 0, -100, -200 })
    {
        g.setColour (grid.withAlpha (w == 0 ? 0.7f : 0.5f));
        g.fillRect (362.0f, curveY (w) - 0.5f, 670.0f, 1.0f);
        aligned (g, textInk, 16.0f, (w >= 1 ? "+" : "") + juce::String (w) + "%", 346.0f, curveY (w) + 6.0f,
                 drawing::TextAlignment::right);
    }
    g.setColour (grid.withAlpha (0.16f));
    for (double f : { 30,  40,  50,  60,   70,   80,   90,   200,  300,  400, 600,
                      700, 800, 900, 2000, 3000, 4000, 6000, 7000, 8000, 9000 })
        g.fillRect (curveX (f) - 0.5f, 270.0f, 1.0f, 260.0f);
    aligned (g, textInk, 16.0f, "20", curveX (20.0) - 8.0f, 553.0f, drawing::TextAlignment::left);
    const std::pair<double, const char*> labels[] = {
        { 100, "100" }, { 500, "500" }, { 1000, "1k" }, { 5000, "5k" }, { 10000, "10k" }
    };
    for (const auto& [f, label] : labels)
        aligned (g, textInk, 16.0f, label, curveX (f), 553.0f, drawing::TextAlignment::centre);
    aligned (g, textInk, 16.0f, "20k", curveX (20000.0) + 8.0f, 553.0f, drawing::TextAlignment::right);
    for (int k = 1; k <= 3; ++k)
    {
        g.setColour (bandInk (palette, k - 1).withAlpha (0.8f));
        g.fillRect (curveX (s.xover[(size_t) k - 1]) - 1.0f, 270.0f, 2.0f, 260.0f);
    }

    std::array<juce::Point<float>, 4> points;
    for (int b = 0; b < bandCount; ++b)
        points[(size_t) b] = bandPoint (s, b);
    juce::ColourGradient gradient (bandInk (palette, 0), 362.0f, 0.0f, bandInk (palette, 3), 1032.0f, 0.0f,
                                   false);
    // Each band's colour is pinned at its point's share of the plot width, so the line has the
    // colour of the handle it passes through. The clamp keeps the stop in the 0..1 that addColour
    // expects.
    for (int b = 0; b < bandCount; ++b)
        gradient.addColour (juce::jlimit (0.0, 1.0, ((double) points[(size_t) b].x - 362.0) / 670.0),
                            bandInk (palette, b));
    g.setGradientFill (gradient);
    g.strokePath (curvePath (points),
                  juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    for (int b = 0; b < bandCount; ++b)
    {
        const auto p = points[(size_t) b];
        juce::Path handle;
        handle.addEllipse (p.x - 13.0f, p.y - 13.0f, 26.0f, 26.0f);
        drawing::drawShadowCached (g, handle, juce::Colours::black.withAlpha (0.4f), 3, { 0, 1 });
        g.setColour (juce::Colours::white);
        g.fillPath (handle);
        g.setColour (bandInk (palette, b));
        g.fillEllipse (p.x - 8.0f, p.y - 8.0f, 16.0f, 16.0f);
    }

    for (int b = 0; b < bandCount; ++b)
    {
        const float x = 297.0f + 189.0f * (float) b;
        if (drawing::needsPainting (g, { x, 770.0f, 176.0f, 30.0f }))
            text (g, ink (palette, "muted"), 17.0f, bandRangeText (edges[(size_t) b], edges[(size_t) b + 1]),
                  { x, 773.0f, 176.0f, 24.0f }, juce::Justification::centred);
    }
}

void paintScope (juce::Graphics& g, const juce::var& palette, const DisplayState& state)
{
    if (!drawing::needsPainting (g, { 1081.0f, 218.0f, 410.0f, 236.0f }))
        return;
    {
        // The saved state limits the rounded clip to the well and its rings; the traces and axes
        // after this block are drawn without it.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path well;
        well.addRoundedRectangle (1085.0f, 222.0f, 402.0f, 228.0f, 6.0f);
        g.setColour (ink (palette, "well"));
        g.fillPath (well);
        g.reduceClipRegion (well);
        g.setColour (ink (palette, "grid").withAlpha (0.35f));
        // Rings centred on y 441, near the floor of the well, so the clip leaves little more than
        // their upper halves.
        for (float r : { 160.0f, 100.0f })
            g.drawEllipse (1286.0f - r, 441.0f - r, 2.0f * r, 2.0f * r, 1.0f);
    }
    if (state.traces != nullptr)
    {
        const float alphas[] = { 0.62f, 0.46f, 0.32f, 0.2f };
        const auto teal = ink (palette, "teal");
        for (size_t t = 0; t < state.traces->size(); ++t)
        {
            // Traces come newest first, so older ones are fainter. There are exactly as many
            // alphas as traces; a longer history needs more entries here.
            g.setColour (teal.withAlpha (alphas[t]));
            for (const auto& point : (*state.traces)[t])
                g.fillRect (point);
        }
    }
    const auto axes = ink (palette, "ink");
    g.setColour (axes.withAlpha (0.92f));
    // The axes cross at 1286, 336, the centre that buildScopeTrace plots around in two of its
    // three views.
    g.fillRect (1122.0f, 335.2f, 328.0f, 1.6f);
    g.fillRect (1285.2f, 232.0f, 1.6f, 210.0f);
    aligned (g, axes, 17.0f, "L", 1099.0f, 344.0f, drawing::TextAlignment::left);
    aligned (g, axes, 17.0f, "R", 1475.0f, 344.0f, drawing::TextAlignment::right);
}

void paintCorrelation (juce::Graphics& g, const juce::var& palette, const DisplayState& state)
{
    if (!drawing::needsPainting (g, { 1080.0f, 534.0f, 412.0f, 72.0f }))
        return;
    const double c = juce::jlimit (-1.0, 1.0, state.correlation);
    const auto red = ink (palette, "red"), teal = ink (palette, "teal");
    juce::ColourGradient bar (red, 1086.0f, 0.0f, teal, 1398.0f, 0.0f, false);
    // The extra stop puts a 60 % teal mix just left of the middle, so the bar turns to teal sooner
    // than an even blend would.
    bar.addColour (0.45, red.interpolatedWith (teal, 0.6f));
    g.setGradientFill (bar);
    g.fillRoundedRectangle (1086.0f, 548.0f, 312.0f, 16.0f, 8.0f);
    const float x = correlationMarkerX (c);
    g.setColour (ink (palette, "text"));
    g.fillRoundedRectangle (x, 540.0f, 12.0f, 32.0f, 6.0f);
    g.setColour (ink (palette, "panel"));
    g.drawRoundedRectangle (x + 1.0f, 541.0f, 10.0f, 30.0f, 5.0f, 2.0f);
    text (g, ink (palette, "text"), 22.0f, juce::String (c, 2), { 1430.0f, 543.0f, 70.0f, 32.0f },
          juce::Justification::centredLeft);
    const std::pair<float, const char*> scale[] = { { 1086.0f, "-1" }, { 1244.0f, "0" }, { 1382.0f, "+1" } };
    for (const auto& [sx, label] : scale)
        text (g, ink (palette, "muted"), 16.0f, label, { sx, 580.0f, 40.0f, 24.0f },
              juce::Justification::centredLeft);
}

void paintMeters (juce::Graphics& g, const juce::var& palette, const DisplayState& state)
{
    if (!drawing::needsPainting (g, { 1076.0f, 680.0f, 420.0f, 210.0f }))
        return;
    const auto well = ink (palette, "well"), teal = ink (palette, "teal"), textInk = ink (palette, "text");
    const float xs[] = { 1106.0f, 1148.0f, 1406.0f, 1448.0f };
    const char* letters[] = { "L", "R", "L", "R" };
    for (size_t i = 0; i < 4; ++i)
    {
        const float v = (float) levelOf (state.peaks[i]);
        g.setColour (well);
        g.fillRect (xs[i], 730.0f, 20.0f, 127.0f);
        g.setColour (teal);
        // Grows up from the floor at 857: a level of 0.5 is 63.5 high and starts at 793.5.
        g.fillRect (xs[i], 857.0f - 127.0f * v, 20.0f, 127.0f * v);
        aligned (g, textInk, 16.0f, letters[i], xs[i] + 10.0f, 879.0f, drawing::TextAlignment::centre);
    }
    aligned (g, textInk, 18.0f, "In", 1135.0f, 716.0f, drawing::TextAlignment::centre);
    aligned (g, textInk, 18.0f, "Out", 1432.0f, 716.0f, drawing::TextAlignment::centre);
    aligned (g, textInk, 18.0f, "Width", 1287.0f, 723.0f, drawing::TextAlignment::centre);

    const juce::PathStrokeType stroke (14.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path track;
    track.addCentredArc (1287.0f, 822.0f, 76.0f, 76.0f, 0.0f, arcStart, -arcStart, true);
    g.setColour (ink (palette, "track"));
    g.strokePath (track, stroke);
    const float e = juce::jlimit (0.0f, 1.0f, (float) state.width / 200.0f);
    // At or below 1 % no arc is drawn, since the rounded caps would show a dot for next to no
    // width. At 100 % e is 0.5 and the arc ends straight up.
    if (e > 0.005f)
    {
        juce::Path value;
        value.addCentredArc (1287.0f, 822.0f, 76.0f, 76.0f, 0.0f, arcStart, arcStart + e * arcSweep, true);
        g.setColour (teal);
        g.strokePath (value, stroke);
    }
    // Only the arc is limited to 200; the number shows the width as it stands.
    text (g, textInk, 30.0f, juce::String ((int) std::nearbyint (state.width)) + " %",
          juce::Rectangle<float> (0.0f, 0.0f, 160.0f, 36.0f).withCentre ({ 1287.0f, 842.0f }),
          juce::Justification::centred);
    text (g, ink (palette, "muted"), 17.0f, "Overall",
          juce::Rectangle<float> (0.0f, 0.0f, 120.0f, 24.0f).withCentre ({ 1287.0f, 870.0f }),
          juce::Justification::centred);
}
} // namespace corvane::imager
