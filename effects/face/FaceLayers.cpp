/*
 * Paints a face's layers from its description. paintFaceLayers filters them by kind and clip,
 * swaps in the variant for the current state and dispatches to the painters. paintFaceBackdrop
 * uses it for two passes, one inside the static layer cache and one live for the slots, so slots
 * lie above the static layers whatever their place in the list. The cache key holds the theme and
 * the key values, since variantLayer picks by those values.
 */
#include "effects/face/FaceLayers.h"

#include "design/tokens/Theme.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceValue.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/Scene.h"
#include "plugin/drawing/StaticLayerCache.h"
#include "plugin/drawing/VectorElement.h"

#include <optional>

namespace corvane::drawing
{
namespace
{
// A layer of another kind paints nothing, though paintFaceLayers still counts it.
void paintKind (juce::Graphics& g, const juce::var& layer, bool svgVectors)
{
    const auto kind = layer["kind"].toString();
    if (kind == "surface")
        paintBoxDecoration (g, readRect (layer["bounds"]), layer, false);
    else if (kind == "art")
        loadLayerImage (g, layer);
    else if (kind == "vector")
        svgVectors ? paintSvgElement (g, layer) : paintVectorLayer (g, layer);
}
} // namespace

juce::var variantLayer (const juce::var& variants, const juce::var& layer, int index,
                        const std::vector<VariantKey>& keys)
{
    if (!variants.isObject())
        return layer;
    const juce::Identifier name { juce::String (index) };
    for (const auto& key : keys)
    {
        if (key.value < 0)
            continue;
        const auto entry = variants[juce::Identifier (key.name)][juce::Identifier (juce::String (key.value))];
        // For index 7 and a key { "mode", 2 } the replacement is variants.mode.2.7; a key without
        // that entry leaves the choice to the next one.
        if (auto* object = entry.getDynamicObject(); object != nullptr && object->hasProperty (name))
            return object->getProperty (name);
    }
    return layer;
}

int paintFaceLayers (juce::Graphics& g, const FaceLayerPass& pass)
{
    const auto face = faceValue();
    const auto* layers = face["layers"].getArray();
    if (layers == nullptr)
        return 0;
    const auto variants = face["variants"];
    int painted = 0;
    for (int i = 0; i < layers->size(); ++i)
    {
        const auto& base = layers->getReference (i);
        const bool slot = base["kind"].toString() == "slot";
        if (slot ? !pass.slots : !pass.statics)
            continue;
        // Culling goes by the base layer, before the variant is known, so a variant has to stay
        // within the base bounds grown by 80 to be repainted reliably. A layer without bounds is
        // neither culled nor clipped.
        const bool bounded = base.hasProperty ("bounds");
        const auto grown = readRect (base["bounds"]).expanded (80.0f);
        if (bounded && !clipIntersects (g, grown))
            continue;

        const auto layer =
            pass.variantLookup ? pass.variantLookup (base, i) : variantLayer (variants, base, i, pass.keys);
        ++painted;
        // Restores the clip at the end of each turn, so one layer's margin does not narrow the
        // next.
        std::optional<juce::Graphics::ScopedSaveState> saved;
        if (bounded && pass.clipToMargin)
        {
            saved.emplace (g);
            g.reduceClipRegion (grown.getSmallestIntegerContainer());
        }
        if (layer["kind"].toString() == "slot")
        {
            // A slot pass without a painter is the caller's mistake; a static pass draws no slot.
            jassert (pass.slotPainter || !pass.slots);
            if (pass.slots && pass.slotPainter)
                pass.slotPainter (g, layer["name"].toString(), layer);
        }
        else if (layer["class"].toString() == "kit-toggle-thumb")
            paintToggleThumb (g, layer);
        else
            paintKind (g, layer, pass.svgVectors);
    }
    return painted;
}

void paintToggleThumb (juce::Graphics& g, const juce::var& layer)
{
    const auto bounds = readRect (layer["bounds"]);
    const auto* shadows = layer["shadows"].getArray();
    const auto shadowsWhere = [&] (bool inset)
    {
        if (shadows != nullptr)
            for (const auto& shadow : *shadows)
                if ((bool) shadow["inset"] == inset)
                    paintShadow (g, bounds, bounds.getWidth() * 0.5f, shadow, true);
    };
    // Outer shadows lie under the filled ellipse and inset ones over it, so the fill has to come
    // between the two calls.
    shadowsWhere (false);
    g.setColour (colourFromSpec (layer["background"]));
    g.fillEllipse (bounds);
    shadowsWhere (true);
}

// Keys with values 2 and -1 give the theme id followed by "|2,-1". The names are left out, so the
// order of the keys must stay fixed for one cache.
juce::String backdropKey (const std::vector<VariantKey>& keys)
{
    juce::StringArray values;
    for (const auto& key : keys)
        values.add (juce::String (key.value));
    return juce::String (tokens::themeId (tokens::currentTheme())) + "|" + values.joinIntoString (",");
}

int paintFaceBackdrop (juce::Graphics& g, const FaceLayerPass& pass, plugin::StaticLayerCache& cache,
                       juce::Point<float> size)
{
    // A copy, because pass is const and the flags are set here whatever the caller chose.
    auto statics = pass;
    statics.statics = true;
    statics.slots = false;
    statics.slotPainter = nullptr;
    cache.render (g, backdropKey (pass.keys), { 0.0f, 0.0f, size.x, size.y },
                  [&statics] (juce::Graphics& cg) { paintFaceLayers (cg, statics); });

    auto slots = pass;
    slots.statics = false;
    slots.slots = true;
    return paintFaceLayers (g, slots);
}
} // namespace corvane::drawing
