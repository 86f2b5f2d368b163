/*
 * Paints a face from its description, a tree of juce::var records, and keeps no state between
 * calls. paintVariantLayers draws the base layers that no variant group covers, then each group's
 * selected variant, then the range sliders. Each layer goes to the caller's painter or to
 * paintSceneLayer, which picks a routine by the layer's kind. variantTextColour resolves groups
 * and selection through the same helpers, so text colours follow the variant that is painted.
 */
#include "effects/shared/drawing/FaceRoutines.h"

#include "effects/face/FacePainting.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/Scene.h"

namespace corvane::drawing
{
namespace
{
struct VariantGroup
{
    juce::String key;
    juce::Rectangle<float> rect;
    juce::var variants;
};

// Widening moves each side outwards, so entries that slightly overstep the rectangle still count
// as inside: 0 to 160 widened by 1.5 becomes -1.5 to 161.5. The groups keep the order of the
// description's properties, which is also the order they are painted in.
std::vector<VariantGroup> variantGroups (const juce::var& description, float widening)
{
    std::vector<VariantGroup> groups;
    if (auto* object = description["variants"].getDynamicObject())
        for (const auto& member : object->getProperties())
            groups.push_back ({ member.name.toString(), readRect (member.value["rect"]).expanded (widening),
                                member.value["variants"] });
    return groups;
}

/** The group's selected variant, or void for an index it does not have. */
juce::var selectedVariant (const VariantGroup& group, const VariantState& state)
{
    const auto found = state.find (group.key);
    // A group the state does not mention shows variant 0. An index out of range, such as -1,
    // paints no variant, yet the base layers in the rectangle are still left out.
    const auto index = found == state.end() ? 0 : found->second;
    const auto* variants = group.variants.getArray();
    if (variants == nullptr || index < 0 || index >= variants->size())
        return {};
    return variants->getReference (index);
}

/** The area a base layer covers: its bounds, else the translation of its transform. */
juce::Rectangle<float> layerArea (const juce::var& layer)
{
    if (layer.hasProperty ("bounds"))
        return readRect (layer["bounds"]);
    const auto transform = layer["transform"];
    // Entries 4 and 5 of the six-number matrix are its x and y translation. The area has no size,
    // so the containment test treats such a layer as a point.
    return { readFloat (at (transform, 4)), readFloat (at (transform, 5)), 0.0f, 0.0f };
}

juce::Colour byteColour (const juce::var& rgba)
{
    const auto channel = [&rgba] (int i)
    { return (juce::uint8) juce::jlimit (0, 255, (int) readFloat (at (rgba, i))); };
    // The uint8 type selects the Colour constructor whose alpha runs from 0 to 255, not the one
    // taking a float alpha.
    return { channel (0), channel (1), channel (2), channel (3) };
}
} // namespace

void paintVariantLayers (juce::Graphics& g, const juce::var& description, const VariantState& state,
                         const LayerPainter& painter, float rangeValue)
{
    const auto draw = [&] (const juce::var& layer)
    { painter ? painter (g, layer) : paintSceneLayer (g, layer); };
    const auto groups = variantGroups (description, 1.5f);
    if (const auto* layers = description["layers"].getArray())
        for (const auto& layer : *layers)
        {
            const auto area = layerArea (layer);
            // The selected variant paints what lies inside its group's rectangle.
            const bool replaced =
                std::any_of (groups.begin(), groups.end(),
                             [&area] (const VariantGroup& group) { return group.rect.contains (area); });
            if (!replaced)
                draw (layer);
        }
    // Variants come after all base layers and so lie on top of them. The layers pointer stays
    // valid after the temporary variant is gone, because group.variants still holds the same
    // object.
    for (const auto& group : groups)
        if (const auto* layers = selectedVariant (group, state)["layers"].getArray())
            for (const auto& layer : *layers)
                draw (layer);
    paintRangeSliders (g, description["ranges"], rangeValue);
}

void paintSceneLayer (juce::Graphics& g, const juce::var& layer)
{
    const auto kind = layer["class"].toString();
    // Toggles draw from their own records, live.
    if (kind == "kit-toggle-control" || kind.startsWith ("kit-toggle-thumb"))
        return;
    const bool bounded = layer.hasProperty ("bounds");
    const auto bounds = readRect (layer["bounds"]);
    if (bounded && !clipIntersects (g, bounds.expanded (80.0f)))
        return;

    // Restores the clip on return; otherwise each layer's clip would also cut the layers after it.
    juce::Graphics::ScopedSaveState saved (g);
    if (bounded)
        g.reduceClipRegion (bounds.getSmallestIntegerContainer());
    const auto drawn = layer["kind"].toString();
    if (drawn == "surface")
        paintBoxDecoration (g, bounds, layer, false, paintBoxShadow);
    else if (drawn == "art")
        loadLayerImage (g, layer);
    else if (drawn == "vector")
        paintVectorElement (g, layer);
}

void paintVectorElement (juce::Graphics& g, const juce::var& layer)
{
    // A missing "opacity" is the SVG default, 1.
    paintVectorShape (g, layer, colourFromSpec, 1.0f);
}

void paintBoxShadow (juce::Graphics& g, juce::Rectangle<float> box, float radius, const juce::var& shadow,
                     bool ellipse)
{
    const bool sharp = readFloat (shadow["blur"]) == 0.0f && readFloat (shadow["x"]) == 0.0f &&
                       readFloat (shadow["y"]) == 0.0f;
    if (!(bool) shadow["inset"] || !sharp)
    {
        paintShadow (g, box, radius, shadow, ellipse);
        return;
    }
    // An inset shadow without blur or offset is a hard ring along the inside of the box. A 100 ×
    // 40 box with radius 6 and spread 2 leaves an inner shape of 96 × 36 with radius 4. From a
    // spread of 20 the inner shape is empty and the whole box is filled.
    const auto spread = readFloat (shadow["spread"]);
    const juce::Rectangle<float> inner (box.getX() + spread, box.getY() + spread,
                                        std::max (box.getWidth() - 2.0f * spread, 0.0f),
                                        std::max (box.getHeight() - 2.0f * spread, 0.0f));
    auto ring = boxShape (box, radius, ellipse);
    if (!inner.isEmpty())
        ring.addPath (boxShape (inner, std::max (radius - spread, 0.0f), ellipse));
    // Even-odd filling leaves the inner shape open; with non-zero winding, two shapes drawn in the
    // same direction would fill solid.
    ring.setUsingNonZeroWinding (false);
    g.setColour (colourFromSpec (shadow["ink"]));
    g.fillPath (ring);
}

juce::Colour variantTextColour (const juce::var& text, const juce::var& description,
                                const VariantState& state)
{
    const juce::Point<float> position (readFloat (text["x"]), readFloat (text["y"]));
    for (const auto& group : variantGroups (description, 1.0f))
    {
        if (!group.rect.contains (position))
            continue;
        // A twin has the same wording and lies within 2 units on both axes: for a text at (100,
        // 20), one at (101.5, 19) matches and one at (103, 20) does not. Without a twin the search
        // goes on to the next group, and at last to the text's own colour.
        if (const auto* twins = selectedVariant (group, state)["texts"].getArray())
            for (const auto& twin : *twins)
                if (twin["text"].toString() == text["text"].toString() &&
                    std::abs (readFloat (twin["x"]) - position.x) <= 2.0f &&
                    std::abs (readFloat (twin["y"]) - position.y) <= 2.0f)
                    return parseRgb (twin["colour"].toString());
    }
    return parseRgb (text["colour"].toString());
}

juce::Colour parseRgb (const juce::String& text)
{
    // Whatever alpha was parsed is replaced, so the result is opaque.
    return parseCssColour (text).withAlpha ((juce::uint8) 255);
}

void paintRangeSliders (juce::Graphics& g, const juce::var& ranges, float value)
{
    const auto* list = ranges.getArray();
    if (list == nullptr)
        return;
    const auto v = juce::jlimit (0.0f, 1.0f, value);
    for (const auto& range : *list)
    {
        if (!range.hasProperty ("bounds"))
            continue;
        const auto box = readRect (range["bounds"]);
        if (!clipIntersects (g, box))
            continue;
        const auto trackTop = readFloat (range["trackTop"]), trackHeight = readFloat (range["trackHeight"]);
        const auto thumbWidth = readFloat (range["thumbWidth"]);
        g.setColour (byteColour (range["trackColour"]));
        g.fillRoundedRectangle (box.getX(), box.getY() + trackTop, box.getWidth(), trackHeight,
                                trackHeight / 2.0f);
        g.setColour (byteColour (range["trackEdgeColour"]));
        // The half-unit inset keeps the 1-unit line, which is centred on its path, within the
        // track.
        g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + trackTop + 0.5f,
                                std::max (box.getWidth() - 1.0f, 0.0f), std::max (trackHeight - 1.0f, 0.0f),
                                trackHeight / 2.0f, 1.0f);
        g.setColour (byteColour (range["thumbColour"]));
        // The thumb is a circle as wide as thumbWidth, centred in thumbHeight, and travels the
        // box's width less its own. With thumbLeft 0, a box at x 100 of width 200 and a 16-unit
        // thumb, v 0.5 puts its left edge at 192 and its centre at 200.
        g.fillEllipse (readFloat (range["thumbLeft"]) + box.getX() + (box.getWidth() - thumbWidth) * v,
                       box.getY() + readFloat (range["thumbTop"]) +
                           (readFloat (range["thumbHeight"]) - thumbWidth) / 2.0f,
                       thumbWidth, thumbWidth);
    }
}
} // namespace corvane::drawing
