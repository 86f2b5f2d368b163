/*
 * Draws the sliders and level meters that the current theme's face description lists, and works
 * out the areas to repaint for meters and graph layers. The painters for scene sliders and meters
 * look up their entry by index through faceValue() at each call, so a change of theme shows at the
 * next paint. paintCappedMeter takes its box, level and body colour from its arguments instead.
 * The two bounds functions collect rectangles and hand them to repaintUnion.
 */
#include "effects/face/FaceSlots.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"
#include "effects/face/FaceControlParts.h"
#include "effects/face/FaceValue.h"

#include <cmath>

namespace corvane::drawing
{
namespace
{
/** The union of the positive rectangles grown by 4, as the smallest integer rectangle. */
juce::Rectangle<int> repaintUnion (const juce::Array<juce::Rectangle<float>>& areas)
{
    juce::Rectangle<float> total;
    bool any = false;
    for (const auto& area : areas)
    {
        if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
            continue;
        // The first area kept replaces the empty total, so the union starts from that area and not
        // from the origin.
        total = any ? total.getUnion (area) : area;
        any = true;
    }
    // A single area (10.5, 20, 30, 40) grows to (6.5, 16, 38, 48) and comes out as (6, 16, 39,
    // 48).
    return total.expanded (4.0f).getSmallestIntegerContainer();
}
} // namespace

void paintSceneSlider (juce::Graphics& g, int index, juce::AudioProcessorValueTreeState& tree,
                       const juce::Component* slider)
{
    const auto face = faceValue();
    const auto entry = at (face["sliders"], index);
    const auto style = face["sliderStyle"];
    const auto bounds = readRect (entry["bounds"]);
    auto* parameter = tree.getParameter (faceParameterId (entry["id"].toString()));
    // An entry that is not an object passes the assertion. One whose id the tree lacks fails it,
    // and is drawn at 0 where assertions are off.
    jassert (parameter != nullptr || !entry.isObject());
    const auto p = parameter != nullptr ? juce::jlimit (0.0f, 1.0f, parameter->getValue()) : 0.0f;
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const bool vertical = (bool) entry["vertical"];
    // A style "height" gives a thin track through the middle of the bounds; without it the track fills them.
    const auto thickness = readFloat (style["height"]);
    const auto t = thickness > 0.0f ? thickness : (vertical ? w : h);
    const auto r = t / 2.0f;
    const auto trackBox = vertical ? juce::Rectangle<float> (x + w / 2.0f - r, y, t, h)
                                   : juce::Rectangle<float> (x, y + h / 2.0f - r, w, t);

    juce::Path track;
    track.addRoundedRectangle (trackBox, r);
    g.setColour (colourFromSpec (style["track"]));
    g.fillPath (track);
    // The clip gives the accent the track's round ends, and is undone with this block so that a
    // thumb wider than the track is not cut. A vertical track 100 high at 0.25 loses its top 75.
    if (p > 0.0f)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (track);
        g.setColour (colourFromSpec (style["accent"]));
        g.fillRect (vertical ? trackBox.withTrimmedTop ((1.0f - p) * h) : trackBox.withWidth (w * p));
    }

    // The thumb travels the length less its own size, which keeps it inside the bounds: in a width
    // of 100, a thumb of 20 at 0.25 lies from 20 to 40. The accent's edge, here at 25, stays under
    // it at any value.
    const auto d = readFloat (style["thumb"]), b = readFloat (style["border"]);
    const auto thumb = vertical
                           ? juce::Rectangle<float> (x + w / 2.0f - d / 2.0f, y + h - d - (h - d) * p, d, d)
                           : juce::Rectangle<float> (x + (w - d) * p, y + h / 2.0f - d / 2.0f, d, d);
    // The border is a full disc with the fill laid over it, smaller by b on each side: a thumb of
    // 12 with a border of 2 has a fill of 8.
    g.setColour (colourFromSpec (style["thumbBorder"]));
    g.fillEllipse (thumb);
    g.setColour (colourFromSpec (style["thumbFill"]));
    g.fillEllipse (
        thumb.withSizeKeepingCentre (std::max (d - 2.0f * b, 0.0f), std::max (d - 2.0f * b, 0.0f)));

    if (slider != nullptr && slider->hasKeyboardFocus (false))
    {
        g.setColour (tokens::colour ("--value-arc", kit::themeIsDorvik()));
        g.drawEllipse (thumb.expanded (3.0f), 2.0f);
    }
}

float meterFraction (float level)
{
    // Zero, negative and NaN levels fail the test and skip the logarithm. A level of 0.1 is −20 dB
    // and gives 40 / 60, about 0.67.
    const auto db = level > 0.0f ? std::max (20.0f * std::log10 (level), -120.0f) : -120.0f;
    return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
}

void paintSceneMeter (juce::Graphics& g, int index, float level)
{
    const auto entry = at (faceValue()["meters"], index);
    const auto bounds = readRect (entry["bounds"]);
    g.setColour (colourFromSpec (entry["well"]));
    g.fillRect (bounds);
    const auto top = bounds.getY() + (1.0f - meterFraction (level)) * bounds.getHeight();
    g.setColour (colourFromSpec (entry["fill"]));
    g.fillRect (bounds.withTop (top));
}

void paintCappedMeter (juce::Graphics& g, juce::Rectangle<float> bounds, float levelDb, float cornerRadius,
                       juce::Colour bodyColour)
{
    const float t = juce::jlimit (0.0f, 1.0f, (levelDb + 48.0f) / 48.0f);
    const juce::Graphics::ScopedSaveState saved (g);
    juce::Path shape;
    shape.addRoundedRectangle (bounds, cornerRadius);
    g.reduceClipRegion (shape);
    // Body and cap add up to t of the height: at −24 dB a bar 100 high has a body of 40 under a
    // cap of 10. Up to t = 0.1 there is only the cap.
    const float body = bounds.getHeight() * juce::jmax (t - 0.1f, 0.0f);
    const float cap = bounds.getHeight() * juce::jmin (t, 0.1f);
    g.setColour (bodyColour);
    g.fillRect (bounds.withTop (bounds.getBottom() - body));
    g.setColour (juce::Colour (145, 115, 46));
    g.fillRect (bounds.withTop (bounds.getBottom() - body - cap).withHeight (cap));
}

juce::Rectangle<int> meterBounds()
{
    juce::Array<juce::Rectangle<float>> areas;
    if (const auto* meters = faceValue()["meters"].getArray())
        for (const auto& meter : *meters)
            areas.add (readRect (meter["bounds"]));
    return repaintUnion (areas);
}

juce::Rectangle<int> graphLayerBounds()
{
    juce::Array<juce::Rectangle<float>> areas;
    if (const auto* layers = faceValue()["layers"].getArray())
        for (const auto& layer : *layers)
            if (layer["kind"].toString() == "slot" && layer["name"].toString() == "graph")
                areas.add (readRect (layer["bounds"]));
    return repaintUnion (areas);
}
} // namespace corvane::drawing
