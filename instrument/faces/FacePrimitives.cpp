#include "instrument/faces/FacePrimitives.h"

#include "design/tokens/Tokens.h"

#include <algorithm>

namespace corvane::perk
{
juce::Colour activeWellColour()
{
    switch (tokens::currentTheme())
    {
        case 0:
            return juce::Colour (0xFF3D472Fu);
        case 2:
            return juce::Colour (0xFF303D2Bu);
        default:
            return juce::Colour (0xFF29392Au);
    }
}

void drawPowerGlyph (juce::Graphics& g, juce::Rectangle<float> area, juce::uint32 argb, float thickness)
{
    const auto centre = area.getCentre();
    const auto r = 0.34f * std::min (area.getWidth(), area.getHeight());
    // The gap of 0.62 rad either side of twelve o'clock leaves room for the stem.
    constexpr float gap = 0.62f;
    juce::Path glyph;
    glyph.addCentredArc (centre.x, centre.y + 0.12f * r, r, r, 0.0f, gap,
                         juce::MathConstants<float>::twoPi - gap, true);
    glyph.startNewSubPath (centre.x, centre.y - 1.25f * r);
    glyph.lineTo (centre.x, centre.y + 0.15f * r);
    g.setColour (juce::Colour (argb));
    g.strokePath (
        glyph, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintControl (juce::Graphics& g, juce::Rectangle<float> area, bool active)
{
    const auto radius = faceMetric ("--r-sm") * designScale;
    g.setColour (active ? activeWellColour() : faceColour ("--surface"));
    g.fillRoundedRectangle (area, radius);
    g.setColour (faceColour ("--edge-control"));
    g.drawRoundedRectangle ({ area.getX() + 0.5f, area.getY() + 0.5f, std::max (0.0f, area.getWidth() - 1.0f),
                              std::max (0.0f, area.getHeight() - 1.0f) },
                            radius, 1.0f);
}
} // namespace corvane::perk
