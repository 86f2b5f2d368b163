#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::drawing
{
/** How a painter turns an ink node into a colour. */
using InkReader = juce::Colour (*) (const juce::var& ink);

/** A box's "gradient": linear by "angle" (0 runs bottom to top) or "radial" about "centre". */
juce::FillType gradientFill (juce::Rectangle<float> box, const juce::var& gradient, InkReader inkOf);

/** The style's four "borders": one outline inside the shape when they agree, else a line per edge. */
void paintBorders (juce::Graphics& g, juce::Rectangle<float> box, const juce::var& style, float radius,
                   bool ellipse, InkReader inkOf);

/** The box with per-corner radii (top-left, top-right, bottom-right, bottom-left) when radii is a
    four-element array, else radius at every corner; each limited to half the smaller side. */
juce::Path roundedBoxPath (juce::Rectangle<float> box, const juce::var& radii, float radius);

/** Draws one surface (fill or gradient, shadows, borders) in box; ellipse makes the shape the
    inscribed ellipse. */
void paintSurface (juce::Graphics& g, juce::Rectangle<float> box, const juce::var& style, bool ellipse);

/** Draws one outer or inset shadow of a surface whose clamped corner radius is radius. */
void paintShadows (juce::Graphics& g, juce::Rectangle<float> box, const juce::var& style, float radius,
                   const juce::var& shadow, bool ellipse);
} // namespace corvane::drawing
