/*
 * Paints a rotary control in layers from the back to the front: ticks, track, value arc, body with
 * its shadow, rim and pointer. The layers share one centre and angles in radians, clockwise from
 * twelve o'clock, and most lengths are fractions of the shorter side with a floor in pixels. The
 * shadows come from the cached painters, while the rest is drawn as paths on each call.
 */
#include "design/app/SoftPainters.h"

#include "design/tokens/Palette.h"

namespace mirelo::soft
{
namespace
{
// The sweep runs from -135 to +135 degrees, so the middle value 0.5 lands on angle 0, twelve
// o'clock.
constexpr float sweepStart = -2.3561945f;
constexpr float sweep = 4.712389f;

struct KnobColours
{
    juce::Colour body, highlight, pointer;
};

KnobColours knobColours (int tone)
{
    if (tone == 2)
        return { juce::Colour (0xff273e4b), juce::Colour (0xff49606b), palette::thumb };
    if (tone == 1)
        return { juce::Colour (0xfff3eee8), juce::Colour (0xfffffdf9), juce::Colour (0xff284650) };
    return { palette::knobBody, palette::knobHighlight, palette::knobPointer };
}

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc,
                  juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawTicks (juce::Graphics& g, juce::Point<float> centre, float size, bool enabled)
{
    // One more tick than count is drawn, since both ends are included. The steps are 15 degrees
    // with 18 and 7.5 with 36, and longEvery keeps the long ticks 45 degrees apart at both sizes.
    const int count = size < 70.0f ? 18 : 36;
    const int longEvery = size < 70.0f ? 3 : 6;
    g.setColour (enabled ? palette::faint.withAlpha (0.8f) : palette::faintAlt.withAlpha (0.24f));
    for (int i = 0; i <= count; ++i)
    {
        const bool isLong = i % longEvery == 0;
        const auto angle = (float) i * sweep / (float) count + sweepStart;
        const auto inner = (isLong ? 0.473f : 0.482f) * size;
        // Below a size of about 122 both kinds sit on the 0.55 floor, and only their length tells
        // them apart.
        const auto thickness = juce::jmax ((isLong ? 0.0045f : 0.003f) * size, 0.55f);
        g.drawLine ({ onCircle (centre, inner, angle), onCircle (centre, 0.496f * size, angle) }, thickness);
    }
}
} // namespace

void drawSoftKnob (juce::Graphics& g, juce::Rectangle<float> area, float value, bool pressed, bool enabled,
                   bool bipolar, juce::Colour arcColour, int tone)
{
    const auto size = juce::jmin (area.getWidth(), area.getHeight());
    if (size <= 6.0f)
        return;

    const auto centre = area.getCentre();
    const auto colours = knobColours (tone);
    const auto angle = juce::jlimit (0.0f, 1.0f, value) * sweep + sweepStart;

    drawTicks (g, centre, size, enabled);

    const auto arcWidth = juce::jmax (0.038f * size, 1.5f);
    const auto arcRadius = 0.445f * size;
    g.setColour (palette::black.withAlpha (0.3f));
    strokeArc (g, centre, arcRadius, sweepStart, -sweepStart, arcWidth);

    const auto arcStart = bipolar ? 0.0f : sweepStart;
    // Round caps would leave a dot at the start for an arc of no length, so value 0, or 0.5 when
    // bipolar, draws none.
    if (std::abs (angle - arcStart) > 0.01f)
    {
        g.setColour (enabled ? arcColour : palette::faint);
        // The ends are put in ascending order because a bipolar value below 0.5 lies before the
        // start: 0.25 gives an arc from about -1.18 to 0.
        strokeArc (g, centre, arcRadius, juce::jmin (arcStart, angle), juce::jmax (arcStart, angle),
                   arcWidth);
    }

    auto diameter = 0.8f * size;
    if (pressed)
    {
        diameter *= 0.97f;
        const auto body = juce::Rectangle<float> (diameter, diameter).withCentre (centre);
        drawSoftCircle (g, body, { 3.0f, 2.0f }, colours.body, false);
    }
    else
    {
        const auto body = juce::Rectangle<float> (diameter, diameter).withCentre (centre);
        drawSoftRectOffset (g, body, diameter / 2.0f,
                            { juce::jmax (0.045f * size, 3.0f), juce::jmax (0.032f * size, 1.5f) });
        g.setGradientFill (diagonalGradient (body, colours.highlight, colours.body.darker (0.08f)));
        g.fillEllipse (body);
    }

    const auto rimRadius = diameter / 2.0f - juce::jmax (0.018f * size, 0.7f);
    g.setColour (colours.highlight.withAlpha (0.72f));
    strokeArc (g, centre, rimRadius, -1.6f, 0.65f, juce::jmax (0.009f * size, 0.65f));

    const auto pointerWidth = juce::jmax (0.018f * size, 0.9f);
    // Measured from the unpressed radius, 0.4 of the size, so the pointer stays put while the body
    // shrinks under a press. At size 100 it reaches from 35.2 down to 23.6 pixels from the centre.
    const auto outer = 0.88f * 0.4f * size;
    juce::Path pointer;
    pointer.addRoundedRectangle (centre.x - pointerWidth / 2.0f, centre.y - outer, pointerWidth,
                                 0.29f * 0.4f * size, pointerWidth / 2.0f);
    g.setColour (enabled ? colours.pointer : palette::faint);
    // The pointer is built upright, at angle 0, and turned about the centre.
    g.fillPath (pointer, juce::AffineTransform::rotation (angle, centre.x, centre.y));
}
} // namespace mirelo::soft
