#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace corvane::drawing
{
/** What drawing a "vector" layer needs of its "tag", "attributes", "transform" and stroke
    ("strokeWidth", "linejoin", "linecap"), worked out once. */
struct PreparedVectorElement
{
    juce::Path path;    ///< in the element's own units
    juce::Path outline; ///< the stroke as a shape to fill; empty without a "stroke"
    juce::AffineTransform transform;
    juce::Rectangle<float> bounds; ///< the path with its stroke, transformed
    bool empty = true;             ///< nothing to draw: a "text" element, an unknown tag, no outline

    /** The element as last drawn, in device pixels: a still face repaints the same elements at
        the same scale and inks, so each is rasterised once and then copied. */
    struct Picture
    {
        juce::Image image;
        juce::Point<int> origin; ///< device pixel of the image's top left, at scale 1 origin
        float scale = 0.0f;
        juce::uint32 fill = 0, stroke = 0;
    };
    mutable Picture picture;
};

/** Builds the element anew; the painters use preparedVectorElement. */
PreparedVectorElement prepareVectorElement (const juce::var& layer);

/** The layer's element, built on first use and kept for the process, by the layer object's
    identity (the cache holds a reference, so the object outlives its entry). The reference lasts
    until the next call. Message thread. */
const PreparedVectorElement& preparedVectorElement (const juce::var& layer);

/** Elements built by preparedVectorElement since the process started. */
std::int64_t preparedVectorBuilds();

/** Draws one SVG element of a "vector" layer ("path", "rect", "circle" or "line"; other tags draw
    nothing) under its "transform", inks by colourFromSpec scaled by "opacity", 1 when absent;
    nothing when its bounds need no painting. */
void paintSvgElement (juce::Graphics& g, const juce::var& element);
} // namespace corvane::drawing

namespace corvane::tape
{
using drawing::paintSvgElement;
using drawing::preparedVectorElement;
} // namespace corvane::tape
