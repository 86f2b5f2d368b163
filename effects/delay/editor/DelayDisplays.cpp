/*
 * Paints the Delay face's repeats, level meter and tone displays. The shared base scales a fixed
 * design to the component and then calls paintDesign, so the derived displays draw in design units
 * whatever their size on screen. Colours come from the scene's theme roles, and the repeats read
 * raw parameter values at paint time. The meter also depends on tick being called regularly, as
 * that is where its hold moves; painting just shows it.
 */
#include "effects/delay/editor/DelayDisplays.h"

#include "effects/delay/DelayParameters.h"
#include "effects/delay/DelayProcessor.h"
#include "effects/face/FaceTextHelpers.h"
#include "plugin/drawing/Scene.h"

#include <cmath>

namespace corvane::delay
{
namespace
{
using drawing::TextAlignment;

// Any processor other than the Delay's reads as silent.
float peakOf (plugin::Base& base, int side)
{
    if (auto* delay = dynamic_cast<Processor*> (&base))
        return side == 0 ? delay->peakLeft() : delay->peakRight();
    return 0.0f;
}
} // namespace

DelayDisplay::DelayDisplay (plugin::Base& processorToRead, const juce::var& displayNode,
                            const juce::var& root, juce::Point<float> design)
    : DisplayBase (processorToRead, displayNode)
    , base (processorToRead)
    , sceneRoot (root)
    , designSize (design)
{
}

void DelayDisplay::paint (juce::Graphics& g)
{
    // The smaller ratio keeps the whole design visible, and the translation centres it in what is
    // left: 976 x 436 in a component of 976 x 872 stays at scale 1 with 218 above and below.
    const float scale = juce::jmin (getHeight() / designSize.y, getWidth() / designSize.x);
    // A component without area has nothing to draw.
    if (scale <= 0.0f)
        return;
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (scale).translated (
        (getWidth() - designSize.x * scale) / 2.0f, (getHeight() - designSize.y * scale) / 2.0f));
    paintDesign (g);
}

juce::Colour DelayDisplay::role (const char* name) const
{
    return drawing::Scene::themeRole (sceneRoot, name);
}

// The value is in the parameter's own units, so a percent still needs dividing by 100. An unknown
// id reads as 0.
float DelayDisplay::raw (const char* id) const
{
    const auto* value = base.parameterState().getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

RepeatsDisplay::RepeatsDisplay (plugin::Base& processorToRead, const juce::var& displayNode,
                                const juce::var& root)
    : DelayDisplay (processorToRead, displayNode, root, { 976.0f, 436.0f })
{
}

float RepeatsDisplay::repeatX (int index, bool pattern, float tapPosition)
{
    // Both layouts span 195 to 881: a tap at 0.25 lands at 366.5, while without a pattern repeat 2
    // lands at 391 and repeat 7 at 881.
    return pattern ? 195.0f + juce::jlimit (0.0f, 1.0f, tapPosition) * 686.0f
                   : 195.0f + 98.0f * (float) index;
}

float RepeatsDisplay::repeatStrength (int index, int row, float feedback, bool pingPong)
{
    // More feedback makes a smaller step and so a slower fade. At 0.35 the step is 0.095, which
    // leaves repeat 2 at 0.81.
    const float step = 0.095f + 0.12f * (0.35f - feedback);
    const float strength = juce::jlimit (0.08f, 1.0f, 1.0f - step * (float) index);
    // Ping-pong dims even repeats in the left row (0) and odd ones in the right row (1). The
    // factor comes after the limit, so a dimmed repeat can fall below 0.08.
    return pingPong && index % 2 == row ? strength * 0.3f : strength;
}

void RepeatsDisplay::paintDesign (juce::Graphics& g)
{
    const auto grid = role ("--plugin-display-grid"), ink = role ("--plugin-display-ink"),
               well = role ("--plugin-display-well");
    g.setColour (grid.withMultipliedAlpha (0.18f));
    for (int i = 0; i <= 8; ++i)
        g.fillRect (54.0f + 100.0f * (float) i - 0.5f, 108.0f, 1.0f, 285.0f);

    const float feedback = raw (ids::feedback) / 100.0f;
    const bool pingPong = raw (ids::pingPong) > 0.5f, pattern = raw (ids::pattern) > 0.5f;
    // The limit keeps a pattern's count within the four entries of taps.
    const int count = pattern ? juce::jlimit (1, 4, (int) std::lround (raw (ids::tapCount))) : 8;
    const float taps[] = { raw (ids::tap1), raw (ids::tap2), raw (ids::tap3), raw (ids::tap4) };
    // Units of radius lost per repeat: 1 at a feedback of 0.35, 0.25 at 0.85.
    const float shrink = 1.0f + 1.5f * (0.35f - feedback);
    const auto font = drawing::uiFont (fontSize > 0.0f ? fontSize : 18.0f);

    for (int row = 0; row < 2; ++row)
    {
        const float baseline = row == 0 ? 178.0f : 300.0f;
        const auto colour = role (row == 0 ? "--value-arc-gold" : "--value-arc-dark");
        g.setColour (ink);
        drawing::drawAlignedText (g, row == 0 ? "L" : "R", 23.0f, baseline + font.getAscent() / 2.0f, font,
                                  TextAlignment::left);
        // The input burst: 175 strokes whose height is a rippling sine under a fast decay from 83
        // and a slow one from 9. The opacity falls until it reaches its floor of 0.28 at stroke
        // 152.
        for (int j = 0; j < 175; ++j)
        {
            const float x = 69.0f + 1.25f * (float) j;
            const float half = std::abs (std::sin (1.69f * (float) j)) *
                               (9.0f * std::exp (-(float) j / 70.0f) + 83.0f * std::exp (-(float) j / 24.0f));
            g.setColour (colour.withMultipliedAlpha (juce::jmax (1.0f - (float) j / 210.0f, 0.28f)));
            g.drawLine (x, baseline - half, x, baseline + half, 1.5f);
        }
        // Each link starts at the repeat before it, and the first starts at the row's left edge.
        juce::Point<float> previous { 55.0f, baseline };
        for (int j = 0; j < count; ++j)
        {
            // The modulo keeps the index valid for the eight plain repeats, where repeatX ignores
            // the tap. The left row sinks 3 units per repeat.
            const juce::Point<float> centre { repeatX (j, pattern, taps[j % 4]),
                                              row == 0 ? baseline + 3.0f * (float) j : baseline };
            const float a = repeatStrength (j, row, feedback, pingPong);
            const float r = juce::jmax (10.0f - shrink * (float) j, 3.0f);
            const juce::Line<float> link (previous, centre);
            // The wide stroke in the well's colour goes first and leaves a dark edge around the
            // thin ink line.
            g.setColour (well);
            g.drawLine (link, 5.0f);
            g.setColour (ink.withMultipliedAlpha (a));
            g.drawLine (link, 1.8f);
            // The gradient's radius of 3.2 r matches the ellipse of 6.4 r across, so the glow
            // reaches zero exactly at its edge.
            juce::ColourGradient glow (colour.withMultipliedAlpha (0.9f * a), centre, colour.withAlpha (0.0f),
                                       centre.translated (3.2f * r, 0.0f), true);
            glow.addColour (0.2, colour.withMultipliedAlpha (0.75f * a));
            glow.addColour (0.55, colour.withMultipliedAlpha (0.24f * a));
            g.setGradientFill (glow);
            g.fillEllipse (juce::Rectangle<float> (6.4f * r, 6.4f * r).withCentre (centre));
            g.setColour (colour);
            g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));
            g.setColour (well);
            g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre), 2.0f);
            const float dot = juce::jmax (0.42f * r, 1.5f);
            g.setColour (ink);
            g.fillEllipse (juce::Rectangle<float> (2.0f * dot, 2.0f * dot).withCentre (centre));
            previous = centre;
        }
    }

    g.setColour (ink);
    g.drawLine (54.0f, 393.0f, 938.0f, 393.0f, 1.0f);
    const char* labels[] = { "0", "1/8", "1/4", "3/8", "1/2", "3/4", "1/1" };
    for (int j = 0; j < 7; ++j)
        drawing::drawAlignedText (g, labels[j], 54.0f + 120.0f * (float) j, 416.0f, font,
                                  TextAlignment::centre);
    drawing::drawAlignedText (g, "Time", 938.0f, 416.0f, font, TextAlignment::right);
}

MasterDisplay::MasterDisplay (plugin::Base& processorToRead, const juce::var& displayNode,
                              const juce::var& root)
    : DelayDisplay (processorToRead, displayNode, root, { 90.0f, 180.0f })
{
}

bool MasterDisplay::followsMeters() const
{
    return true;
}

float MasterDisplay::levelDb (float peak) const
{
    // Guards the logarithm against zero and sets a floor of -120 dB; a peak of 0.5 gives about -6.
    return peak > 0.0f ? juce::jmax (-120.0f, 20.0f * std::log10 (peak)) : -120.0f;
}

// The hold jumps up to a louder channel at once and otherwise falls 0.6 dB per call, so after a
// peak at 0 dB about 100 silent ticks pass before this returns false.
bool MasterDisplay::tick()
{
    // The hold falls here, once per timer tick, rather than in paint: paint runs only when
    // something changed, which after the signal stops would leave the hold lit.
    hold = juce::jmax (hold - 0.6f, levelDb (peakOf (base, 0)), levelDb (peakOf (base, 1)));
    return hold > -60.0f;
}

float MasterDisplay::barTop (float decibels)
{
    if (decibels <= -60.0f)
        return 153.0f;
    const float v = juce::jmin (decibels, 0.0f);
    // 31 units for each 12 dB down to -48, then a much flatter stretch: 0 dB is at 21, -12 at 52,
    // -48 at 145 and -54 at 146. Levels above 0 dB stay at 21.
    const float top = v >= -48.0f ? 21.0f - v / 12.0f * 31.0f : 145.0f + (-48.0f - v) / 12.0f * 2.0f;
    return juce::jlimit (8.0f, 153.0f, top);
}

void MasterDisplay::paintDesign (juce::Graphics& g)
{
    // The hold is the middle bar, between left and right.
    const float levels[] = { levelDb (peakOf (base, 0)), hold, levelDb (peakOf (base, 1)) };
    const float xs[] = { 34.0f, 50.0f, 66.0f };
    for (int i = 0; i < 3; ++i)
    {
        const juce::Rectangle<float> bar (xs[i], 8.0f, 11.0f, 145.0f);
        g.setColour (role ("--knob-dark-high"));
        g.fillRoundedRectangle (bar, 3.0f);
        const float top = barTop (levels[i]);
        // 153 is the bar's bottom edge, so there is no level to fill.
        if (top >= 153.0f)
            continue;
        juce::Path shape;
        shape.addRoundedRectangle (bar, 3.0f);
        const juce::Graphics::ScopedSaveState saved (g);
        // The clip keeps the square fills inside the rounded corners, and the saved state lifts it
        // again before the next bar.
        g.reduceClipRegion (shape);
        g.setColour (juce::Colour (142, 170, 122));
        g.fillRect (bar.withTop (top));
        g.setColour (role ("--value-arc-gold"));
        // The cap is at most 32 units high and shortens near the bottom: a top of 145 leaves 8.
        g.fillRect (bar.withTop (top).withHeight (juce::jmin (32.0f, 153.0f - top)));
    }
    const auto font = drawing::uiFont (fontSize > 0.0f ? fontSize : 10.0f);
    g.setColour (role ("--text"));
    // The spacing of 31 follows barTop's step for 12 dB; change the two together.
    for (int j = 0; j < 5; ++j)
        drawing::drawAlignedText (g, juce::String (-12 * j), 3.0f, 25.0f + 31.0f * (float) j, font,
                                  TextAlignment::left);
    drawing::drawAlignedText (g, "L", 39.0f, 174.0f, font, TextAlignment::centre);
    drawing::drawAlignedText (g, "R", 71.0f, 174.0f, font, TextAlignment::centre);
}

ToneDisplay::ToneDisplay (plugin::Base& processorToRead, const juce::var& displayNode, const juce::var& root)
    : DelayDisplay (processorToRead, displayNode, root, { 290.0f, 125.0f })
{
}

void ToneDisplay::paintDesign (juce::Graphics& g)
{
    const auto well = role ("--plugin-display-well"), ink = role ("--plugin-display-ink");
    g.setColour (well);
    g.fillRoundedRectangle (0.0f, 0.0f, 290.0f, 125.0f, 5.0f);
    g.setColour (role ("--plugin-display-grid").withMultipliedAlpha (0.3f));
    for (int i = 0; i < 4; ++i)
        g.fillRect (28.0f + 68.0f * (float) i - 0.5f, 12.0f, 1.0f, 88.0f);
    g.setColour (role ("--value-arc-gold"));
    g.strokePath (juce::Drawable::parseSVGPath ("M30 35H105Q155 35 190 62T285 95"),
                  juce::PathStrokeType (2.0f));
    // These are the end points of the path's segments, so a new curve needs new points here as
    // well.
    for (const auto point :
         { juce::Point<float> (105, 35), juce::Point<float> (190, 62), juce::Point<float> (285, 95) })
    {
        const auto square = juce::Rectangle<float> (8.0f, 8.0f).withCentre (point);
        g.setColour (ink);
        g.fillRect (square);
        g.setColour (well);
        g.drawRect (square, 2.0f);
    }
    // A size set for the display wins; 12 is used when there is none.
    const auto font = drawing::uiFont (fontSize > 0.0f ? fontSize : 12.0f);
    g.setColour (ink);
    const char* labels[] = { "20", "100", "1k", "10k", "20k" };
    for (int i = 0; i < 5; ++i)
        drawing::drawAlignedText (g, labels[i], 30.0f + 59.0f * (float) i, 116.0f, font,
                                  TextAlignment::centre);
}
} // namespace corvane::delay
