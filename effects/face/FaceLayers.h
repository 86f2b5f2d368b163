#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace corvane::plugin
{
class StaticLayerCache;
}

namespace corvane::drawing
{
/** One variant key of a face's layer state: its name under "variants" and the state's value. */
struct VariantKey
{
    juce::String name;
    int value = 0;
};

/** Paints a "slot" layer by its "name". */
using SlotPainter = std::function<void (juce::Graphics&, const juce::String& name, const juce::var& layer)>;

/** What one pass over the face's "layers" paints and how it picks variants. */
struct FaceLayerPass
{
    /** Tried in order; the first whose value entry names the layer's index replaces it.
        Negative values are skipped. */
    std::vector<VariantKey> keys;
    /** Picks the layer to draw for an index in place of the key lookup, when set. */
    std::function<juce::var (const juce::var& layer, int index)> variantLookup;
    /** Called for "slot" layers in a slot pass; must be set for one. */
    SlotPainter slotPainter;
    bool statics = true, slots = false;
    /** Vector layers by paintSvgElement (role colours, opacity 1 when absent) rather than the
        framework's vector painter. */
    bool svgVectors = false;
    /** Clips each layer with bounds to them grown by 80, so no spill reaches past the margin that
        the culling allows for. */
    bool clipToMargin = false;
};

/** The layer that the variants under keys give for index, or layer itself. */
juce::var variantLayer (const juce::var& variants, const juce::var& layer, int index,
                        const std::vector<VariantKey>& keys);

/** Paints the current face's "layers" in order for the pass, skipping layers whose bounds grown
    by 80 need no painting; answers how many it painted. */
int paintFaceLayers (juce::Graphics& g, const FaceLayerPass& pass);

/** The toggle thumb: outer shadows, the background filled as an ellipse, inset shadows. */
void paintToggleThumb (juce::Graphics& g, const juce::var& layer);

/** The backdrop key: the theme id, "|", the keys' values joined by ",". */
juce::String backdropKey (const std::vector<VariantKey>& keys);

/** Paints a canvas of size: the static layers from the cache under the backdrop key, then the
    slots live; answers the slot layers painted. */
int paintFaceBackdrop (juce::Graphics& g, const FaceLayerPass& pass, plugin::StaticLayerCache& cache,
                       juce::Point<float> size);
} // namespace corvane::drawing
