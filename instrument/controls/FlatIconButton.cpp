/*
 * Builds the icon outlines and the button that draws them. The name is checked while the base
 * class is being initialised, so a button without one is never constructed. On a paint, the
 * look-and-feel draws the background, the toggle and enabled states pick the colour, and the icon
 * is scaled into a centred square. Path units are therefore free: only an icon's proportions
 * matter.
 */
#include "instrument/controls/FlatIconButton.h"

#include "design/tokens/Palette.h"

#include <cmath>
#include <stdexcept>

namespace corvane::shell
{
juce::Path makeIconPath (int kind)
{
    juce::Path path;
    switch (kind)
    {
        case 0:
            path.addRoundedRectangle (0.0f, 0.0f, 18.0f, 18.0f, 1.0f);
            path.addRectangle (4.0f, 0.0f, 9.0f, 6.0f);
            path.addRectangle (4.0f, 10.0f, 10.0f, 8.0f);
            break;
        case 1:
            // Points lie 11.25 degrees apart. Neighbours such as 3 and 4, or 31 and 0, take the
            // outer radius and the two between them the inner one, which makes eight teeth.
            for (int i = 0; i < 32; ++i)
            {
                const auto angle = (float) i * juce::MathConstants<float>::twoPi / 32.0f;
                const auto radius = (i % 4 == 0 || i % 4 == 3) ? 11.0f : 8.5f;
                const juce::Point<float> point (radius * std::sin (angle), radius * std::cos (angle));
                if (i == 0)
                    path.startNewSubPath (point);
                else
                    path.lineTo (point);
            }
            path.closeSubPath();
            path.addEllipse (-3.3f, -3.3f, 6.6f, 6.6f);
            break;
        // The chevrons are left open, with no closing line, so they are shapes for stroking rather
        // than filling.
        case 2:
            path.startNewSubPath (3.0f, -6.0f);
            path.lineTo (-3.0f, 0.0f);
            path.lineTo (3.0f, 6.0f);
            break;
        default:
            path.startNewSubPath (-3.0f, -6.0f);
            path.lineTo (3.0f, 0.0f);
            path.lineTo (-3.0f, 6.0f);
            break;
    }
    return path;
}

juce::Path moreIconPath()
{
    juce::Path path;
    for (const float x : { 0.0f, 6.0f, 12.0f })
        path.addEllipse (x, 0.0f, 2.0f, 2.0f);
    return path;
}
} // namespace corvane::shell

namespace mirelo
{
namespace
{
// Returns the name as given, so surrounding spaces are kept; trimming serves only the test.
const juce::String& checkedName (const juce::String& name)
{
    if (name.trim().isEmpty())
        throw std::invalid_argument ("Icon button requires an accessible name");
    return name;
}
} // namespace

FlatIconButton::FlatIconButton (const juce::String& accessibleName, juce::Path iconPath, float stroke)
    : juce::Button (checkedName (accessibleName))
    , icon (std::move (iconPath))
    , strokeWidth (stroke)
{
    setTitle (accessibleName);
    setTooltip (accessibleName);
}

FlatIconButton::FlatIconButton (const juce::String& accessibleName, int iconKind)
    : FlatIconButton (accessibleName, corvane::shell::makeIconPath (iconKind), 1.6f)
{
}

juce::Rectangle<float> FlatIconButton::iconArea (juce::Rectangle<int> bounds)
{
    // The 18 leaves a margin of 9 on each side. A 40 × 30 button gets a side of 12, a 60 × 60 one
    // is capped at 20, and at 18 or less the side is 0 and no icon is drawn.
    const int side = juce::jlimit (0, 20, juce::jmin (bounds.getWidth(), bounds.getHeight()) - 18);
    return juce::Rectangle<int> (side, side).withCentre (bounds.getCentre()).toFloat();
}

void FlatIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawButtonBackground (g, *this, palette::raised, highlighted, down);
    // Hover and press reach only the background; the icon's colour depends on the toggle state,
    // and disabling fades whichever colour was chosen.
    auto colour = getToggleState() ? palette::valueText : palette::text;
    if (!isEnabled())
        colour = colour.withMultipliedAlpha (0.45f);
    paintIcon (g, iconArea (getLocalBounds()), colour);
}

void FlatIconButton::paintIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    if (area.isEmpty() || icon.isEmpty())
        return;
    g.setColour (colour);
    const auto placed = icon.getTransformToScaleToFit (area, true);
    if (strokeWidth <= 0.0f)
    {
        g.fillPath (icon, placed);
        return;
    }
    // The transform is applied to the path before it is stroked, so the line width is not scaled
    // with the icon: a small chevron and a large gear get the same weight. The stroke reaches half
    // its width beyond the area.
    g.strokePath (
        icon, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
        placed);
}
} // namespace mirelo
