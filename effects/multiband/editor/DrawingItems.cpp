/*
 * Draws the meters, gain bar, band buttons, caption and footer of the Multiband editor. Levels
 * flow one way: DrawingMeters::refresh() loads the processor's atomics into the latest values,
 * copies them to the shown values on even ticks and repaints the columns that changed; paint()
 * then reads the shown values alone. Meter parts that do not depend on a level come from a cached
 * layer. The other items paint from public members that their owner sets. The members are plain,
 * so refresh() belongs on the message thread together with painting.
 */
#include "effects/multiband/editor/DrawingItems.h"

#include "design/tokens/Theme.h"
#include "effects/multiband/mbui/Widgets.h"

#include <cmath>

namespace corvane::multiband
{
namespace
{
// Layout of one kind of meter; the arrays are indexed by column: 0 input, 1 reduction, 2 output.
// The two tables below fill it by position, so the order of the members must match them. bars
// counts the bars of the input and output columns, as the reduction column has one in either kind.
struct MeterGeometry
{
    std::array<float, 3> boxX, boxWidth, labelX, labelWidth, barX;
    std::array<const char*, 3> labels;
    float valueY, barTop, barWidth, barHeight, reductionHeight;
    int bars, scaleSteps;
    float scaleStepDb;
};

// Level bars end at 88 + 204 = 292, which leaves room for the L and R letters at 296. The
// reduction bar has no letter and runs on to 312.
const MeterGeometry globalMeters { { 0.0f, 100.0f, 201.0f },
                                   { 96.0f, 97.0f, 97.0f },
                                   { 0.0f, 100.0f, 201.0f },
                                   { 96.0f, 97.0f, 97.0f },
                                   { 39.5f, 153.0f, 241.5f },
                                   { "INPUT", "GLOBAL GR", "OUTPUT" },
                                   51.0f,
                                   88.0f,
                                   21.0f,
                                   204.0f,
                                   224.0f,
                                   2,
                                   9,
                                   -6.0f };
const MeterGeometry bandMeters { { 0.0f, 70.0f, 140.0f },
                                 { 70.0f, 70.0f, 70.0f },
                                 { -0.34375f, 70.0f, 140.32813f },
                                 { 66.0f, 66.0f, 66.0f },
                                 { 33.15625f, 103.5f, 173.82813f },
                                 { "Input", "GR", "Output" },
                                 27.0f,
                                 58.0f,
                                 25.0f,
                                 107.0f,
                                 107.0f,
                                 1,
                                 4,
                                 -12.0f };

// colour is the name of a theme token, looked up on each call, so the text takes the colours of
// the current theme.
void write (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> box, const juce::Font& font,
            const char* colour, juce::Justification justification)
{
    drawLine (g, s, box, font, tokenColour (colour), justification);
}

/** One decimal, without the sign of a value that rounds to zero ("0.0", never "-0.0"). */
juce::String oneDecimal (float value)
{
    // Rounding -0.04 gives -0.0, which compares equal to 0.0f and is therefore replaced by the
    // positive zero. A negated reduction of 0 takes the same way.
    const float tenths = std::round (value * 10.0f) / 10.0f;
    return juce::String (tenths == 0.0f ? 0.0f : tenths, 1);
}

juce::Path roundedBar (juce::Rectangle<float> r, float corner, bool roundTop, bool roundBottom)
{
    return cornerPath (r, corner, roundTop, roundTop, roundBottom, roundBottom);
}
} // namespace

DrawingMeters::DrawingMeters (bool global)
    : isGlobal (global)
{
}

// Whatever changes with the level must be drawn inside this box, because refresh() repaints
// nothing beyond it. column must be 0 .. 2, as it indexes the tables directly.
juce::Rectangle<int> DrawingMeters::columnBox (int column) const
{
    const auto& m = isGlobal ? globalMeters : bandMeters;
    return juce::Rectangle<float> (m.boxX[(size_t) column], 0.0f, m.boxWidth[(size_t) column],
                                   (float) getHeight())
        .getSmallestIntegerContainer();
}

void DrawingMeters::refresh (const Processor& p, bool evenTick)
{
    // Loaded once, so that input, output and reduction belong to the same band even if the
    // selection changes meanwhile.
    const int b = juce::jlimit (0, 3, p.listenBand.load());
    for (int c = 0; c < 2; ++c)
    {
        // A band has a single peak per side, so both elements receive it; the band meter then
        // draws one bar, and the maximum taken in paint() is that same peak.
        latestInput[(size_t) c] =
            isGlobal ? p.inputPeak[(size_t) c].load() : p.bandInputPeak[(size_t) b].load();
        latestOutput[(size_t) c] =
            isGlobal ? p.outputPeak[(size_t) c].load() : p.bandOutputPeak[(size_t) b].load();
    }
    latestReduction = p.bandReduction[(size_t) b].load();
    // The global meter shows the largest reduction of the four bands, not their sum: 1, 4, 2 and 0
    // dB give 4.
    if (isGlobal)
        for (const auto& band : p.bandReduction)
            latestReduction = juce::jmax (latestReduction, band.load());
    // On odd ticks the new readings stay in the latest values and are overwritten by the next
    // tick, which limits repaints to every second call.
    if (!evenTick)
        return;
    // The shown value is updated before the repaint because paint() reads nothing else. A level
    // that has not moved causes no repaint.
    if (latestInput != shownInput)
    {
        shownInput = latestInput;
        repaint (columnBox (0));
    }
    if (latestOutput != shownOutput)
    {
        shownOutput = latestOutput;
        repaint (columnBox (2));
    }
    if (latestReduction != shownReduction)
    {
        shownReduction = latestReduction;
        repaint (columnBox (1));
    }
}

// Runs when the cached layer is rendered, not on every paint, so nothing here may depend on a
// level.
void DrawingMeters::paintStatic (juce::Graphics& g)
{
    const auto& m = isGlobal ? globalMeters : bandMeters;
    for (int c = 0; c < 3; ++c)
    {
        const float lx = m.labelX[(size_t) c], lw = m.labelWidth[(size_t) c];
        write (g, m.labels[(size_t) c], { lx, 0.0f, lw, 23.0f },
               isGlobal ? uiFont (16.5f, true) : uiFont (16.5f), "--text", juce::Justification::centred);
        if (isGlobal)
            write (g, c == 1 ? "dB" : "dBFS", { lx, 27.0f, lw, 20.0f }, uiFont (15.0f), "--muted",
                   juce::Justification::centred);
        const int bars = c == 1 ? 1 : m.bars;
        const float height = c == 1 ? m.reductionHeight : m.barHeight;
        for (int k = 0; k < bars; ++k)
        {
            const float x = m.barX[(size_t) c] + 25.0f * (float) k;
            g.setColour (tokenColour ("--plugin-display-well"));
            g.fillRoundedRectangle (x, m.barTop, m.barWidth, height, 3.0f);
            if (isGlobal && c != 1)
                write (g, k == 0 ? "L" : "R", { x, 296.0f, 21.0f, 20.0f }, uiFont (15.0f), "--text",
                       juce::Justification::centred);
        }
        for (int j = 0; j <= m.scaleSteps; ++j)
        {
            // The last global label is -60, where the step alone would give 9 x -6 = -54; -60 is
            // the level at which paint() leaves a bar empty.
            const float db = isGlobal && j == m.scaleSteps ? -60.0f : m.scaleStepDb * (float) j;
            // The 21 is the label's height of 20 plus the offset of 1, so the last label ends
            // level with the bar: for the global input, 183 + 89 = 272, and 272 + 20 = 292.
            const float y = (height - 21.0f) * (float) j / (float) m.scaleSteps + m.barTop + 1.0f;
            write (g, juce::String ((int) db), { m.barX[(size_t) c] - 36.0f, y, 26.0f, 20.0f },
                   uiFont (15.0f), "--text", juce::Justification::centredRight);
        }
        if (c > 0)
        {
            g.setColour (tokenColour ("--edge-panel"));
            const float x = (float) juce::roundToInt (lx);
            g.drawLine (x, 0.0f, x, (float) getHeight(), 1.0f);
        }
    }
}

void DrawingMeters::paint (juce::Graphics& g)
{
    if (PaintCulling::isClean (*this, getLocalBounds().toFloat()))
        return;
    // The theme is part of the key, so switching themes does not reuse a layer in the old colours;
    // the letter tells the two kinds of meter apart.
    paintCachedLayer (staticLayer, g, *this, juce::String (tokens::currentTheme()) + (isGlobal ? "g" : "b"),
                      getLocalBounds().toFloat(), [this] (juce::Graphics& lg) { paintStatic (lg); });

    const auto& m = isGlobal ? globalMeters : bandMeters;
    for (int c = 0; c < 3; ++c)
    {
        // refresh() repaints column by column, so a change in one need not redraw the text and
        // bars of the other two.
        if (PaintCulling::isClean (*this, columnBox (c).toFloat()))
            continue;
        // The number is the louder of the two channels: -12.3 and -9.9 show -9.9. Reduction is
        // stored as a positive amount and shown negative.
        const float value = c == 0   ? juce::jmax (shownInput[0], shownInput[1])
                            : c == 2 ? juce::jmax (shownOutput[0], shownOutput[1])
                                     : -shownReduction;
        write (g, oneDecimal (value), { m.labelX[(size_t) c], m.valueY, m.labelWidth[(size_t) c], 23.0f },
               uiFont (16.5f, true), "--text", juce::Justification::centred);
        const int bars = c == 1 ? 1 : m.bars;
        const float height = c == 1 ? m.reductionHeight : m.barHeight;
        for (int k = 0; k < bars; ++k)
        {
            const float x = m.barX[(size_t) c] + 25.0f * (float) k;
            // Levels rise from the bottom; the reduction hangs from 0 dB at the top, so that no
            // reduction is an empty bar.
            const bool reduction = c == 1;
            // In the reduction column this reads an output level that is not used, since f and the
            // drawing below take shownReduction there.
            const float level = c == 0 ? shownInput[(size_t) k] : shownOutput[(size_t) k];
            // Both scales span 60 dB: a level of -15 fills 45 / 60 = 0.75 of the bar, a reduction
            // of 15 dB fills 0.25. Values outside the span are held at empty or full.
            const float f =
                juce::jlimit (0.0f, 1.0f, reduction ? shownReduction / 60.0f : (level + 60.0f) / 60.0f);
            // The 2 leaves one pixel free at the top and bottom for the outline, so 0.75 of a
            // 204-pixel bar is 202 x 0.75 = 151.5 pixels.
            const float d = (height - 2.0f) * f;
            if (d > 0.0f && reduction)
            {
                const float top = m.barTop + 1.0f, bottom = top + d;
                // The lower end stays square until it comes within 3 pixels of the bottom of the
                // well, where it must follow the rounded corner. In the global meter that is above
                // about 59.5 dB.
                const bool roundBottom = bottom > m.barTop + height - 3.0f;
                g.setColour (tokenColour ("--plugin-band-low"));
                g.fillPath (roundedBar ({ x + 1.0f, top, m.barWidth - 2.0f, d }, 2.0f, true, roundBottom));
                g.setColour (tokenColour ("--plugin-band-high"));
                // The moving end gets a bright edge of 2 pixels; the minimum keeps it from growing
                // longer than a bar that is itself shorter.
                g.fillPath (roundedBar (
                    { x + 1.0f, bottom - juce::jmin (d, 2.0f), m.barWidth - 2.0f, juce::jmin (d, 2.0f) },
                    2.0f, false, roundBottom));
            }
            else if (d > 0.0f)
            {
                const float bottom = m.barTop + height - 1.0f, top = bottom - d;
                // Mirrors the reduction case: the top is rounded only close to the upper end of
                // the well, for a global level above about -0.6 dBFS.
                const bool roundTop = top < m.barTop + 3.0f;
                g.setColour (tokenColour ("--plugin-band-low"));
                g.fillPath (roundedBar ({ x + 1.0f, top, m.barWidth - 2.0f, d }, 2.0f, roundTop, true));
                g.setColour (tokenColour ("--plugin-band-high"));
                g.fillPath (roundedBar ({ x + 1.0f, top, m.barWidth - 2.0f, juce::jmin (d, 2.0f) }, 2.0f,
                                        roundTop, false));
            }
            g.setColour (tokenColour ("--edge-panel"));
            // The half-pixel inset puts the one-pixel stroke just inside the edge of the well, in
            // the margin that the fill leaves free.
            g.drawRoundedRectangle (x + 0.5f, m.barTop + 0.5f, juce::jmax (m.barWidth - 1.0f, 0.0f),
                                    juce::jmax (height - 1.0f, 0.0f), 2.5f, 1.0f);
        }
    }
}

// Reads shownReduction alone; latestReduction and dirty are left to whoever updates the bar, who
// must also ask for the repaint.
void DrawingGainBar::paint (juce::Graphics& g)
{
    if (PaintCulling::isClean (*this, getLocalBounds().toFloat()))
        return;
    const float w = (float) getWidth(), h = (float) getHeight();
    write (g, "GR", { 0.0f, 0.0f, 30.0f, h }, uiFont (15.0f), "--text", juce::Justification::centredLeft);
    write (g, oneDecimal (-shownReduction) + " dB", { w - 65.0f, 0.0f, 65.0f, h }, uiFont (15.0f), "--text",
           juce::Justification::centredRight);
    // The track starts after the label and ends 75 pixels before the right edge, 10 short of the
    // value text. At a width of 300 it runs from 40 to 225, and the text begins at 235.
    const juce::Rectangle<float> track (40.0f, (h - 13.0f) / 2.0f, w - 115.0f, 13.0f);
    g.setColour (tokenColour ("--plugin-display-well"));
    g.fillRoundedRectangle (track, 3.0f);
    g.setColour (tokenColour (mbui::bandToken (band)));
    // 6 dB fills half of the track. Above 12 dB the bar stays full while the number beside it goes
    // on rising.
    g.fillRoundedRectangle (
        track.withWidth (track.getWidth() * juce::jlimit (0.0f, 1.0f, shownReduction / 12.0f)), 3.0f);
}

DrawingBandButton::DrawingBandButton()
{
    // The band name's text box starts 6.5 pixels above the button, so clipping to the bounds could
    // cut off its top.
    setPaintingIsUnclipped (true);
}

void DrawingBandButton::paintButton (juce::Graphics& g, bool, bool)
{
    // The area tested is extended 7 pixels upwards to take in the name, which reaches above the
    // bounds.
    if (PaintCulling::isClean (*this, getLocalBounds().toFloat().withTrimmedTop (-7.0f)))
        return;
    const float w = (float) getWidth();
    g.setColour (tokenColour (mbui::bandToken (band)));
    g.fillEllipse (0.0f, 1.0f, 32.0f, 32.0f);
    g.setColour (tokenColour ("--plugin-display-well"));
    // band counts from 0 and the label from 1. The text takes the colour set just before, so that
    // call must stay ahead of it.
    drawCapturedText (g, juce::String (band + 1), { 0.0f, 1.0f, 32.0f, 32.0f }, 18.0f,
                      juce::Justification::centred, 0.0f);
    g.setColour (tokenColour ("--text"));
    drawCapturedText (g, mbui::bandName (band), { 50.0f, -6.5f, w - 50.0f, 23.0f }, 16.5f,
                      juce::Justification::centredLeft, 0.4f);
    write (g, rangeText, { 50.0f, 20.5f, w - 50.0f, 20.0f }, uiFont (15.0f),
           getToggleState() ? "--text" : "--muted", juce::Justification::centredLeft);
    // Passing false asks about this button itself and leaves out any child that has the focus.
    if (hasKeyboardFocus (false))
    {
        g.setColour (tokenColour ("--value-arc"));
        g.drawRect (getLocalBounds().toFloat(), 2.0f);
    }
}

DrawingCaption::DrawingCaption (const juce::String& captionText)
    : text (captionText)
{
}

// text is a plain member, so changing it needs a repaint() from the caller before it shows.
void DrawingCaption::paint (juce::Graphics& g)
{
    if (PaintCulling::isClean (*this, getLocalBounds().toFloat()))
        return;
    write (g, text, getLocalBounds().toFloat(), uiFont (15.0f), "--text", juce::Justification::centredLeft);
}

void DrawingFooter::paint (juce::Graphics& g)
{
    if (PaintCulling::isClean (*this, getLocalBounds().toFloat()))
        return;
    write (g, "Corvane Multiband v1.0.0", { 0.0f, 0.0f, 500.0f, (float) getHeight() }, uiFont (12.0f),
           "--text", juce::Justification::centredLeft);
    // The logo is optional; without one only the version line is drawn. Scaling comes before the
    // translation, so the offsets are in component pixels and the drawing's origin lies 58 pixels
    // from the right edge at whatever width.
    if (logo != nullptr)
        logo->draw (
            g, 1.0f,
            juce::AffineTransform::scale (0.094462544f).translated ((float) getWidth() - 58.0f, 0.75407124f));
}
} // namespace corvane::multiband
