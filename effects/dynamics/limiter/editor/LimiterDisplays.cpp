/*
 * Draws the limiter's transfer curve, reduction gauge and level meters, each in the fixed
 * coordinates of its own view box. Free functions turn levels and reductions into positions and
 * text, and the paint methods place the results. The curve is computed from parameter values
 * alone, while the gauge and the levels load the processor's meter atomics on each paint. These
 * two first paint a cached backdrop of tracks, ticks and labels, then lay the moving parts over
 * it, so whatever changes with the meters has to stay out of paintStaticFace.
 */
#include "effects/dynamics/limiter/editor/LimiterDisplays.h"
#include "dsp/dynamics/DynamicsMath.h"

#include "design/tokens/FontRoles.h"
#include "effects/dynamics/limiter/LimiterParameters.h"
#include "effects/dynamics/limiter/LimiterProcessor.h"
#include "effects/dynamics/limiter/editor/LimiterFace.h"
#include "effects/face/FaceTextHelpers.h"

#include <cmath>

namespace corvane::limiter
{
namespace
{
using drawing::drawAlignedText;
using drawing::TextAlignment;

constexpr float gaugeCentreX = 122.0f, gaugeCentreY = 124.0f;

float gain (float db)
{
    return dsp::dynamics::dbToGain (db, dsp::dynamics::DbForm::pow);
}

/** A point at an angle in degrees (0 up, clockwise) around the gauge's centre. */
juce::Point<float> onGauge (float radius, float degrees)
{
    // Screen y grows downwards, hence the minus before the cosine. Radius 100 at 90 degrees gives
    // (222, 124), straight right of the centre.
    const float a = juce::degreesToRadians (degrees);
    return { gaugeCentreX + radius * std::sin (a), gaugeCentreY - radius * std::cos (a) };
}

float reductionOf (const Processor& processor)
{
    // The absolute value makes the sign of the reduction irrelevant, and 48 dB is the last mark on
    // the gauge.
    return juce::jlimit (0.0f, 48.0f, std::abs (processor.meters().reductionDb.load()));
}
} // namespace

// Works in linear gain: drive is added in dB before the conversion, the knee and the clip shape
// the result, and the trim is applied last. The threshold has an effect only with the soft knee
// on.
float curveOutputDb (float x, float drive, float ceiling, float threshold, float outputTrim, bool softKnee,
                     bool softClip, bool bypass)
{
    if (bypass)
        return x;
    const float c = gain (ceiling), t = gain (threshold), trim = gain (outputTrim);
    const float v = gain (x + drive);
    // Above the threshold, tanh bends the curve towards the ceiling and meets the straight part
    // with the same slope. With t = 0.5, c = 1 and v = 1 the result is 0.5 + 0.5 * tanh (1), about
    // 0.88. The test c > t keeps the divisor positive; a threshold at or above the ceiling falls
    // back to the hard limit.
    float out = softKnee && c > t && v > t ? t + (c - t) * std::tanh ((v - t) / (c - t)) : std::min (c, v);
    // The clip starts at 70 % of the ceiling and joins without a step: a signal at the ceiling
    // comes out at 0.7 + 0.3 * tanh (1), about 0.93 of it.
    if (softClip && out / c > 0.7f)
        out = c * (0.7f + 0.3f * std::tanh ((out / c - 0.7f) / 0.3f));
    // The inner floor guards the logarithm against zero; the outer limits keep the curve inside
    // the plot.
    return juce::jlimit (-48.0f, 0.0f, 20.0f * std::log10 (std::max (out * trim, 1e-6f)));
}

float gaugePosition (float reductionDb)
{
    // Each segment takes a fifth of the scale whatever its width in dB, so small reductions get
    // more room. A reduction of 9 dB lies halfway through the third segment: (2 + 3 / 6) / 5 =
    // 0.5.
    static constexpr float breaks[] = { 0.0f, 3.0f, 6.0f, 12.0f, 24.0f, 48.0f };
    const float g = juce::jlimit (0.0f, 48.0f, reductionDb);
    for (int k = 0; k < 5; ++k)
        if (g <= breaks[k + 1])
            return ((float) k + (g - breaks[k]) / (breaks[k + 1] - breaks[k])) / 5.0f;
    // A number limited to 48 has returned from the loop by now, so only a NaN gets this far.
    return 1.0f;
}

float levelTop (float levelDb)
{
    // Level and y pairs, interpolated linearly between neighbours. Down to -48 dB each step covers
    // 57 units, and the last 72 dB share only 5. For -9 dB the top is 95 + 57 * 0.5 = 123.5.
    static constexpr std::pair<float, float> points[] = { { 0.0f, 38.0f },    { -6.0f, 95.0f },
                                                          { -12.0f, 152.0f }, { -24.0f, 209.0f },
                                                          { -36.0f, 266.0f }, { -48.0f, 323.0f },
                                                          { -120.0f, 328.0f } };
    const float db = juce::jlimit (-120.0f, 0.0f, levelDb);
    for (size_t i = 1; i < std::size (points); ++i)
        if (db >= points[i].first)
        {
            const auto [x0, y0] = points[i - 1];
            const auto [x1, y1] = points[i];
            return y0 + (y1 - y0) * (db - x0) / (x1 - x0);
        }
    return 328.0f;
}

juce::String gaugeText (float reductionDb)
{
    return drawing::formatNumber (-juce::jlimit (0.0f, 48.0f, std::abs (reductionDb)), 1) + " dB";
}

juce::String meterText (float db)
{
    // The meters rest at -120 dB, so silence falls under this limit and shows no number.
    return db <= -100.0f ? juce::String ("-inf") : drawing::formatNumber (db, 1);
}

LimiterDisplay::LimiterDisplay (Processor& processorToShow, const juce::var& displayNode,
                                juce::Point<float> boxSize)
    : drawing::FittedDisplay (processorToShow, processorToShow.parameterState(), &limiterScene, displayNode,
                              boxSize)
    , limiter (processorToShow)
{
}

CurveDisplay::CurveDisplay (Processor& processorToShow, const juce::var& displayNode)
    : LimiterDisplay (processorToShow, displayNode, { 400.0f, 190.0f })
{
}

void CurveDisplay::paintBox (juce::Graphics& g)
{
    // Both axes run from -48 to 0 dB, x from 43 to 372 and y upwards from 138 to 23. An input of
    // -24 dB lands at x = 207.5, and the same output at y = 80.5. The grid and the corner points
    // below repeat these limits as plain numbers, so they have to change together.
    const auto X = [] (float db) { return 43.0f + 329.0f * (db + 48.0f) / 48.0f; };
    const auto Y = [] (float db) { return 138.0f - 115.0f * (db + 48.0f) / 48.0f; };
    const auto ink = role ("--plugin-display-ink"), well = role ("--plugin-display-well"),
               gold = role ("--value-arc-gold");
    const auto font = drawing::uiFont (fontSize);

    g.setColour (well);
    g.fillRoundedRectangle (0.0f, 0.0f, 400.0f, 190.0f, 6.0f);
    g.setFont (font);
    for (const int db : { -48, -36, -24, -12, 0 })
    {
        const float x = X ((float) db), y = Y ((float) db);
        g.setColour (role ("--plugin-display-grid").withMultipliedAlpha (0.3f));
        g.drawLine (x, 23.0f, x, 138.0f, 1.0f);
        g.drawLine (43.0f, y, 372.0f, y, 1.0f);
        g.setColour (ink);
        drawAlignedText (g, juce::String (db), x, 156.0f, font, TextAlignment::centre);
        drawAlignedText (g, juce::String (db), 33.0f, y + 5.0f, font, TextAlignment::right);
    }
    drawAlignedText (g, "Input (dB)", 210.0f, 184.0f, font, TextAlignment::centre);

    // The line of equal input and output, corner to corner. The dashed stroke is already an
    // outline, so it is filled, in the ink colour the loop set last.
    juce::Path unity;
    unity.startNewSubPath (43.0f, 138.0f);
    unity.lineTo (372.0f, 23.0f);
    juce::Path dashed;
    const float dashes[] = { 5.0f, 4.0f };
    juce::PathStrokeType (1.2f).createDashedStroke (dashed, unity, dashes, 2);
    g.fillPath (dashed);

    const float drive = value (ids::drive), ceiling = value (ids::ceiling),
                threshold = value (ids::threshold), trim = value (ids::outputTrim);
    const bool bypass = value (ids::bypass) > 0.5f, soft = value (ids::knee) > 0.5f,
               clip = value (ids::softClip) > 0.5f;
    juce::Path curve;
    // 97 points half a dB apart, the last exactly at 0 dB.
    for (int i = 0; i <= 96; ++i)
    {
        const float x = -48.0f + 0.5f * (float) i;
        const juce::Point<float> p { X (x), Y (curveOutputDb (x, drive, ceiling, threshold, trim, soft, clip,
                                                              bypass)) };
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    // A copy of the curve closed along the plot's bottom edge, so the curve itself stays open for
    // the strokes.
    auto area = curve;
    area.lineTo (372.0f, 138.0f);
    area.lineTo (43.0f, 138.0f);
    area.closeSubPath();
    g.setColour (gold.withMultipliedAlpha (0.12f));
    g.fillPath (area);
    // The wide stroke in the background colour goes first and leaves a gap of 3 units on either
    // side of the gold line, which keeps it apart from the grid and the dashes.
    g.setColour (well);
    g.strokePath (curve, { 8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
    g.setColour (gold);
    g.strokePath (curve, { 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
}

GaugeDisplay::GaugeDisplay (Processor& processorToShow, const juce::var& displayNode)
    : LimiterDisplay (processorToShow, displayNode, { 240.0f, 205.0f })
{
}

void GaugeDisplay::paintStaticFace (juce::Graphics& g) const
{
    g.setColour (role ("--panel"));
    g.strokePath (juce::Drawable::parseSVGPath ("M35 171 A100 100 0 1 1 214 117"),
                  { 13.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt });
    g.setColour (role ("--muted"));
    // Fifty-five ticks from -120 to 110 degrees. Each sixth one reaches further in, to radius 75,
    // which makes ten long ones.
    for (int i = 0; i <= 54; ++i)
    {
        const float a = (float) i * 230.0f / 54.0f - 120.0f;
        g.drawLine ({ onGauge (87.0f, a), onGauge (i % 6 == 0 ? 75.0f : 82.0f, a) }, 1.0f);
    }
    const auto font = drawing::uiFont (fontSize);
    g.setColour (role ("--text"));
    drawAlignedText (g, "GR", 122.0f, 146.0f, font, TextAlignment::centre);
    // The same break points as in gaugePosition; a change to one table needs the other.
    static constexpr int labels[] = { 0, -3, -6, -12, -24, -48 };
    for (int k = 0; k < 6; ++k)
        drawAlignedText (g, juce::String (labels[k]), 211.0f, 18.0f + 33.0f * (float) k, font,
                         TextAlignment::left);
}

void GaugeDisplay::paintBox (juce::Graphics& g)
{
    paintCachedBackdrop (g, [this] (juce::Graphics& face) { paintStaticFace (face); });
    const float reduction = reductionOf (limiter);
    const float h = gaugePosition (reduction);
    // With rounded ends even an empty arc could leave a dot, so reductions up to about 0.03 dB
    // draw none.
    if (h > 0.002f)
    {
        juce::Path arc;
        // The full scale sweeps 205 degrees, from -120 to 85. At 9 dB, h is 0.5 and the arc ends
        // at -17.5.
        arc.addCentredArc (gaugeCentreX, gaugeCentreY, 100.0f, 100.0f, 0.0f, juce::degreesToRadians (-120.0f),
                           juce::degreesToRadians (205.0f * h - 120.0f), true);
        g.setColour (role ("--value-arc-gold"));
        g.strokePath (arc, { 11.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
    }
    g.setColour (role ("--text"));
    drawAlignedText (g, gaugeText (reduction), 122.0f, 119.0f, tokens::font ("app-ui-font", 28.0f),
                     TextAlignment::centre);
}

LevelsDisplay::LevelsDisplay (Processor& processorToShow, const juce::var& displayNode)
    : LimiterDisplay (processorToShow, displayNode, { 190.0f, 380.0f })
{
}

void LevelsDisplay::paintStaticFace (juce::Graphics& g) const
{
    const auto font = drawing::uiFont (fontSize);
    static const char* captions[] = { "In", "GR", "Out" };
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (role ("--text"));
        drawAlignedText (g, captions[i], 48.0f * (float) i + 29.0f, 22.0f, font, TextAlignment::centre);
        g.setColour (role ("--knob-dark-high"));
        // Two tracks per column, 15 units apart, with columns 48 apart. paintBox computes the same
        // rectangles for its bars and has to match.
        for (int j = 0; j < 2; ++j)
            g.fillRoundedRectangle (48.0f * (float) i + 15.0f + 15.0f * (float) j, 38.0f, 12.0f, 290.0f,
                                    3.0f);
    }
    g.setColour (role ("--text"));
    // Rows 57 units apart, as in levelTop, each 5 below its level: -6 is written at 100 for a bar
    // top of 95.
    static constexpr int labels[] = { 0, -6, -12, -24, -36, -48 };
    for (int k = 0; k < 6; ++k)
        drawAlignedText (g, juce::String (labels[k]), 159.0f, 43.0f + 57.0f * (float) k, font,
                         TextAlignment::left);
}

void LevelsDisplay::paintBox (juce::Graphics& g)
{
    paintCachedBackdrop (g, [this] (juce::Graphics& face) { paintStaticFace (face); });
    const auto& meters = limiter.meters();
    const float reduction = reductionOf (limiter);
    // The reduction is negated for its readout only; its bar uses the positive value.
    const float values[] = { meters.inputDb.load(), -reduction, meters.outputDb.load() };
    const auto gold = role ("--value-arc-gold"), olive = role ("--selected-olive-bg");
    for (int i = 0; i < 3; ++i)
    {
        // Both tracks show the same value, as the processor publishes one figure per meter and not
        // one per channel.
        for (int j = 0; j < 2; ++j)
        {
            const float x = 48.0f * (float) i + 15.0f + 15.0f * (float) j;
            juce::Path track;
            track.addRoundedRectangle (x, 38.0f, 12.0f, 290.0f, 3.0f);
            // Restores the clip at the end of each pass, the early continue included; otherwise
            // the clip regions would intersect and hide the later tracks. The clip rounds the
            // corners of the plain rectangles.
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (track);
            if (i == 1)
            {
                g.setColour (gold);
                // Hangs from the top at 18.1 units per dB: 6 dB fills 108.6 units, and the track
                // is full from about 16 dB, while the text goes on to -48.
                g.fillRect (x, 38.0f, 12.0f, juce::jmin (290.0f, juce::jmax (0.0f, 18.1f * reduction)));
                continue;
            }
            const float y = levelTop (values[i]);
            // At the floor the top equals the track's bottom, 328, and nothing is drawn.
            if (y < 328.0f)
            {
                g.setColour (olive);
                g.fillRect (x, y, 12.0f, 328.0f - y);
                g.setColour (gold);
                // Gold covers the top 27 units of the bar, or all of a shorter one. At -6 dB it
                // runs from 95 to 122, with olive below.
                g.fillRect (x, y, 12.0f, juce::jmin (328.0f - y, 27.0f));
            }
        }
        g.setColour (role ("--text"));
        drawAlignedText (g, meterText (values[i]), 48.0f * (float) i + 29.0f, 351.0f,
                         drawing::uiFont (fontSize), TextAlignment::centre);
    }
}
} // namespace corvane::limiter
