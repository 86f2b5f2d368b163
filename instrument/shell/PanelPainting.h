#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane::shell
{
/** The soft panel of the drawn instrument faces: soft drop shadows unless inset, the theme's panel
    fill (flat in the dark theme, the soft-surface gradient otherwise) with radius "--r-sm", top
    highlight lines when inset, and an edge line when bordered. Message thread. */
void paintPanel (juce::Graphics& g, juce::Rectangle<float> area, bool inset, bool border);

/** The raised body of a dialog panel: the kit's raised surface in the dark theme; elsewhere the
    theme's cast and bevel shadows around a vertical body gradient, edged with "--edge". */
void paintBody (juce::Graphics& g, juce::Rectangle<float> area, float radius);
} // namespace corvane::shell
