#pragma once

#include "design/tokens/Shadows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace corvane::keys::pilot
{
/** A picture cached at device resolution under the key it was drawn for. */
struct CachedBackdrop
{
    juce::Image image;
    juce::String key;
    int renders = 0;
};

/** True in the application's own dark theme, where the face takes the palette. */
bool themeIsDark();
/** A plug-in token's colour, or in the dark theme the given palette colour. */
juce::Colour tone (const char* tokenName, juce::Colour darkPalette);
/** A plug-in token's colour in every theme. */
juce::Colour pluginColour (const char* tokenName);
float metricToken (const char* name);
/** The colour of a relief token written as an inset shadow: its first record's colour. */
juce::Colour reliefColour (const char* tokenName);
/** The colour of a gradient token at the stop of that index (clamped to its stops). */
juce::Colour gradientStopColour (const char* tokenName, int stop);
/** The raised bevel as an inset highlight record of its colour. */
tokens::Shadow bevelRecord();

/** True when rect (the component's own coordinates) touches no cell of the current repaint, so
    its painting can be skipped. Answers false (paint) unless the module's mask is valid and its
    editor still exists and is the component or one of its ancestors. */
bool isOutsideRepaint (const juce::Component& component, juce::Rectangle<int> rect);

/** Draws painter's picture through the cache; the picture is drawn again only when the key, the
    pixel scale, the bounds or the sub-pixel offset changed. */
void paintCachedBackdrop (CachedBackdrop& cache, juce::Graphics& g, const juce::Component& component,
                          const juce::String& key, juce::Rectangle<float> bounds,
                          const std::function<void (juce::Graphics&)>& painter,
                          juce::AffineTransform transform);

void paintShadowList (juce::Graphics& g, juce::Rectangle<float> rect, float radius,
                      const std::vector<tokens::Shadow>& shadows, bool inset);
std::vector<tokens::Shadow> shadowToken (const char* name);
void paintMaterial (juce::Graphics& g, juce::Rectangle<float> rect, float radius, bool recessed,
                    const juce::String& shadowTokenName);
void fillVerticalGradient (juce::Graphics& g, juce::Rectangle<float> rect, float radius, const char* top,
                           const char* mid, const char* bottom, const char* midStop);

/** The role's font at max(minimum, size). */
juce::Font makeFont (const char* role, float size, float minimum = 12.42f);
/** An interface text: "plugin-ui-font" at least 15.53 high, in the text colour, with an ellipsis. */
void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> rect, float size,
                juce::Justification justification);
/** The size drawLabel draws a requested size at. */
float labelSize (float requested);

void paintIcon (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> rect);
void paintLogo (juce::Graphics& g, juce::Rectangle<float> rect);
void paintArtShape (juce::Graphics& g, const juce::Image& image, juce::Path outline,
                    juce::Point<float> position);

/** A source id as a display name: "-" parts in capitals, trailing number and version parts dropped. */
juce::String prettySourceName (const juce::String& id);
} // namespace corvane::keys::pilot
