/*
 * Paints the display panel in one of four views: decay curve, spectrum, stereo field or impulse
 * bars. Editor::paintDisplay picks the view by viewIndex, takes a measurement only while it still
 * matches the current settings, and hands the data to the helpers above it. The helpers share one
 * plot rectangle and the dbToY and timeToX mappings, so grid, labels and curves line up.
 * Coordinates are those of the unscaled layout that Editor::toEditor scales, so the graphics
 * context must already carry the scale. The stereo field reads the processor's scope directly,
 * while the spectrum comes from levels that the editor's timer fills.
 */
#include "design/tokens/Theme.h"
#include "effects/reverb/editor/ReverbEditor.h"
#include "effects/reverb/editor/ReverbFaceText.h"
#include "instrument/faces/FacePrimitives.h"

#include <cmath>

namespace corvane::reverb
{
namespace
{
using juce::Justification;

// The area every curve and grid is mapped into, x 215 to 693 and y 150 to 322. The axis labels
// around it have fixed positions of their own, so moving it means moving them too.
const juce::Rectangle<float> plot { 215.0f, 150.0f, 478.0f, 172.0f };
const juce::Colour haze (0xFFD7CBA0u), curve (0xFFF3ECD0u), stereoDot (0xFF7FE0D0u),
    tabHighlight (0xFF1A334Bu);
const juce::Colour white = juce::Colours::white;
constexpr float labelSize = 10.6f, noteSize = 11.6f;
constexpr int hazeDots = 260, fieldDots = 600;

// Maps 0 dB to the top of the plot and -72 dB to its bottom, clamping anything beyond, so minus
// infinity lands on the bottom edge. For example -36 dB gives 322 - 36 / 72 × 172 = 236.
float dbToY (double db)
{
    const auto clamped = (float) std::min (std::max (db, -72.0), 0.0);
    return plot.getBottom() - (clamped + 72.0f) / 72.0f * plot.getHeight();
}

// Theme 0 has a fixed colour; the others mix their well token half and half with a dark green, so
// the pale curves keep a dark ground.
juce::Colour displayWell()
{
    if (tokens::currentTheme() == 0)
        return juce::Colour (0xFF10201Au);
    return perk::faceColour ("--plugin-display-well").interpolatedWith (juce::Colour (0xFF0E1C16u), 0.5f);
}

void hLine (juce::Graphics& g, float y, float x0, float x1)
{
    g.drawLine (x0, y, x1, y, 1.0f);
}

void paintDecibelGrid (juce::Graphics& g)
{
    g.setColour (white.withAlpha (0.1f));
    for (int db = -72; db <= 0; db += 12)
        hLine (g, dbToY (db), plot.getX(), plot.getRight());
    drawTextLine (g, "dB", { 190.0f, 127.0f, 30.0f, 14.0f }, labelSize, white.withAlpha (0.8f), false,
                  Justification::centredLeft);
    // The lines come every 12 dB but the labels skip -60. Each label box is 14 high and starts 7
    // above its line, which centres the text on it.
    for (const int db : { 0, -12, -24, -36, -48, -72 })
        drawTextLine (g, juce::String (db), { 188.0f, dbToY (db) - 7.0f, 26.0f, 14.0f }, labelSize,
                      white.withAlpha (0.8f), false, Justification::centredRight);
}

void note (juce::Graphics& g, const juce::String& text)
{
    drawTextLine (g, text, plot, noteSize, white.withAlpha (0.7f), false, Justification::centred);
}

// The span is a divisor and must not be zero; timeSpanOf returns at least 0.1.
float timeToX (double seconds, double span)
{
    return plot.getX() + (float) (seconds / span) * plot.getWidth();
}

void paintHaze (juce::Graphics& g)
{
    // The fixed seed yields the same dots on each paint; a changing one would make the haze
    // flicker with every repaint.
    juce::Random random (7);
    for (int i = 0; i < hazeDots; ++i)
    {
        const auto r1 = random.nextFloat(), r2 = random.nextFloat(), r3 = random.nextFloat();
        g.setColour (haze.withAlpha (0.18f + 0.3f * r3));
        // r1 sets both x and part of y, so the cloud sinks towards the right like a decay. The
        // lowest dot starts at most at 150 + 6 + 172 × 0.8 = 293.6, inside the plot.
        g.fillEllipse (plot.getX() + r1 * plot.getWidth(),
                       plot.getY() + 6.0f + plot.getHeight() * (0.45f * r1 + 0.35f * r2), 1.6f, 1.6f);
    }
}

// Draws the points as bars when impulse is set, otherwise as a line over the haze with the RT60
// text. The time axis follows the points, so its four labels change with each measurement; without
// points it runs to 1 s.
void paintTimeline (juce::Graphics& g, const std::vector<DecayPoint>& points, bool impulse,
                    const MeasurementWorker::Result& result)
{
    const auto span = timeSpanOf (points);
    paintDecibelGrid (g);
    g.setColour (white.withAlpha (0.1f));
    for (int i = 0; i <= 4; ++i)
    {
        const auto x = plot.getX() + (float) i / 4.0f * plot.getWidth();
        g.drawLine (x, plot.getY(), x, plot.getBottom(), 1.0f);
    }
    drawTextLine (g, "0 ms", { 190.0f, 333.0f, 50.0f, 14.0f }, labelSize, white.withAlpha (0.8f), false,
                  Justification::centredLeft);
    for (int i = 1; i <= 4; ++i)
    {
        const auto x = plot.getX() + (float) i / 4.0f * plot.getWidth();
        drawTextLine (g, timeLabel (i * span / 4.0), { x - 30.0f, 333.0f, 60.0f, 14.0f }, labelSize,
                      white.withAlpha (0.8f), false, Justification::centred);
    }
    if (!impulse)
        paintHaze (g);
    // paintDisplay passes an empty list when the published result is out of date, so this also
    // covers the time after a settings change.
    if (points.empty())
    {
        note (g, "Measuring current settings...");
    }
    else if (impulse)
    {
        g.setColour (perk::faceColour ("--value-arc-gold").withAlpha (0.85f));
        // A bar spans 10 ms of the axis less a half-unit gap, but at least 1 unit. With a 1 s span
        // that is 4.78 - 0.5 = 4.28; with 4 s it would be 0.695, so 1 is used.
        const auto barWidth = std::max ((float) (plot.getWidth() * 0.01 / span) - 0.5f, 1.0f);
        for (const auto& point : points)
        {
            if (point.seconds > span)
                break;
            const auto top = dbToY (point.decibels);
            g.fillRect (juce::Rectangle<float> (timeToX (point.seconds, span), top, barWidth,
                                                plot.getBottom() - top));
        }
        drawTextLine (g, "Early Reflections", { plot.getX() + 6.0f, 128.0f, 140.0f, 14.0f }, 10.3f,
                      white.withAlpha (0.8f), false, Justification::centredLeft);
        drawTextLine (g, "Reverb Tail", { plot.getX() + 150.0f, 128.0f, 180.0f, 14.0f }, 10.3f,
                      white.withAlpha (0.8f), false, Justification::centred);
    }
    else
    {
        juce::Path line;
        bool started = false;
        for (const auto& point : points)
        {
            // Stopping at the first point past the span relies on the points being in time order.
            // What lies beyond is the tail that timeSpanOf found too quiet to show.
            if (point.seconds > span)
                break;
            const juce::Point<float> at (timeToX (point.seconds, span), dbToY (point.decibels));
            if (started)
                line.lineTo (at);
            else
                line.startNewSubPath (at);
            started = true;
        }
        const auto stroke = [&] (juce::Colour colour, float width)
        {
            g.setColour (colour);
            g.strokePath (line, juce::PathStrokeType (width, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::rounded));
        };
        // The wide faint stroke goes first as a glow; in the other order it would veil the curve.
        stroke (haze.withAlpha (0.25f), 7.0f);
        stroke (curve, 2.4f);
    }
    if (!impulse)
    {
        drawTextLine (g, rt60Text (result), { 540.0f, 128.0f, 150.0f, 14.0f }, 10.3f, white.withAlpha (0.8f),
                      false, Justification::centredRight);
    }
}

void paintSpectrum (juce::Graphics& g, const std::vector<float>& levels)
{
    paintDecibelGrid (g);
    for (const double hz : { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
    {
        // Logarithmic axis from 20 Hz to 20 kHz, a ratio of 1000. 200 Hz lies at log 10 / log
        // 1000, one third of the width, so x is about 374.
        const auto x = plot.getX() + plot.getWidth() * (float) (std::log (hz / 20.0) / std::log (1000.0));
        g.setColour (white.withAlpha (0.1f));
        g.drawLine (x, plot.getY(), x, plot.getBottom(), 1.0f);
        const auto label = hz >= 1000.0 ? juce::String (juce::roundToInt (hz / 1000.0)) + "k"
                                        : juce::String (juce::roundToInt (hz));
        drawTextLine (g, label, { x - 20.0f, 333.0f, 40.0f, 14.0f }, labelSize, white.withAlpha (0.8f), false,
                      Justification::centred);
    }
    const auto n = levels.size();
    bool heard = false;
    if (n > 0)
    {
        juce::Path line, area;
        area.startNewSubPath (plot.getX(), plot.getBottom());
        for (size_t i = 0; i < n; ++i)
        {
            // The levels are spread evenly from the left edge to the right one. A single level has
            // no spacing, and n - 1 would divide by zero.
            const auto x = n > 1 ? plot.getX() + (float) i * plot.getWidth() / (float) (n - 1) : plot.getX();
            const juce::Point<float> at (x, dbToY (levels[i]));
            area.lineTo (at);
            if (i == 0)
                line.startNewSubPath (at);
            else
                line.lineTo (at);
            // Only a level above the bottom of the plot counts as heard. Silence therefore draws a
            // flat line along the bottom with the waiting note over it.
            heard = heard || levels[i] > -72.0f;
        }
        area.lineTo (plot.getRight(), plot.getBottom());
        area.closeSubPath();
        g.setColour (haze.withAlpha (0.22f));
        g.fillPath (area);
        g.setColour (curve);
        g.strokePath (line, juce::PathStrokeType (1.6f));
    }
    if (!heard)
        note (g, "Waiting for audio...");
}
} // namespace

// Returns the time of the last point above -80 dB, not below 0.1 s, or 1 s if there is none.
// Points of -20 dB at 0.5 s, -79 dB at 2 s and -95 dB at 3 s give 2 s.
double timeSpanOf (const std::vector<DecayPoint>& points)
{
    double span = 1.0;
    for (const auto& point : points)
        if (point.decibels > -80.0)
            span = std::max (point.seconds, 0.1);
    return span;
}

// The unit is chosen before rounding, so 0.9996 s reads "1000 ms", while 1 s and above are given
// in seconds.
juce::String timeLabel (double seconds)
{
    if (seconds < 1.0)
        return juce::String (juce::roundToInt (1000.0 * seconds)) + " ms";
    return formatDecimal (seconds, 1) + " s";
}

juce::String rt60Text (const DecayEstimate& estimate)
{
    return estimate.valid ? "RT60 ~ " + formatDecimal (estimate.rt60, 2) + " s"
                          : juce::String ("RT60 estimate unavailable");
}

void Editor::paintDisplay (juce::Graphics& g)
{
    // Stays empty unless the published result belongs to the current settings, so an old curve is
    // never shown as the present one. The spectrum and space views don't ask the worker at all.
    MeasurementWorker::Result result;
    if (viewIndex == 0 || viewIndex == 3)
    {
        auto published = worker.result();
        if (worker.isCurrent (published))
            result = std::move (published);
    }

    perk::paintPanel (g, displayArea, true, -1.0f);
    g.setColour (displayWell());
    g.fillRoundedRectangle ({ 179.0f, 47.0f, 665.0f, 318.0f },
                            perk::faceMetric ("--r-sm") * perk::designScale);

    switch (viewIndex)
    {
        case 0:
            paintTimeline (g, result.decayCurve, false, result);
            paintStereoField (g, { 767.5f, 172.5f }, 47.5f);
            drawTextLine (g, "L", { 743.0f, 98.0f, 20.0f, 14.0f }, labelSize, white.withAlpha (0.8f), false,
                          Justification::centred);
            drawTextLine (g, "R", { 772.0f, 98.0f, 20.0f, 14.0f }, labelSize, white.withAlpha (0.8f), false,
                          Justification::centred);
            break;
        case 1:
            paintSpectrum (g, spectrumLevels);
            break;
        case 2:
        {
            // This centre is (454, 238). With the radius of 82 it must agree with spaceFieldArea
            // in the editor, which repaints just this field.
            const juce::Point<float> c (plot.getCentreX(), plot.getCentreY() + 2.0f);
            paintStereoField (g, c, 82.0f);
            g.setColour (white.withAlpha (0.15f));
            g.drawLine (c.x - 82.0f, c.y, c.x + 82.0f, c.y, 1.0f);
            g.drawLine (c.x, c.y - 82.0f, c.x, c.y + 82.0f, 1.0f);
            drawTextLine (g, "L", { c.x - 70.0f, 128.0f, 20.0f, 14.0f }, labelSize, white.withAlpha (0.8f),
                          false, Justification::centred);
            drawTextLine (g, "R", { c.x + 50.0f, 128.0f, 20.0f, 14.0f }, labelSize, white.withAlpha (0.8f),
                          false, Justification::centred);
            drawTextLine (g, "Output stereo field", { plot.getRight() - 180.0f, 333.0f, 180.0f, 14.0f },
                          10.3f, white.withAlpha (0.8f), false, Justification::centredRight);
            break;
        }
        default:
            paintTimeline (g, result.impulseEnvelope, true, result);
            break;
    }
    paintViewTabs (g);
}

// Plots left minus right across and their sum upwards, so equal channels form a vertical line and
// opposite ones a horizontal line. Relaxed loads may pair samples from different moments, which
// costs no more than a misplaced dot.
void Editor::paintStereoField (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.setColour (white.withAlpha (0.4f));
    g.drawEllipse ({ centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius }, 1.0f);
    const int write = processor.scopeWriteIndex.load (std::memory_order_relaxed);
    const float reach = 0.7071f * 1.4f * radius;
    for (int i = 0; i < fieldDots; ++i)
    {
        // Walks back from the slot before the write index. In C++ the remainder of a negative
        // number is negative, hence the added size: write 0 and i 0 give -1, then 1023.
        const int k = ((write - i - 1) % Processor::scopeSize + Processor::scopeSize) % Processor::scopeSize;
        const auto l = processor.scopeLeft[(size_t) k].load (std::memory_order_relaxed);
        const auto q = processor.scopeRight[(size_t) k].load (std::memory_order_relaxed);
        const auto dx = (l - q) * reach, dy = -(l + q) * reach;
        // Written as a negated test so that NaN samples, for which each comparison is false, are
        // skipped as well.
        if (!(std::abs (dx) <= radius && std::abs (dy) <= radius))
            continue;
        g.setColour (stereoDot.withAlpha (0.45f * (1.0f - (float) i / (float) fieldDots)));
        g.fillEllipse (centre.x + dx - 0.75f, centre.y + dy - 0.75f, 1.5f, 1.5f);
    }
}

void Editor::paintViewTabs (juce::Graphics& g)
{
    paintWell (g, { 507.0f, 63.0f, 236.0f, 27.0f }, false);
    // The order is that of viewIndex in paintDisplay and of the buttons placed over these same tab
    // areas.
    const char* const names[] = { "Decay", "Spectrum", "Space", "Impulse" };
    for (int k = 0; k < 4; ++k)
    {
        const bool current = k == viewIndex;
        if (current)
        {
            g.setColour (tabHighlight);
            g.fillRoundedRectangle (viewTabAreas[(size_t) k], 3.0f);
        }
        drawTextLine (g, names[k], viewTabAreas[(size_t) k], noteSize,
                      current ? white : perk::faceColour ("--text"), false, Justification::centred);
    }
    paintWell (g, { 777.0f, 63.0f, 52.0f, 25.0f }, false);
    drawTextLine (g, "View", { 777.0f, 63.0f, 40.0f, 25.0f }, noteSize, perk::faceColour ("--text"), false,
                  Justification::centred);
    perk::drawChevron (g, { 820.0f, 76.0f }, 5.0f, 0, perk::faceColour ("--text").getARGB(), 1.3f);
}
} // namespace corvane::reverb
