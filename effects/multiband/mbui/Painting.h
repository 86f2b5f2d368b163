#pragma once

#include "design/tokens/Gradient.h"
#include "design/tokens/Shadows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace corvane::multiband
{
/** Which parts of the editor the current paint covers, on a map of 8 × 8 tiles in editor units,
    so painters whose area lies outside skip themselves. One per module. Message thread. */
struct PaintCulling
{
    /** Records the editor, its size and pixel scale, and marks the tiles the clip touches. */
    static void begin (juce::Graphics& g, juce::Component& editor);
    /** True when the rectangle (component coordinates) touches no tile being repainted; false
        until an editor has painted. */
    static bool isClean (const juce::Component& component, juce::Rectangle<float> area);
    /** The editor's pixel scale once an editor has painted, else 1. */
    static float scale();
    /** Forgets the editor, as when it goes. */
    static void forget (const juce::Component& editor);
};

/** One cached painter's image and what it was rendered for. */
struct LayerCache
{
    juce::Image image;
    juce::String key;
    std::int64_t renders = 0; ///< since construction
};

using Painter = std::function<void (juce::Graphics&)>;

/** Draws painter's picture of bounds (component coordinates) from the cache, rendering it first
    when the key, pixel scale, bounds or sub-pixel phase changed. */
void paintCachedLayer (LayerCache& cache, juce::Graphics& g, const juce::Component& component,
                       const juce::String& key, juce::Rectangle<float> bounds, const Painter& painter);

/** Cached layers rendered in the module since it loaded, for checking that a repaint renders none. */
std::int64_t layerRenderCount();

/** A blurred rounded rectangle in the shadow's colour; with a non-empty interior only the strips
    around it. */
void paintShadow (juce::Graphics& g, juce::Rectangle<float> r, float corner, const tokens::Shadow& shadow,
                  juce::Rectangle<int> interior = {});
/** Blurred shadow images kept by the module; emptied once it holds more than 64. */
int cachedShadowCount();

struct ShadowExtents
{
    int left = 0, top = 0, right = 0, bottom = 0;
};
/** How far the token's outer shadows reach beyond a shape: slot 0 "--shadow", 1 "--shadow-soft". */
ShadowExtents shadowExtents (int slot, std::string_view token);
void growByShadow (ShadowExtents& extents, float blur, float x, float y, float scale);
juce::Rectangle<float> widened (juce::Rectangle<float> r, const ShadowExtents& extents);

/** The token's shadows, in the application layer. */
std::vector<tokens::Shadow> tokenShadows (std::string_view token);
/** A token colour; the dome body tokens come from the plug-in layer. */
juce::Colour tokenColour (std::string_view name);
bool darkTheme();

void paintSoftShadow (juce::Graphics& g, juce::Rectangle<float> r, float corner, bool exclude);
/** Sets the surface fill; the caller fills the shape. */
void paintSurfaceFill (juce::Graphics& g, juce::Rectangle<float> r);
void paintPanelSurface (juce::Graphics& g, juce::Rectangle<float> r, bool well, float corner, bool shadow);
/** Makes a linear gradient across r at angle (degrees, 0 up, 90 right) the current fill. */
void setLinearGradientFill (juce::Graphics& g, juce::Rectangle<float> r,
                            const tokens::GradientRecipe& gradient);
/** A soft light along the inner edge, strongest top and left. */
void paintInnerRimLight (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour colour);

juce::Font uiFont (float height, bool bold = false);
juce::Font uiMediumFont (float height);
juce::Font titleFont (float height);
/** A symbol-font glyph (power sign, arrow) in that role at height. */
juce::Font symbolFont (std::string_view role, float height);

/** One line of text in the font and colour, not shrunk to fit. */
void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
               const juce::Font& font, juce::Colour colour, juce::Justification justification);
/** A rounded rectangle whose corners are rounded only where asked. */
juce::Path cornerPath (juce::Rectangle<float> box, float corner, bool topLeft, bool topRight, bool bottomLeft,
                       bool bottomRight);

/** Draws text fitted on one line in box in the medium UI font and says what was drawn: text,
    boxes, the font asked for and the glyphs laid out. The caller sets the colour. */
juce::var drawCapturedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                            float height, juce::Justification justification, float tracking);

/** value with decimals, trailing zeros and a trailing point removed: 2.50 gives "2.5". */
juce::String formatTrimmed (double value, int decimals);
/** "120 Hz" below 1 kHz, else "1.2 kHz": two decimals at most, trailing zeros removed. */
juce::String frequencyText (double hz);
} // namespace corvane::multiband
