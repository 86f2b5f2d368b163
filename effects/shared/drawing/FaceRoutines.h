#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace corvane::drawing
{
/** The selected variant of each group of a face's "variants", by group key; a missing key
    selects the first. */
using VariantState = std::map<juce::String, int>;

/** Draws one face layer; a product's own painter takes the place of paintSceneLayer. */
using LayerPainter = std::function<void (juce::Graphics&, const juce::var& layer)>;

/** Draws the description's "layers" but those lying wholly inside a group's "rect" widened by
    1.5, then each group's selected variant's "layers", each through painter (paintSceneLayer when
    empty), then the "ranges" at rangeValue. Design units. */
void paintVariantLayers (juce::Graphics& g, const juce::var& description, const VariantState& state,
                         const LayerPainter& painter, float rangeValue);

/** Draws one layer by its "kind" ("surface", "art", "vector"), clipped to its "bounds"; nothing
    for a toggle's layers, another kind, or bounds grown by 80 that need no painting. */
void paintSceneLayer (juce::Graphics& g, const juce::var& layer);

/** Draws a "vector" layer from the process's element cache, inks by colourFromSpec; "text"
    elements and elements outside the repaint draw nothing. */
void paintVectorElement (juce::Graphics& g, const juce::var& layer);

/** Draws one entry of a style's "shadows" for a box of corner radius: an inset one without blur
    or offset as a sharp ring "spread" wide, any other blurred through the shadow cache. */
void paintBoxShadow (juce::Graphics& g, juce::Rectangle<float> box, float radius, const juce::var& shadow,
                     bool ellipse);

/** The text's colour under the selected variants: the "colour" of its twin (same "text", "x" and
    "y" within 2) in the selected variant of a group whose "rect", widened by 1, holds the text's
    position; else its own. */
juce::Colour variantTextColour (const juce::var& text, const juce::var& description,
                                const VariantState& state);

/** The first three integers of an rgb() or rgba() text as an opaque colour. */
juce::Colour parseRgb (const juce::String& text);

/** Draws each range slider (track, edge, thumb) of ranges with its thumb at value (0 to 1). */
void paintRangeSliders (juce::Graphics& g, const juce::var& ranges, float value);
} // namespace corvane::drawing
