/*
 * Draws the history plot and the peak meters from the atomics the processor publishes, without
 * locking the audio thread. The history is laid out in a fixed drawing space that
 * historyTransform() fits into the panel's well; the grid is painted first and the traces over it.
 * A trace point is used only if its stamp matches before and after its values are read. The meters
 * map each level through meterFraction(), whose scale differs between input and output.
 */
#include "effects/dynamics/bus/editor/BusDisplays.h"

#include "design/kit/StyleContext.h"
#include "effects/dynamics/bus/BusProcessor.h"
#include "effects/dynamics/bus/editor/BusDrawing.h"
#include "plugin/drawing/PaintMask.h"

namespace corvane::bus
{
namespace
{
// Takes decibels below 0 as a positive number: 0 lands on y 82, 12 on 199.5, and 24 or more on the
// bottom edge at 317. Negative numbers, such as those from levels above 0 dBFS, stay on the top
// edge.
float plotY (float db) noexcept
{
    return plotTop + juce::jlimit (0.0f, 24.0f, db) / 24.0f * plotHeight;
}

void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                juce::Justification how)
{
    g.drawText (text, area, how, true);
}
} // namespace

// The scale is 367 / 385, so the height fills the well exactly. The width shrinks to about 892.24,
// and the x offset centres that in the 918 wide well starting at 9.
juce::AffineTransform historyTransform()
{
    return juce::AffineTransform::scale (0.95324677f).translated (21.880524f, 9.0f);
}

// Each gap between neighbouring marks takes a quarter of the bar, however many decibels it spans.
// With inputMarks, -9 lies halfway between -6 and -12, the second gap, giving (1 + 0.5) / 4 =
// 0.375. The marks must fall strictly, as two equal ones could divide by zero.
float meterFraction (float levelDb, const std::array<float, 5>& marks) noexcept
{
    // Written as a negation so that NaN also gives an empty bar.
    if (!(levelDb >= marks[4]))
        return 1.0f;
    for (int i = 0; i < 4; ++i)
        if (marks[(size_t) i + 1] <= levelDb)
        {
            const float upper = marks[(size_t) i], lower = marks[(size_t) i + 1];
            // The limit matters above the top mark: +3 would give -0.5 and now gives 0, a full
            // bar.
            return ((float) i + juce::jlimit (0.0f, 1.0f, (upper - levelDb) / (upper - lower))) / 4.0f;
        }
    return 1.0f;
}

juce::String meterReadout (float levelDb)
{
    return levelDb > -119.0f ? juce::String (levelDb, 1) + " dB" : juce::String ("-inf dB");
}

// Keeps only a reference, so the processor must outlive this component.
DrawingHistory::DrawingHistory (const Processor& p)
    : processor (p)
{
    setSize (936, 385);
    // JUCE then sets no clip region for this component, so paint must stay inside its bounds by
    // itself.
    setPaintingIsUnclipped (true);
}

void DrawingHistory::paint (juce::Graphics& g)
{
    paintBackground (g);
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (historyTransform());
    paintTraces (g);
}

void DrawingHistory::paintBackground (juce::Graphics& g)
{
    paintPanel (g, getLocalBounds().toFloat(), true);
    const auto well = tokenColour ("--plugin-display-well");
    g.setColour (well);
    g.fillRoundedRectangle (9.0f, 9.0f, 918.0f, 367.0f, 6.0f);

    // Restored on return, so paint() can apply the same transform for the traces without scaling
    // twice.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (historyTransform());
    g.fillRoundedRectangle (0.0f, 0.0f, 936.0f, 385.0f, 6.0f);

    const auto ink = tokenColour ("--plugin-display-ink");
    const auto band = tokenColour ("--plugin-band-low");
    g.setFont (kit::pluginUiFont (16.5f, false));
    if (drawing::needsPainting (g, { 0, 0, 936, 82 }))
    {
        g.setColour (ink);
        drawLabel (g, "GAIN REDUCTION", { 34, 31, 245, 28 }, juce::Justification::centredLeft);
        const char* names[] = { "Input", "Output", "Gain Reduction" };
        for (int i = 0; i < 3; ++i)
        {
            const float x = 510.0f + 114.0f * (float) i;
            g.setColour (i == 0 ? ink.withMultipliedAlpha (0.6f) : band);
            // Output and reduction share one colour; the thicker line sets the reduction's key
            // apart.
            g.drawLine (x, 49.0f, x + 31.0f, 49.0f, i == 2 ? 16.0f : 6.0f);
            g.setColour (ink);
            drawLabel (g, names[i], { x + 43.0f, 33.0f, 160.0f, 28.0f }, juce::Justification::centredLeft);
        }
    }

    const auto grid = tokenColour ("--plugin-display-grid");
    g.setColour (grid);
    g.drawRect (juce::Rectangle<float> { plotLeft, plotTop, plotWidth, plotHeight }, 1.0f);
    const bool timeLabels = drawing::needsPainting (g, { 0, 320, 936, 65 });
    // One line per second, 41.25 units apart, with a label at every fifth. The first and last
    // labels are aligned inwards so they do not stick out past the plot.
    for (int j = 0; j <= 20; ++j)
    {
        const float x = plotLeft + plotWidth * (float) j / 20.0f;
        g.setColour (grid.withMultipliedAlpha (0.35f));
        g.drawLine (x, plotTop, x, plotTop + plotHeight, 1.0f);
        if (j % 5 != 0 || !timeLabels)
            continue;
        g.setColour (ink);
        const auto text = juce::String (j) + "s";
        if (j == 0)
            drawLabel (g, text, { x, 327, 50, 28 }, juce::Justification::centredLeft);
        else if (j == 20)
            drawLabel (g, text, { x - 50.0f, 327, 50, 28 }, juce::Justification::centredRight);
        else
            drawLabel (g, text, { x - 25.0f, 327, 50, 28 }, juce::Justification::centred);
    }
    // This strip covers all five level labels, which reach from y 68 to 331, beyond the plot at
    // both ends.
    const bool levelLabels = drawing::needsPainting (g, { 0, 60, 72, 280 });
    for (int j = 0; j <= 4; ++j)
    {
        const float y = plotTop + plotHeight * (float) j / 4.0f;
        g.setColour (grid.withMultipliedAlpha (0.35f));
        g.drawLine (plotLeft, y, plotLeft + plotWidth, y, 1.0f);
        if (levelLabels)
        {
            g.setColour (ink);
            drawLabel (g, juce::String (-6 * j), { 4.0f, y - 14.0f, 52.0f, 28.0f },
                       juce::Justification::centredRight);
        }
    }
}

void DrawingHistory::paintTraces (juce::Graphics& g)
{
    // Read once, so all positions below count back from the same newest point even if the audio
    // thread publishes more meanwhile.
    const auto e = processor.publishedPoints();
    if (e == 0)
        return;
    juce::Path input, output, reduction;
    bool inRun = false;
    float firstX = -1.0f;
    // Starts at the oldest point the ring can still hold: 600 when e is 1000, 0 when e is 150.
    for (auto k = e > (std::uint64_t) Processor::historySize ? e - Processor::historySize : 0; k < e; ++k)
    {
        const auto& entry = processor.historyEntry (k);
        const bool before = entry.stamp.load (std::memory_order_acquire) == k + 1;
        const float in = entry.inputDb.load (std::memory_order_relaxed);
        const float out = entry.outputDb.load (std::memory_order_relaxed);
        const float gr = entry.reductionDb.load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);
        // The second check catches an entry rewritten during the reads: if point 1000 replaces
        // point 600, the stamp is no longer 601 and the mixed values are dropped.
        if (!before || entry.stamp.load (std::memory_order_relaxed) != k + 1)
        {
            // The next good point starts a new subpath, so no line is drawn across the gap.
            inRun = false;
            continue;
        }
        // The newest point sits on the right edge at 897. 400 points have 399 steps between them,
        // so the oldest of a full history lands exactly on plotLeft.
        const float x = plotLeft + plotWidth - (float) (e - 1 - k) / 399.0f * plotWidth;
        if (firstX < 0.0f)
            firstX = x;
        // Levels are negated to become decibels below 0; the reduction goes in as it is and so
        // grows downwards from the top.
        const juce::Point<float> points[] = { { x, plotY (-in) }, { x, plotY (-out) }, { x, plotY (gr) } };
        juce::Path* paths[] = { &input, &output, &reduction };
        for (int i = 0; i < 3; ++i)
        {
            if (inRun)
                paths[i]->lineTo (points[i]);
            else
                paths[i]->startNewSubPath (points[i]);
        }
        inRun = true;
    }

    // Real positions start at 72, so a negative value means no entry could be read and there is
    // nothing to close or fill.
    if (firstX < 0.0f)
        return;
    const auto ink = tokenColour ("--plugin-display-ink");
    const auto band = tokenColour ("--plugin-band-low");
    // The fill closes a copy; the open original is stroked later without the edges along the
    // baseline.
    auto inputArea = input;
    inputArea.lineTo (plotLeft + plotWidth, plotTop + plotHeight);
    // Closed under the drawn points only, so a history shorter than the plot fills no time before it.
    inputArea.lineTo (firstX, plotTop + plotHeight);
    inputArea.closeSubPath();
    g.setColour (ink.withMultipliedAlpha (0.27f));
    g.fillPath (inputArea);
    auto reductionArea = reduction;
    // Closed along the top edge, because no reduction is 0 dB there and the fill hangs down from
    // it.
    reductionArea.lineTo (plotLeft + plotWidth, plotTop);
    reductionArea.lineTo (firstX, plotTop);
    reductionArea.closeSubPath();
    g.setColour (band.withMultipliedAlpha (0.22f));
    g.fillPath (reductionArea);
    g.setColour (ink.withMultipliedAlpha (0.6f));
    g.strokePath (input, juce::PathStrokeType (1.0f));
    g.setColour (band);
    g.strokePath (output, juce::PathStrokeType (1.2f));
    g.strokePath (reduction, juce::PathStrokeType (1.2f));
}

DrawingMeters::DrawingMeters (const Processor& p)
    : processor (p)
{
    setSize (292, 386);
    setPaintingIsUnclipped (true);
}

void DrawingMeters::paint (juce::Graphics& g)
{
    paintPanel (g, getLocalBounds().toFloat(), true);
    const auto text = tokenColour ("--text");
    const auto well = tokenColour ("--plugin-display-well");
    const auto bar = tokenColour ("--value-arc-dark");
    const auto& m = processor.meters();
    for (int group = 0; group < 2; ++group)
    {
        const float x0 = 26.0f + 134.0f * (float) group;
        // The two scales differ, so equal levels sit at different heights: -24 dB is at 0.75 on
        // the input and 0.625 on the output.
        const auto& marks = group == 0 ? inputMarks : outputMarks;
        // Each level is loaded once, so the bar and the readout below agree within one paint.
        const float levels[] = { group == 0 ? m.inputLeft.load (std::memory_order_relaxed)
                                            : m.outputLeft.load (std::memory_order_relaxed),
                                 group == 0 ? m.inputRight.load (std::memory_order_relaxed)
                                            : m.outputRight.load (std::memory_order_relaxed) };
        g.setColour (text);
        g.setFont (kit::pluginUiFont (16.5f, true));
        g.drawText (group == 0 ? "IN" : "OUT", juce::Rectangle<float> { x0, 26, 105, 25 },
                    juce::Justification::centred);
        float loudest = -120.0f;
        for (int c = 0; c < 2; ++c)
        {
            const float x = x0 + 15.890625f + 15.0f * (float) c;
            g.setColour (well);
            g.fillRect (x, 74.0f, 13.0f, 246.0f);
            // Leaves 2 units free inside the well, which runs from 74 to 320. An input at -9 dB
            // gives 76 + 242 * 0.375 = 166.75; an empty bar gives 318 and so height 0.
            const float top = 76.0f + 242.0f * meterFraction (levels[c], marks);
            g.setColour (bar);
            g.fillRect (x + 2.0f, top, 9.0f, juce::jmax (0.0f, 318.0f - top));
            if (levels[c] > loudest)
                loudest = levels[c];
        }
        g.setColour (text);
        g.setFont (kit::pluginUiFont (16.5f, false));
        // Steps of 55.75 put the last label's box at 297 to 320, ending level with the well.
        for (int k = 0; k < 5; ++k)
            g.drawText (juce::String (juce::roundToInt (marks[(size_t) k])),
                        juce::Rectangle<float> { x0 + 58.0f, 74.0f + 55.75f * (float) k, 47.0f, 23.0f },
                        juce::Justification::centredLeft);
        g.setFont (kit::pluginUiFont (20.0f, true));
        g.drawText (meterReadout (loudest), juce::Rectangle<float> { x0 - 5.0f, 336.0f, 115.0f, 27.0f },
                    juce::Justification::centred);
    }
}
} // namespace corvane::bus
