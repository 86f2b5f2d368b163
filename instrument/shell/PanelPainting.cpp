/*
 * Paints panel and dialog-body backgrounds from named design tokens. Both functions branch on
 * kit::themeIsDorvik, and paintBody hands the other case to the kit. The order of painting
 * matters: outer shadows first, then the fill that covers their inner part, then inset lines or
 * shadows, then the edge. Colours and sizes are looked up on each call, so nothing has to be
 * refreshed here when the theme changes.
 */
#include "instrument/shell/PanelPainting.h"

#include "design/kit/StyleContext.h"
#include "design/kit/Surfaces.h"
#include "design/tokens/Tokens.h"

#include <cmath>

namespace corvane::shell
{
namespace
{
tokens::Layer layer()
{
    return kit::themeIsDorvik() ? 1 : 0;
}
} // namespace

void paintPanel (juce::Graphics& g, juce::Rectangle<float> area, bool inset, bool border)
{
    const auto radius = tokens::metric ("--r-sm", {}, layer());
    if (!inset)
        for (const auto& shadow : tokens::shadows ("--shadow-soft", {}, layer()))
            if (!shadow.inset)
                kit::paintBoxRecipe (g, area, radius, shadow);

    if (!kit::themeIsDorvik())
        g.setColour (tokens::colour ("--panel", layer()));
    else
    {
        const auto recipe = tokens::gradient ("--dorvik-soft-surface", {}, 0);
        const auto angle = juce::degreesToRadians (recipe.angle);
        // The angle runs clockwise from straight up, and half is the distance from the centre to
        // the gradient's ends. At 90 degrees a 200 by 100 area gives 100, so the colours run from
        // the left edge to the right.
        const auto half =
            (std::abs (std::cos (angle)) * area.getHeight() + std::abs (std::sin (angle)) * area.getWidth()) *
            0.5f;
        const auto c = area.getCentre();
        const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
        if (recipe.stops.size() >= 2)
        {
            juce::ColourGradient fill (recipe.stops.front().colour, c - direction * half,
                                       recipe.stops.back().colour, c + direction * half, false);
            // The ends already hold the first and last colours, so a first stop at 0.2 keeps its
            // colour from 0 to 0.2.
            for (const auto& stop : recipe.stops)
                fill.addColour (juce::jlimit (0.0, 1.0, (double) stop.position), stop.colour);
            g.setGradientFill (fill);
        }
        else
            g.setColour (tokens::colour ("--panel", layer()));
    }
    g.fillRoundedRectangle (area, radius);

    if (inset)
        for (const auto& shadow : tokens::shadows ("--inset", {}, layer()))
        {
            // Each entry turns into a flat line along the top, at least one pixel thick: an offset
            // of -2 gives two pixels, 0 gives one.
            g.setColour (shadow.colour);
            g.fillRect (area.getX(), area.getY(), area.getWidth(), std::max (std::abs (shadow.y), 1.0f));
        }

    if (border)
    {
        const auto line = tokens::metric ("--line", {}, layer());
        g.setColour (tokens::colour ("--edge-panel", layer()));
        // The stroke is centred on its path, so insetting by half a line keeps it within area.
        g.drawRoundedRectangle (area.reduced (line * 0.5f), radius, line);
    }
}

void paintBody (juce::Graphics& g, juce::Rectangle<float> area, float radius)
{
    if (!kit::themeIsDorvik())
    {
        kit::paintSurfaceRecipe (g, area, radius, false, false);
        return;
    }
    auto shadows =
        tokens::shadows (tokens::currentTheme() == 2 ? "--raised-shadow" : "--face-local-cast", {}, 1);
    // "--raised-bevel" is a colour, not a shadow list: the bevel is its one-pixel inset highlight.
    shadows.push_back ({ true, 0.0f, 1.0f, 2.0f, 0.0f, tokens::colour ("--raised-bevel", 1) });
    // Walked backwards so that the first entry is painted last, on top; the bevel added at the end
    // thus lies under the other inset shadows.
    for (auto it = shadows.rbegin(); it != shadows.rend(); ++it)
        if (!it->inset)
            kit::paintBoxRecipe (g, area, radius, *it);
    juce::ColourGradient fill (tokens::colour ("--face-body-top", 1), area.getX(), area.getY(),
                               tokens::colour ("--face-body-bottom", 1), area.getX(), area.getBottom(),
                               false);
    fill.addColour (juce::jlimit (0.0, 1.0, (double) tokens::metric ("--face-body-mid-stop", {}, 1)),
                    tokens::colour ("--face-body-mid", 1));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (area, radius);
    for (auto it = shadows.rbegin(); it != shadows.rend(); ++it)
        if (it->inset)
            kit::paintBoxRecipe (g, area, radius, *it);
    g.setColour (tokens::colour ("--edge", layer()));
    g.drawRoundedRectangle (area, radius, tokens::metric ("--line", {}, 0));
}
} // namespace corvane::shell
