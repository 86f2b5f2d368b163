#include "instrument/faces/FacePrimitives.h"

#include "design/tokens/Tokens.h"
#include "instrument/faces/PictureCache.h"

#include <algorithm>
#include <cmath>
#include <tuple>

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
    // Faces hold dozens of wells of a few sizes; each is painted once per theme and copied.
    using WellKey = std::tuple<float, float, float, float, int, bool>;
    static PictureCache<WellKey> wells (256);
    const auto w = area.getWidth(), h = area.getHeight();
    // The fractional offset is part of the picture so the well's edges land where they would.
    const auto ox = area.getX() - std::floor (area.getX()), oy = area.getY() - std::floor (area.getY());
    const WellKey key { w, h, ox, oy, (int) tokens::currentTheme(), active };
    wells.draw (
        g, key,
        { std::floor (area.getX()), std::floor (area.getY()), std::ceil (ox + w), std::ceil (oy + h) },
        [&] (juce::Graphics& picture)
        {
            const auto radius = faceMetric ("--r-sm") * designScale;
            picture.setColour (active ? activeWellColour() : faceColour ("--surface"));
            picture.fillRoundedRectangle ({ ox, oy, w, h }, radius);
            picture.setColour (faceColour ("--edge-control"));
            picture.drawRoundedRectangle (
                { ox + 0.5f, oy + 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f) }, radius, 1.0f);
        });
}
} // namespace corvane::perk
