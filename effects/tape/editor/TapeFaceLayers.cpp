/*
 * Draws the face's artwork in two passes: the shared layer pass first, then the slider thumbs,
 * which therefore lie on top. For each layer a lookup picks the mix look and hands it on as the
 * base for the mode variants. The face description is read anew on each call, so these functions
 * keep no state of their own.
 */
#include "effects/tape/editor/TapeFaceLayers.h"

#include "effects/face/FaceLayers.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceValue.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/Scene.h"

namespace corvane::tape
{
namespace
{
/** The layer's other mix look: the first key of "mixAlt" shows its listed look only fully wet,
    any later one shows its replacement only fully dry. */
juce::var mixLayer (const juce::var& mixAlt, const juce::var& layer, int index, int mixState)
{
    auto* object = mixAlt.getDynamicObject();
    const juce::Identifier key { juce::String (index) };
    if (object == nullptr || !object->hasProperty (key))
        return layer;
    // The order of the keys carries meaning: putting another key at the front of "mixAlt" would
    // change which layer follows the fully wet rule.
    const bool first = object->getProperties().getName (0) == key;
    if (first)
        return mixState == 1 ? layer : object->getProperty (key);
    return mixState == -1 ? object->getProperty (key) : layer;
}
} // namespace

std::vector<drawing::VariantKey> modeKeys (const FaceModes& modes)
{
    return { { "char", modes.character }, { "sat", modes.saturation },   { "bias", modes.bias },
             { "noise", modes.noise },    { "ovs", modes.oversampling }, { "auto", modes.autoGain } };
}

int paintFaceLayers (juce::Graphics& g, int mixState, const FaceModes& modes, float sliderFraction)
{
    const auto face = drawing::faceValue();
    const auto mixAlt = face["mixAlt"], variants = face["variants"];
    drawing::FaceLayerPass pass;
    pass.keys = { { "char", modes.character }, { "sat", modes.saturation },   { "bias", modes.bias },
                  { "noise", modes.noise },    { "ovs", modes.oversampling }, { "auto", modes.autoGain } };
    pass.svgVectors = true;
    pass.clipToMargin = true;
    // The lookup captures locals by reference, pass among them, so it must not be used after this
    // call returns.
    pass.variantLookup = [&] (const juce::var& layer, int index)
    { return drawing::variantLayer (variants, mixLayer (mixAlt, layer, index, mixState), index, pass.keys); };
    const int painted = drawing::paintFaceLayers (g, pass);
    paintFaceSliders (g, sliderFraction);
    return painted;
}

void paintFaceSliders (juce::Graphics& g, float fraction)
{
    const auto* sliders = drawing::faceValue()["sliders"].getArray();
    if (sliders == nullptr)
        return;
    // NaN has to go before the clamp: jlimit's comparisons are false for it and would hand it back
    // unchanged.
    const auto f = juce::jlimit (0.0f, 1.0f, std::isfinite (fraction) ? fraction : 0.0f);
    for (const auto& slider : *sliders)
    {
        const auto bounds = drawing::readRect (slider["bounds"]);
        const auto w = drawing::readFloat (slider["thumbWidth"]),
                   h = drawing::readFloat (slider["thumbHeight"]);
        // The travel is the strip's width less the thumb's: a strip 100 wide with a thumb 20 wide
        // puts the left edge at 40 for f = 0.5 and at 80 for f = 1, flush with the right end.
        const juce::Rectangle<float> thumb (bounds.getX() + (bounds.getWidth() - w) * f,
                                            bounds.getCentreY() - h / 2.0f, w, h);
        if (!drawing::clipIntersects (g, thumb))
            continue;
        g.setColour (drawing::colourFromSpec (slider["ink"]));
        g.fillRoundedRectangle (thumb, w / 2.0f);
    }
}
} // namespace corvane::tape
