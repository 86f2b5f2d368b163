/*
 * Paints rounded surfaces in a fixed order: outer shadows, fill, inset shadows, then the optional
 * edge line. The application context is painted from layer 0 tokens, while the plug-in context
 * chooses its tokens and fill by theme; both send their shadows one at a time through
 * paintBoxRecipe to drawBlurredPath. Tokens are looked up on each call, so a theme switch shows at
 * the next paint.
 */
#include "design/kit/Surfaces.h"

#include "design/kit/BlurredPath.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"

#include <cmath>

namespace corvane::kit
{
namespace
{
bool isDark()
{
    return tokens::currentTheme() == 1;
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int nearest (float value)
{
    return (int) std::lround (value);
}

/** Shadows of one kind (outer or inset), walking the list from its last element to its first. */
void paintShadowsBackwards (juce::Graphics& g, juce::Rectangle<float> rect, float radius,
                            const std::vector<tokens::Shadow>& list, bool inset)
{
    // The first shadow in the list is painted last and so ends up on top.
    for (auto shadow = list.rbegin(); shadow != list.rend(); ++shadow)
        if (shadow->inset == inset)
            paintBoxRecipe (g, rect, radius, *shadow);
}

void strokeEdge (juce::Graphics& g, juce::Rectangle<float> rect, float radius)
{
    g.setColour (tokens::colour ("--edge", 0));
    g.drawRoundedRectangle (rect, radius, tokens::metric ("--line", {}, 0));
}
} // namespace

void paintControlSurface (juce::Graphics& g, juce::Rectangle<float> rect, float radius,
                          const StyleContext& style, bool inset, bool outline)
{
    if (!style.isApp)
    {
        paintSurfaceRecipe (g, rect, radius, inset, outline);
        return;
    }
    const auto list = tokens::shadows (inset ? "--inset" : "--shadow", {}, 0);
    paintShadowsBackwards (g, rect, radius, list, false);
    g.setColour (tokens::colour (inset ? "--surface" : "--panel", 0));
    g.fillRoundedRectangle (rect, radius);
    // Inset shadows must follow the fill, which would otherwise cover them.
    paintShadowsBackwards (g, rect, radius, list, true);
    if (outline)
        strokeEdge (g, rect, radius);
}

void paintSurfaceRecipe (juce::Graphics& g, juce::Rectangle<float> rect, float radius, bool inset,
                         bool outline)
{
    const tokens::Layer layer = isDark() ? 0 : 1;
    const auto list = surfaceShadows (inset);
    paintShadowsBackwards (g, rect, radius, list, false);

    if (isDark())
    {
        g.setColour (tokens::colour (inset ? "--surface" : "--panel", layer));
    }
    else if (inset)
    {
        g.setColour (tokens::colour ("--well", layer));
    }
    else
    {
        // Both ends share one x, so the colour changes only from top to bottom.
        g.setGradientFill (juce::ColourGradient (tokens::colour ("--material-top", layer), rect.getX(),
                                                 rect.getY(), tokens::colour ("--material-bottom", layer),
                                                 rect.getX(), rect.getBottom(), false));
    }
    g.fillRoundedRectangle (rect, radius);

    paintShadowsBackwards (g, rect, radius, list, true);
    if (outline)
        strokeEdge (g, rect, radius);
}

std::vector<tokens::Shadow> surfaceShadows (bool inset)
{
    if (isDark())
        return tokens::shadows (inset ? "--inset" : "--shadow", {}, 0);
    return tokens::shadows (inset ? "--recess-shadow" : "--raised-shadow", {}, 1);
}

void paintBoxRecipe (juce::Graphics& g, juce::Rectangle<float> rect, float radius,
                     const tokens::Shadow& shadow)
{
    // At least 1, so a token with blur 0 still goes through the blur.
    const int blur = std::max (1, nearest (shadow.blur));
    const float spread = shadow.spread;
    if (!shadow.inset)
    {
        // Spread moves each side outwards: x 40 and width 80 with spread 3 become 37 and 86. A
        // negative spread shrinks the box, and the size stops at zero.
        juce::Path box;
        box.addRoundedRectangle (rect.getX() - spread, rect.getY() - spread,
                                 std::max (0.0f, rect.getWidth() + 2.0f * spread),
                                 std::max (0.0f, rect.getHeight() + 2.0f * spread), radius);
        drawBlurredPath (g, box, shadow.colour, blur, { nearest (shadow.x), nearest (shadow.y) });
        return;
    }

    // Restores the caller's clip region on return.
    const juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRoundedRectangle (rect, radius);
    g.reduceClipRegion (clip);

    juce::Path frame;
    frame.addRectangle (rect.getX() - 100.0f, rect.getY() - 100.0f, rect.getWidth() + 200.0f,
                        rect.getHeight() + 200.0f);
    // The hole carries the shadow's offset itself, which is why drawBlurredPath gets none below.
    // Spread 3 narrows a width of 80 to 74; -3 widens it to 86.
    frame.addRoundedRectangle (rect.getX() + spread + shadow.x, rect.getY() + spread + shadow.y,
                               std::max (0.0f, rect.getWidth() - 2.0f * spread),
                               std::max (0.0f, rect.getHeight() - 2.0f * spread), radius);
    // Even-odd filling leaves the inner box, covered twice, as a hole; non-zero winding could fill
    // it solid.
    frame.setUsingNonZeroWinding (false);
    drawBlurredPath (g, frame, shadow.colour, blur, {});
}
} // namespace corvane::kit
