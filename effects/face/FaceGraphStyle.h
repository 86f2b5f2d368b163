#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace corvane::drawing
{
struct VariantKey;

/** A graph style of the face: "graph"."styles".name. */
juce::var graphStyle (const juce::String& name);

/** An ink's colour with its "alpha" (1 when absent) and opacity multiplied in. */
juce::Colour inkColour (const juce::var& ink, float opacity = 1.0f);

/** The style's stroke colour, its alpha scaled by "opacity" × "strokeOpacity". */
juce::Colour strokeColour (const juce::var& style);

/** The style's fill colour. */
juce::Colour fillColour (const juce::var& style);

/** The colour of an "rgb(r, g, b)" or "rgba(...)" text, always opaque; missing channels are 0. */
juce::Colour opaqueColour (const juce::String& text);

/** The colour text of text index under the first key whose variant names it, else fallback. */
juce::String variantTextColour (const juce::var& variants, const std::vector<VariantKey>& keys, int index,
                                const juce::String& fallback);
} // namespace corvane::drawing
