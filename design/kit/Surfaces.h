#pragma once

#include "design/kit/StyleContext.h"
#include "design/tokens/Shadows.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace corvane::kit
{
/** The surface of a standard control: the application recipe in the application context,
    paintSurfaceRecipe in the plug-in context. */
void paintControlSurface (juce::Graphics& g, juce::Rectangle<float> rect, float radius,
                          const StyleContext& style, bool inset, bool outline);

/** The plug-in context's surface: flat in the dark theme, material gradient and well otherwise. */
void paintSurfaceRecipe (juce::Graphics& g, juce::Rectangle<float> rect, float radius, bool inset,
                         bool outline);

/** The plug-in context's shadow list for the current theme. */
std::vector<tokens::Shadow> surfaceShadows (bool inset);

/** One box shadow of a rounded box, outer or inset. */
void paintBoxRecipe (juce::Graphics& g, juce::Rectangle<float> rect, float radius,
                     const tokens::Shadow& shadow);
} // namespace corvane::kit
