/*
 * Shared painting steps for drawn faces, from text and chevrons to panels, focus outlines and
 * arcs. Colours and lengths named by a token go through faceColour and faceMetric, which add the
 * current theme's layer, so callers need not know the theme. The functions that draw leave their
 * last colour, gradient or font set on g, so a caller must set its own before it paints on.
 * paintPanel does the most work: it resolves the fill first, as that decides how much of the
 * shadows has to be drawn.
 */
#include "plugin/drawing/FacePainters.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/Tokens.h"
#include "plugin/drawing/ShadowCache.h"

#include <algorithm>
#include <cmath>

namespace corvane::perk
{
namespace
{
// Shadow blur radii are designed at half the face's length scale.
constexpr float blurScale = 0.34f;

juce::Colour argbOrText (juce::uint32 argb)
{
    // 0 stands for the default, so a caller cannot ask for transparent black this way. Another
    // colour with zero alpha is used as it is.
    return argb == 0 ? faceColour ("--text") : juce::Colour (argb);
}

float radiusOrToken (float radius)
{
    // Only the token radius is scaled; a radius passed in counts as already scaled. 0 is a real
    // radius and gives square corners.
    return radius < 0.0f ? faceMetric ("--r-sm") * designScale : radius;
}

juce::Rectangle<float> insetByHalf (juce::Rectangle<float> area)
{
    return { area.getX() + 0.5f, area.getY() + 0.5f, std::max (0.0f, area.getWidth() - 1.0f),
             std::max (0.0f, area.getHeight() - 1.0f) };
}

juce::Path roundedPath (juce::Rectangle<float> area, float radius)
{
    juce::Path path;
    path.addRoundedRectangle (area, radius);
    return path;
}

// A CSS linear gradient laid over area: angle 0 points up, clockwise.
juce::ColourGradient cssLinear (const tokens::GradientRecipe& recipe, juce::Rectangle<float> area)
{
    const auto theta = juce::degreesToRadians (recipe.angle);
    const juce::Point<float> direction (std::sin (theta), -std::cos (theta));
    // Half the gradient line's length, chosen so that its ends are level with the area's corners.
    // For an area of 100 by 40 it is 50 at 90 degrees and 20 at 180.
    const auto half =
        (std::abs (std::cos (theta)) * area.getHeight() + std::abs (std::sin (theta)) * area.getWidth()) /
        2.0f;
    const auto centre = area.getCentre();
    const auto first = recipe.stops.empty() ? juce::Colour() : recipe.stops.front().colour;
    const auto last = recipe.stops.empty() ? juce::Colour() : recipe.stops.back().colour;
    // The outer stops' colours pin both ends of the line, so a first stop at 0.2 leaves the part
    // before it in one flat colour. A recipe without stops gives a transparent gradient.
    juce::ColourGradient colours (first, centre - direction * half, last, centre + direction * half, false);
    for (const auto& stop : recipe.stops)
        colours.addColour (juce::jlimit (0.0, 1.0, (double) stop.position), stop.colour);
    return colours;
}
} // namespace

juce::Colour faceColour (std::string_view name)
{
    return tokens::colour (name, kit::themeIsDorvik());
}

float faceMetric (std::string_view name)
{
    return tokens::metric (name, {}, kit::themeIsDorvik());
}

juce::Font faceFont (float height, bool medium)
{
    auto font = kit::pluginUiFont (height, medium).getFont();
    font.setUnderline (false);
    return font;
}

void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float fontHeight,
                juce::Justification justification, bool medium, juce::uint32 argb, float kerning)
{
    g.setColour (argbOrText (argb));
    auto font = faceFont (fontHeight, medium);
    // The factor is a share of the font height, so 0.05 at height 20 adds 1 unit between letters.
    if (kerning > 0.0f)
        font.setExtraKerningFactor (kerning);
    g.setFont (font);
    g.drawText (text, area, justification, false);
}

void drawChevron (juce::Graphics& g, juce::Point<float> centre, float size, int direction, juce::uint32 argb,
                  float thickness)
{
    // The opening is size wide and half as deep: size 8 gives a down chevron 8 wide and 4 high
    // about centre. Here argb 0 is taken literally and draws nothing, unlike in drawLabel.
    const auto h = size / 2.0f, q = size / 4.0f, cx = centre.x, cy = centre.y;
    juce::Path path;
    if (direction == 0)
    {
        path.startNewSubPath (cx - h, cy - q);
        path.lineTo (cx, cy + q);
        path.lineTo (cx + h, cy - q);
    }
    else if (direction == 1)
    {
        path.startNewSubPath (cx + q, cy - h);
        path.lineTo (cx - q, cy);
        path.lineTo (cx + q, cy + h);
    }
    else
    {
        path.startNewSubPath (cx - q, cy - h);
        path.lineTo (cx + q, cy);
        path.lineTo (cx - q, cy + h);
    }
    g.setColour (juce::Colour (argb));
    g.strokePath (
        path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintPanel (juce::Graphics& g, juce::Rectangle<float> area, bool withEdge, float radius)
{
    radius = radiusOrToken (radius);
    const auto layer = kit::themeIsDorvik();
    const auto shape = roundedPath (area, radius);
    const bool flat = tokens::currentTheme() == 1;
    const auto panelColour = flat ? faceColour ("--panel") : juce::Colour();
    const auto recipe =
        flat ? tokens::GradientRecipe {} : tokens::gradient ("--dorvik-soft-surface", {}, layer);

    // An opaque fill hides the shadow beneath its inner part, so that part is not blitted.
    const bool opaqueFill = flat ? panelColour.isOpaque()
                                 : std::all_of (recipe.stops.begin(), recipe.stops.end(),
                                                [] (const auto& stop) { return stop.colour.isOpaque(); });
    // Cutting radius + 1 from each side keeps the rectangle clear of the rounded corners and the
    // antialiased rim, where the shadow still shows through.
    const auto hidden = area.reduced (radius + 1.0f);
    // Rounded inwards to whole pixels, so no partly covered pixel loses its shadow. An area from x
    // = 10 to 110 with radius 6.4 leaves 17.4 to 102.6, which becomes 18 to 102. Small panels end
    // up with an empty rectangle and no exclusion.
    const juce::Rectangle<int> covered (
        juce::roundToInt (std::ceil (hidden.getX())), juce::roundToInt (std::ceil (hidden.getY())),
        std::max (0, (int) std::floor (hidden.getRight()) - (int) std::ceil (hidden.getX())),
        std::max (0, (int) std::floor (hidden.getBottom()) - (int) std::ceil (hidden.getY())));
    for (const auto& shadow : tokens::shadows ("--shadow-soft", {}, layer))
    {
        if (shadow.inset || shadow.colour.getAlpha() == 0)
            continue;
        const juce::Point<int> offset (juce::roundToInt (shadow.x * designScale),
                                       juce::roundToInt (shadow.y * designScale));
        // The blur has its own scale, half that of the offset: a blur of 20 becomes 7, while an
        // offset of 4 becomes 3. At least 1 remains after rounding.
        const auto blur = std::max (1, juce::roundToInt (shadow.blur * blurScale));
        // Restores the clip after each shadow. Without it the exclusion would last into the fill
        // below and leave a hole in the panel.
        juce::Graphics::ScopedSaveState saved (g);
        if (opaqueFill && !covered.isEmpty())
            g.excludeClipRegion (covered);
        drawing::drawShadowCached (g, shape, shadow.colour, blur, offset);
    }

    if (flat)
        g.setColour (panelColour);
    else
        g.setGradientFill (cssLinear (recipe, area));
    g.fillPath (shape);

    if (withEdge)
    {
        g.setColour (faceColour ("--edge-panel"));
        g.drawRoundedRectangle (insetByHalf (area), radius, 1.0f);
    }
}

void drawFocusOutline (juce::Graphics& g, const juce::Component& control, float radius)
{
    if (!control.hasKeyboardFocus (true))
        return;
    const auto bounds = control.getLocalBounds().toFloat();
    // With the 1.5 wide line centred on it, the ring covers 0.25 to 1.75 units inside the control,
    // so the control's own bounds do not clip it.
    const juce::Rectangle<float> ring (bounds.getX() + 1.0f, bounds.getY() + 1.0f,
                                       std::max (0.0f, bounds.getWidth() - 2.0f),
                                       std::max (0.0f, bounds.getHeight() - 2.0f));
    g.setColour (faceColour ("--value-arc"));
    g.drawRoundedRectangle (ring, radiusOrToken (radius), 1.5f);
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                float thickness, juce::Colour colour)
{
    juce::Path arc;
    // radius is that of the stroke's centre line, so the ink reaches half of thickness further
    // out. The rounded ends also run past from and to by that much, which is why an almost empty
    // arc still shows as a dot.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.setColour (colour);
    g.strokePath (
        arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace corvane::perk
