#include "effects/filter/display/FilterPainting.h"

#include "design/tokens/TokenLookup.h"
#include "effects/filter/display/ResponseGraph.h"
#include "plugin/drawing/Scene.h"

#include <algorithm>

namespace corvane::filter
{
namespace
{
constexpr tokens::Layer pluginLayer = 1;

juce::Colour focusRing()
{
    return tokens::colour ("--value-arc", pluginLayer);
}
} // namespace

juce::Colour inkOf (const juce::var& spec)
{
    return spec.isString() ? drawing::parseCssColour (spec.toString()) : drawing::colourFromSpec (spec);
}

void paintMeter (juce::Graphics& g, const juce::var& meter, double value)
{
    const auto bounds = drawing::readRect (meter["bounds"]);
    const float border = drawing::readFloat (meter["border"]);
    const auto fraction = (float) meterFraction (value);
    g.setColour (inkOf (meter["well"]));
    g.fillRect (bounds);
    const float travel = std::max (bounds.getHeight() - 2.0f * border, 0.0f);
    g.setColour (inkOf (meter["grid"]));
    g.fillRect (
        juce::Rectangle<float> (bounds.getX() + border, bounds.getY() + border + travel * (1.0f - fraction),
                                std::max (bounds.getWidth() - 2.0f * border, 0.0f), travel * fraction));
    g.setColour (inkOf (meter["borderInk"]));
    g.drawRect (bounds, border);
}

juce::Rectangle<int> meterArea (const juce::var& layers)
{
    juce::Rectangle<float> area;
    if (const auto* list = layers.getArray())
        for (const auto& layer : *list)
        {
            const auto bounds = drawing::readRect (layer["bounds"]);
            if (layer["kind"].toString() != "slot" || !layer["name"].toString().startsWith ("meter") ||
                bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
                continue;
            area = area.isEmpty() ? bounds : area.getUnion (bounds);
        }
    return area.isEmpty() ? juce::Rectangle<int>() : area.expanded (8.0f).getSmallestIntegerContainer();
}

bool sliderIsActive (int index, int modulationActive)
{
    return index != 0 || modulationActive != 0;
}

void paintSlider (juce::Graphics& g, const juce::var& style, const juce::var& slider, double value,
                  bool active, bool focused)
{
    const auto bounds = drawing::readRect (slider["bounds"]);
    const auto v = (float) std::clamp (value, 0.0, 1.0);
    const float cy = bounds.getCentreY();
    const float trackHeight = drawing::readFloat (style["height"]);
    const juce::Rectangle<float> track (bounds.getX(), cy - trackHeight / 2.0f, bounds.getWidth(),
                                        trackHeight);
    juce::Path shape;
    shape.addRoundedRectangle (track, trackHeight / 2.0f);
    g.setColour (inkOf (style["track"]));
    g.fillPath (shape);
    if (v > 0.0f)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shape);
        g.setColour (inkOf (style["accent"]));
        g.fillRect (track.withWidth (bounds.getWidth() * v));
    }
    const float thumb = drawing::readFloat (style["thumb"]);
    const float inset = drawing::readFloat (style["border"]);
    const juce::Rectangle<float> circle (bounds.getX() + (bounds.getWidth() - thumb) * v, cy - thumb / 2.0f,
                                         thumb, thumb);
    g.setColour (inkOf (style["thumbBorder"]));
    g.fillEllipse (circle);
    g.setColour (inkOf (style[active ? "thumbFill" : "thumbDisabled"]));
    g.fillEllipse (circle.reduced (inset));
    if (focused)
    {
        g.setColour (focusRing());
        g.drawEllipse (circle.expanded (3.0f), 2.0f);
    }
}
} // namespace corvane::filter
