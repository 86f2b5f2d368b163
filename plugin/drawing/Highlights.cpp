/*
 * Changes which tab looks selected by painting part of the scene again over what is already there.
 * Both painters collect the tab texts they need from the current theme, clone and recolour them,
 * and join their boxes into one region. They then pick the layers that meet that region and send
 * layers and texts through paintLayers, clipped to it. The scene's own nodes stay as they are,
 * since edits go to clones or to entries of local arrays.
 */
#include "plugin/drawing/Highlights.h"

#include "plugin/drawing/Layers.h"

#include <cmath>
#include <optional>

namespace corvane::drawing
{
namespace
{
struct Strip
{
    juce::Array<juce::var> texts;
    std::optional<juce::Rectangle<float>> box; ///< union of the positive boxes
};

// A text with an empty box is still repainted, but adds nothing to the region. The first positive
// box starts the union.
void unite (Strip& strip, juce::Rectangle<float> box)
{
    if (box.getWidth() <= 0 || box.getHeight() <= 0)
        return;
    strip.box = strip.box ? strip.box->getUnion (box) : box;
}

/** The layers without bounds or whose bounds meet region. */
juce::Array<juce::var> layersTouching (const juce::var& theme, juce::Rectangle<float> region)
{
    juce::Array<juce::var> taken;
    if (const auto* layers = theme["layers"].getArray())
    {
        for (const auto& layer : *layers)
        {
            // Without bounds there is nothing to test against the region, so the layer is kept and
            // the clip limits what it shows.
            if (!layer.hasProperty ("bounds"))
            {
                taken.add (layer);
                continue;
            }
            const auto bounds = readRect (layer["bounds"]);
            if (bounds.getWidth() > 0 && bounds.getHeight() > 0 && region.getWidth() > 0 &&
                region.getHeight() > 0 && bounds.intersects (region))
                taken.add (layer);
        }
    }
    return taken;
}

// Wraps the two lists in a temporary theme node, freed with the var that holds it, so that
// paintLayers can merge them by order. The reduced clip stays on g after the return, so callers
// save the graphics state first.
void paintClipped (juce::Graphics& g, const Scene& scene, const ValueSource& values,
                   juce::Rectangle<float> region, const juce::Array<juce::var>& layers,
                   const juce::Array<juce::var>& texts)
{
    auto* theme = new juce::DynamicObject();
    theme->setProperty ("layers", layers);
    theme->setProperty ("texts", texts);
    const juce::var node (theme);
    const auto left = std::floor (region.getX()), top = std::floor (region.getY());
    // Rounds outwards to whole units so that no edge of the region is lost: 10.4 to 50.2 becomes
    // 10 to 51.
    const auto clip = juce::Rectangle<int>::leftTopRightBottom (
        (int) left, (int) top, (int) std::ceil (region.getRight()), (int) std::ceil (region.getBottom()));
    g.reduceClipRegion (clip);
    paintLayers (g, scene, node, values);
}

void setProperty (juce::var& node, const juce::Identifier& name, const juce::var& value)
{
    if (auto* object = node.getDynamicObject())
        object->setProperty (name, value);
}
} // namespace

juce::String rgbText (juce::Colour colour)
{
    return "rgb(" + juce::String (colour.getRed()) + ", " + juce::String (colour.getGreen()) + ", " +
           juce::String (colour.getBlue()) + ")";
}

void paintActiveTab (juce::Graphics& g, const Scene& scene, const ValueSource& values,
                     const juce::String& ownerId, juce::Colour colour)
{
    const auto theme = themeOf (scene.root);
    Strip strip;
    if (const auto* texts = theme["texts"].getArray())
    {
        for (const auto& text : *texts)
        {
            if (text["owner"].toString() != ownerId || text["tag"].toString() != "BUTTON" ||
                readFloat (at (text["box"], 1)) > 70.0f)
                continue;
            // A plain var copy would share the scene's object, and the new colour would then show
            // in every later paint.
            auto copy = text.clone();
            setProperty (copy, "colour", rgbText (colour));
            strip.texts.add (copy);
            unite (strip, readRect (text["box"]));
        }
    }
    if (strip.texts.isEmpty())
        return;

    const auto u = strip.box.value_or (juce::Rectangle<float>());
    // The 10 extra units hold the underline, which must fit the clip left by paintClipped. A box
    // from 20 to 44 gives a region down to 54 and a line from 51 to 54.
    const auto region = u.withHeight (u.getHeight() + 10.0f);
    juce::Graphics::ScopedSaveState saved (g);
    paintClipped (g, scene, values, region, layersTouching (theme, region), strip.texts);
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (u.getX(), u.getBottom() + 7.0f, u.getWidth(), 3.0f));
}

void paintSegmentSelection (juce::Graphics& g, const Scene& scene, const ValueSource& values,
                            const juce::StringArray& tabIds, int selected)
{
    // Index 0 needs no repaint, because the pill being moved is already the first tab's.
    if (selected <= 0 || selected >= tabIds.size())
        return;
    const auto theme = themeOf (scene.root);
    Strip strip;
    juce::Array<int> owners;
    std::optional<juce::String> selectedColour, otherColour;
    juce::Rectangle<float> selectionBox;
    if (const auto* texts = theme["texts"].getArray())
    {
        for (const auto& text : *texts)
        {
            const auto n = tabIds.indexOf (text["owner"].toString());
            if (n < 0 || text["tag"].toString() != "BUTTON" || readFloat (at (text["box"], 1)) > 60.0f)
                continue;
            // Tab 0's text supplies the selected colour and tab 1's the unselected one; where a
            // tab has several matching texts, the last one counts.
            if (n == 0)
                selectedColour = text["colour"].toString();
            if (n == 1)
                otherColour = text["colour"].toString();
            if (n == selected)
                selectionBox = readRect (text["box"]);
            strip.texts.add (text.clone());
            owners.add (n);
            unite (strip, readRect (text["box"]));
        }
    }
    if (!strip.box)
        return;

    const auto region = strip.box->withHeight (strip.box->getHeight() + 4.0f);
    auto layers = layersTouching (theme, region);
    std::optional<juce::var> pill;
    for (auto& layer : layers)
    {
        if (layer["kind"].toString() != "surface" || layer["controlId"].toString() != tabIds[0])
            continue;
        // The tab 0 surface moves to the selected text's box without its fill or gradient, while
        // its other properties, such as borders, stay. Assigning the clone changes only the local
        // list.
        auto copy = layer.clone();
        auto* clear = new juce::DynamicObject();
        clear->setProperty ("rgba", juce::Array<juce::var> { 0, 0, 0, 0 });
        clear->setProperty ("role", "");
        setProperty (copy, "background", juce::var (clear));
        setProperty (copy, "gradient", juce::var());
        setProperty (copy, "bounds",
                     juce::Array<juce::var> { selectionBox.getX(), selectionBox.getY(),
                                              selectionBox.getWidth(), selectionBox.getHeight() });
        layer = copy;
        if (!pill)
            pill = copy;
    }
    // Nothing has been painted yet, so giving up here leaves the strip as it was.
    if (!pill || selectionBox.getWidth() <= 0 || selectionBox.getHeight() <= 0 || !selectedColour ||
        !otherColour)
        return;

    // The selected text takes the ink of the pill's first border with a positive width, or tab 0's
    // text colour when there is none.
    auto chosen = *selectedColour;
    if (const auto* borders = (*pill)["borders"].getArray())
    {
        for (const auto& border : *borders)
        {
            if (readFloat (border["width"]) > 0.0f)
            {
                chosen = rgbText (readInk (border["ink"]));
                break;
            }
        }
    }
    // The arrays owners and strip.texts were filled together, so index i means the same text in
    // both.
    for (int i = 0; i < strip.texts.size(); ++i)
        setProperty (strip.texts.getReference (i), "colour", owners[i] == selected ? chosen : *otherColour);

    juce::Graphics::ScopedSaveState saved (g);
    paintClipped (g, scene, values, region, layers, strip.texts);
}
} // namespace corvane::drawing
