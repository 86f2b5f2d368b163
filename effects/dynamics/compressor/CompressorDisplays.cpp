/*
 * Paints the Compressor's transfer curve, gain-change dial and level meters. Each display draws in
 * fixed box coordinates whose size its constructor hands to the fitted base class, so the literal
 * positions in a paintBox belong to that size. The curve is computed from the parameters on each
 * paint; the dial and meters load atomics from the processor and turn decibels into an angle or a
 * height through small tables. Those two put their fixed artwork into a cached backdrop and draw
 * the moving parts over it. The meters also carry a held peak from one paint to the next.
 */
#include "effects/dynamics/compressor/CompressorDisplays.h"
#include "dsp/dynamics/DynamicsMath.h"

#include "design/tokens/Theme.h"
#include "effects/dynamics/compressor/CompressorFace.h"
#include "effects/dynamics/compressor/CompressorProcessor.h"
#include "effects/face/FaceTextHelpers.h"

#include <cmath>

namespace corvane::compressor
{
namespace
{
using drawing::formatNumber;
using drawing::TextAlignment;

/** Linear interpolation in a table of (x, y) rising in x, held at its ends. */
template <size_t n>
float interpolate (const std::pair<float, float> (&table)[n], float x)
{
    if (x <= table[0].first)
        return table[0].second;
    // Finds the first entry at or above x, so the one before is below it and, with the table
    // rising strictly, the divisor is positive. On the dial -7.5 lies halfway between -10 and -5
    // and gives -50 + 30 * 0.5 = -35 degrees.
    for (size_t i = 1; i < n; ++i)
        if (x <= table[i].first)
        {
            const auto [x0, y0] = table[i - 1];
            const auto [x1, y1] = table[i];
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        }
    return table[n - 1].second;
}

/** Displays are made only by the Compressor's editor, for its processor. */
Processor& compressorOf (juce::AudioProcessor& processor)
{
    // Unchecked cast: passing a processor of another type is undefined behaviour.
    return static_cast<Processor&> (processor);
}

float decibels (float linear)
{
    // Zero has no logarithm, so it reads as -120. Tiny positive values can come out lower still,
    // and meterTop clamps them.
    return linear > 0.0f ? 20.0f * std::log10 (linear) : -120.0f;
}

/** A point on an arc around centre at an angle in degrees, 0 up, clockwise. */
juce::Point<float> onArc (juce::Point<float> centre, float radius, float degrees)
{
    const float a = juce::degreesToRadians (degrees);
    // Screen y grows downward, hence the minus on the cosine: 90 degrees lands directly right of
    // centre. The angles agree with those addCentredArc takes, so arcs and needle share one scale.
    return { centre.x + radius * std::sin (a), centre.y - radius * std::cos (a) };
}

juce::Path arc (juce::Point<float> centre, float radius, float fromDegrees, float toDegrees)
{
    juce::Path path;
    path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::degreesToRadians (fromDegrees),
                        juce::degreesToRadians (toDegrees), true);
    return path;
}
} // namespace

juce::String readoutText (const juce::String& parameterId, float value)
{
    if (parameterId == "ratio")
        return formatNumber (value, 2) + ":1";
    if (parameterId == "attack" || parameterId == "release" || parameterId == "lookahead")
        return formatNumber (value, 2) + " ms";
    if (parameterId == "sidechainHP" || parameterId == "sidechainLP" || parameterId == "bandFrequency")
        return formatNumber (value, 1) + " Hz";
    if (parameterId == "mix" || parameterId == "stereoLink")
        return juce::String (juce::roundToInt (value)) + " %";
    if (parameterId == "slope")
        return juce::String (juce::roundToInt (value)) + " dB/oct";
    return formatNumber (value, 1) + " dB";
}

// Works in decibels except for ratio and for mix, a fraction from 0 to 1. At x = 0 with threshold
// -20, ratio 4, no knee and no makeup the reduction is 0.75 * 20 = 15, so fully wet gives -15 plus
// output.
double curveOutputDb (double x, double threshold, double ratio, double knee, double makeup, double mix,
                      double output, bool bypassed)
{
    if (bypassed)
        return x;
    const double over = x - threshold;
    const double slope = 1.0 - 1.0 / juce::jmax (1.0, ratio);
    double reduction = over > 0.0 ? slope * over : 0.0;
    // The quadratic meets the straight lines at both knee edges. At the threshold it gives slope *
    // knee / 8: 0.5625 dB for knee 6 and ratio 4. Testing knee > 0 first keeps the divisor from
    // being zero.
    if (knee > 0.0 && std::abs (over) < knee / 2.0)
        reduction = slope * (over + knee / 2.0) * (over + knee / 2.0) / (2.0 * knee);
    double y = x - reduction + makeup;
    // Dry and wet add as gains, not as decibels. With x at 0 and y at -15, half mix gives 0.5 * 1
    // + 0.5 * 0.178 = 0.589, or -4.6 dB. Makeup lifts the wet path alone, while output is added
    // after the blend.
    if (mix < 0.999)
        y = 20.0 * std::log10 ((1.0 - mix) * dsp::dynamics::dbToGain (x, dsp::dynamics::DbForm::pow) +
                               mix * dsp::dynamics::dbToGain (y, dsp::dynamics::DbForm::pow));
    return y + output;
}

float thresholdLabelX (float lineX)
{
    // The box is 430 wide, so a label to the right of a line near 400 would run out of room; past
    // 290 it moves to the left. 280 gives 288, 300 gives 175.
    return lineX > 290.0f ? lineX - 125.0f : lineX + 8.0f;
}

float dialAngle (float gainChangeDb)
{
    // paintDialFace prints its numbers at these same angles, so an entry changed here has to
    // change there too. The spacing is uneven, giving small reductions more of the dial.
    static const std::pair<float, float> table[] = { { -30.0f, -135.0f }, { -20.0f, -110.0f },
                                                     { -10.0f, -50.0f },  { -5.0f, -20.0f },
                                                     { -3.0f, 30.0f },    { -1.0f, 72.0f },
                                                     { 0.0f, 115.0f } };
    const float reduction = gainChangeDb < 0.0f ? juce::jlimit (-30.0f, 0.0f, gainChangeDb) : 0.0f;
    return interpolate (table, reduction);
}

float meterTop (float levelDb)
{
    // From 6 down to -60 dB neighbouring entries lie 40 apart, matching the 40-unit steps of the
    // scale labels in MeterDisplay; -18 dB falls midway at 148. The floor of 262 means an empty
    // bar.
    static const std::pair<float, float> table[] = { { -120.0f, 262.0f }, { -60.0f, 248.0f },
                                                     { -36.0f, 208.0f },  { -24.0f, 168.0f },
                                                     { -12.0f, 128.0f },  { -6.0f, 88.0f },
                                                     { 0.0f, 48.0f },     { 6.0f, 8.0f } };
    return juce::jlimit (5.0f, 262.0f, interpolate (table, juce::jlimit (-120.0f, 6.0f, levelDb)));
}

FittedDisplay::FittedDisplay (juce::AudioProcessor& processorToShow, const juce::var& displayNode,
                              juce::Point<float> boxSize)
    : drawing::FittedDisplay (processorToShow, compressorOf (processorToShow).parameterState(),
                              &compressorScene, displayNode, boxSize)
{
}

CurveDisplay::CurveDisplay (juce::AudioProcessor& processorToShow, const juce::var& displayNode)
    : FittedDisplay (processorToShow, displayNode, { 430.0f, 340.0f })
{
}

void CurveDisplay::paintBox (juce::Graphics& g)
{
    // The plot covers -48 to 12 dB on both axes: x runs from 58 to 400 and y from 278 up to 40. 0
    // dB sits at 331.6 across and 87.6 down. The axis and grid literals below repeat these edges.
    const auto X = [] (double db) { return (float) ((db + 48.0) / 60.0 * 342.0 + 58.0); };
    const auto Y = [] (double db) { return (float) (278.0 - (db + 48.0) / 60.0 * 238.0); };
    const auto well = role ("--plugin-display-well"), ink = role ("--plugin-display-ink"),
               gold = role ("--value-arc-gold");
    const auto font = drawing::uiFont (fontSize > 0.0f ? fontSize * 0.62f : 13.0f);
    g.setColour (well);
    g.fillRoundedRectangle (0.0f, 0.0f, 430.0f, 340.0f, 8.0f);

    g.setFont (font);
    for (const int db : { -48, -36, -24, -12, 0, 12 })
    {
        g.setColour (role ("--plugin-display-grid").withMultipliedAlpha (0.35f));
        g.drawLine (58.0f, Y (db), 400.0f, Y (db), 1.0f);
        g.drawLine (X (db), 40.0f, X (db), 278.0f, 1.0f);
        g.setColour (ink);
        drawing::drawAlignedText (g, juce::String (db), 49.0f, Y (db) + 5.0f, font, TextAlignment::right);
        drawing::drawAlignedText (g, juce::String (db), X (db), 300.0f, font, TextAlignment::centre);
    }
    g.setColour (ink);
    g.drawLine (58.0f, 278.0f, 400.0f, 278.0f, 1.0f);
    g.drawLine (58.0f, 40.0f, 58.0f, 278.0f, 1.0f);
    drawing::drawAlignedText (g, "Input (dB)", 228.0f, 322.0f, font, TextAlignment::centre);
    {
        juce::Graphics::ScopedSaveState turned (g);
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 18.0f, 155.0f));
        drawing::drawAlignedText (g, "Output (dB)", 18.0f, 155.0f, font, TextAlignment::centre);
    }

    // Read once, so the curve, its end dot and the threshold marker agree even when a parameter
    // moves during the paint. mix is stored as a percentage and becomes the fraction curveOutputDb
    // expects.
    const double threshold = value (ids::threshold), ratio = value (ids::ratio), knee = value (ids::knee),
                 makeup = value (ids::makeup), mix = value (ids::mix) / 100.0, output = value (ids::output);
    const bool bypassed = value (ids::bypass) > 0.5f;
    const auto curveAt = [&] (double x)
    { return curveOutputDb (x, threshold, ratio, knee, makeup, mix, output, bypassed); };
    juce::Path curve;
    for (int i = 0; i <= 120; ++i)
    {
        const double x = -48.0 + 0.5 * i;
        const juce::Point<float> p (X (x), juce::jlimit (0.0f, 340.0f, Y (curveAt (x))));
        i == 0 ? curve.startNewSubPath (p) : curve.lineTo (p);
    }
    auto area = curve;
    area.lineTo (400.0f, 278.0f);
    area.lineTo (58.0f, 278.0f);
    area.closeSubPath();
    g.setColour (gold.withMultipliedAlpha (0.12f));
    g.fillPath (area);

    const float line = juce::jlimit (58.0f, 400.0f, X (threshold));
    const float dashes[] = { 6.0f, 4.0f };
    // Wide in the well colour first, then narrow in gold, which leaves a rim of (4.5 - 1.5) / 2 =
    // 1.5 on either side and sets the line apart from the grid.
    for (const auto& [width, colour] : { std::pair { 4.5f, well }, std::pair { 1.5f, gold } })
    {
        juce::Path straight, dashed;
        straight.startNewSubPath (line, 12.0f);
        straight.lineTo (line, 282.0f);
        juce::PathStrokeType (width).createDashedStroke (dashed, straight, dashes, 2);
        g.setColour (colour);
        g.fillPath (dashed);
    }
    for (const auto& [width, colour] : { std::pair { 8.0f, well }, std::pair { 2.5f, gold } })
    {
        g.setColour (colour);
        g.strokePath (
            curve, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    const float endY = juce::jlimit (0.0f, 340.0f, Y (curveAt (12.0)));
    g.setColour (well);
    g.fillEllipse (392.5f, endY - 7.5f, 15.0f, 15.0f);
    g.setColour (gold);
    g.fillEllipse (394.5f, endY - 5.5f, 11.0f, 11.0f);
    const juce::Point<float> marker (line, juce::jlimit (0.0f, 340.0f, Y (curveAt (threshold))));
    g.setColour (ink);
    g.fillEllipse (juce::Rectangle<float> (13.0f, 13.0f).withCentre (marker));
    g.setColour (well);
    g.drawEllipse (juce::Rectangle<float> (13.0f, 13.0f).withCentre (marker), 3.0f);

    g.setColour (ink);
    const float labelX = thresholdLabelX (line);
    drawing::drawAlignedText (g, "Threshold", labelX, 22.0f, font, TextAlignment::left);
    drawing::drawAlignedText (g, formatNumber (threshold, 1) + " dB", labelX, 44.0f, font,
                              TextAlignment::left);
    drawing::drawAlignedText (g, "Ratio", 350.0f, 110.0f, font, TextAlignment::left);
    drawing::drawAlignedText (g, formatNumber (ratio, 2) + ":1", 350.0f, 132.0f, font, TextAlignment::left);
}

void DialDisplay::paintDialFace (juce::Graphics& g, juce::Point<float> centre, juce::Colour olive) const
{
    g.setColour (role ("--knob-dark-mid"));
    // This circle's centre is 33 + 147 = 180 and 27 + 147 = 174, the point paintBox passes as
    // centre; moving one without the other would put needle and face out of line.
    g.fillEllipse (33.0f, 27.0f, 294.0f, 294.0f);
    g.setColour (role ("--edge-control"));
    g.drawEllipse (33.0f, 27.0f, 294.0f, 294.0f, 2.0f);
    g.setColour (role ("--knob-dark-track"));
    g.strokePath (arc (centre, 153.0f, -135.0f, 135.0f), juce::PathStrokeType (22.0f));
    g.setColour (role ("--knob-dark-pointer"));
    for (int k = 0; k <= 40; ++k)
    {
        const float angle = -135.0f + 6.75f * (float) k;
        const bool major = k % 5 == 0;
        g.drawLine (
            juce::Line<float> (onArc (centre, 135.0f, angle), onArc (centre, major ? 121.0f : 128.0f, angle)),
            major ? 2.0f : 1.0f);
    }
    const auto labelFont = drawing::uiFont (fontSize > 0.0f ? fontSize : 17.0f);
    g.setColour (olive);
    for (const auto& [db, angle] : { std::pair { -20, -110.0f },
                                     { -10, -50.0f },
                                     { -5, -20.0f },
                                     { -3, 30.0f },
                                     { -1, 72.0f },
                                     { 0, 115.0f } })
    {
        const auto p = onArc ({ 180.0f, 179.0f }, 105.0f, angle);
        drawing::drawAlignedText (g, juce::String (db), p.x, p.y + 6.0f, labelFont, TextAlignment::centre);
    }
}

DialDisplay::DialDisplay (juce::AudioProcessor& processorToShow, const juce::var& displayNode)
    : FittedDisplay (processorToShow, displayNode, { 360.0f, 350.0f })
{
}

juce::String DialDisplay::text (float gainChangeDb)
{
    return gainChangeDb < 0.0f ? formatNumber (gainChangeDb, 1) + " dB" : juce::String ("0 dB");
}

void DialDisplay::paintBox (juce::Graphics& g)
{
    const juce::Point<float> centre (180.0f, 174.0f);
    const auto olive = role ("--selected-olive-ink");
    // Only what is independent of the meter belongs in here; the arc, needle and readout change
    // with it and are drawn afterwards.
    paintCachedBackdrop (g, [this, centre, olive] (juce::Graphics& b) { paintDialFace (b, centre, olive); });

    const float change = compressorOf (processor).meters().gainChangeDb.load (std::memory_order_relaxed);
    const float angle = dialAngle (change);
    const auto gold = role ("--value-arc-gold");
    g.setColour (gold);
    g.strokePath (arc (centre, 153.0f, -135.0f, juce::jmin (angle + 19.0f, 135.0f)),
                  juce::PathStrokeType (16.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    g.drawLine (juce::Line<float> (centre, onArc (centre, 121.0f, angle)), 4.0f);
    g.setColour (olive);
    drawing::drawAlignedText (g, text (change), 180.0f, 279.0f, drawing::uiFont (28.0f),
                              TextAlignment::centre);
}

MeterDisplay::MeterDisplay (juce::AudioProcessor& processorToShow, const juce::var& displayNode, bool input)
    : FittedDisplay (processorToShow, displayNode, { 100.0f, 290.0f })
    , isInput (input)
{
}

void MeterDisplay::paintBox (juce::Graphics& g)
{
    const auto& meters = compressorOf (processor).meters();
    const auto& leftPeak = isInput ? meters.inputPeakLeft : meters.outputPeakLeft;
    const auto& rightPeak = isInput ? meters.inputPeakRight : meters.outputPeakRight;
    const float left = decibels (leftPeak.load (std::memory_order_relaxed));
    const float right = decibels (rightPeak.load (std::memory_order_relaxed));
    // Jumps to a louder level at once and otherwise drops 0.6 dB per paint, so the speed of the
    // fall depends on the repaint rate: held at -6 over quieter bars, it goes to -6.6. Silence
    // stops it at -120.
    held = juce::jmax (held - 0.6f, left, right);

    const float xs[] = { 32.0f, 52.0f, 72.0f };
    const auto casingOf = [&xs] (int bar)
    {
        juce::Path casing;
        casing.addRoundedRectangle (xs[bar], 5.0f, 13.0f, 257.0f, 4.0f);
        return casing;
    };
    paintCachedBackdrop (g,
                         [this, &casingOf] (juce::Graphics& b)
                         {
                             const auto font = drawing::uiFont (fontSize > 0.0f ? fontSize * 0.7f : 12.0f);
                             b.setColour (role ("--text"));
                             int i = 0;
                             for (const int db : { 6, 0, -6, -12, -24, -36, -60 })
                                 drawing::drawAlignedText (b, juce::String (db), 2.0f,
                                                           12.0f + 40.0f * (float) i++, font,
                                                           TextAlignment::left);
                             b.setColour (role ("--knob-dark-high"));
                             for (int bar = 0; bar < 3; ++bar)
                                 b.fillPath (casingOf (bar));
                         });
    const float levels[] = { left, right, held };
    for (int bar = 0; bar < 3; ++bar)
    {
        const auto casing = casingOf (bar);
        const float top = meterTop (levels[bar]);
        if (top >= 262.0f)
            continue;
        // Restored after each bar. Otherwise the clip regions would intersect, and since the
        // casings do not overlap, the second and third bars would vanish.
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (casing);
        g.setColour (role ("--selected-olive-bg"));
        g.fillRect (xs[bar], top, 13.0f, 262.0f - top);
        g.setColour (role ("--value-arc-gold"));
        // The top 32 units turn gold; a bar shorter than that, such as 14 units at -60 dB, is gold
        // throughout.
        g.fillRect (xs[bar], top, 13.0f, juce::jmin (262.0f - top, 32.0f));
    }
}
} // namespace corvane::compressor
