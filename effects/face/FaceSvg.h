#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::drawing
{
/** Draws one SVG element of a "vector" layer ("path", "rect", "circle" or "line"; other tags draw
    nothing) under its "transform", its colour nodes scaled by "opacity", 1 when absent. */
void paintSvgElement (juce::Graphics& g, const juce::var& element);
} // namespace corvane::drawing
