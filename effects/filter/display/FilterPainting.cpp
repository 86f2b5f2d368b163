/*
 * Paints the filter's response graph, peak meters and sliders into a juce::Graphics from juce::var
 * descriptions of rectangles, inks and line widths, with the live values passed as arguments.
 * Nothing is kept here between calls. The graph takes its levels from the functions in
 * ResponseGraph.h for both curve and handle, which keeps the two together. Later shapes cover
 * earlier ones, so the order of drawing steps within a painter matters.
 */
#include "effects/filter/display/FilterPainting.h"

#include "design/tokens/TokenLookup.h"
#include "effects/face/FaceValue.h"
#include "effects/filter/display/ResponseGraph.h"
#include "plugin/drawing/Scene.h"

#include <algorithm>
#include <cmath>

namespace corvane::filter
{
namespace
{
constexpr tokens::Layer pluginLayer = 1;

juce::Colour focusRing()
{
    return tokens::colour ("--value-arc", pluginLayer);
}
/** A style's colour member with the style's "opacity" applied. */
juce::Colour faded (const juce::var& style, const char* member)
{
    const auto colour = inkOf (style[member]);
    const auto opacity = style.hasProperty ("opacity") ? drawing::readFloat (style["opacity"]) : 1.0f;
    // The upper limit stops an opacity above 1 from wrapping in the cast: alpha 255 at 1.5 gives
    // 382, which as a byte would be 126. At 0.4 the result is 102.
    return colour.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (colour.getAlpha() * opacity)));
}

/** A "dash" text ("4px, 6px") as lengths; none for empty or "none". */
juce::Array<float> dashesOf (const juce::var& dash)
{
    juce::Array<float> lengths;
    // This drops the letters p and x wherever they stand, so "4px, 6px" becomes "4, 6". A missing
    // member reads as empty text and gives no lengths.
    const auto text = dash.toString().removeCharacters ("px");
    if (text.trim().isEmpty() || text.trim() == "none")
        return lengths;
    // Comma and space both end a token, so "4, 6" has an empty piece in the middle that must not
    // count as a length of 0.
    for (const auto& piece : juce::StringArray::fromTokens (text, ", ", {}))
        if (piece.isNotEmpty())
            lengths.add (piece.getFloatValue());
    return lengths;
}

// Evaluates the response at the cutoff itself, so the handle rides on the curve. For type 3 that
// level is the -120 dB floor and the handle sits near y 256.
juce::Point<float> handlePoint (double cutoff, double resonance, int type, int slope)
{
    return { (float) graphXOf (cutoff),
             (float) dbToGraphY (responseDb (cutoff, cutoff, resonance, type, slope)) };
}
} // namespace

void paintGraph (juce::Graphics& g, const juce::var& graph, double cutoff, double resonance, int type,
                 int slope, bool focused)
{
    const auto& styles = graph["styles"];
    juce::Graphics::ScopedSaveState saved (g);
    // Added before the clip, so the clip path and all later coordinates are in graph units.
    g.addTransform (drawing::graphTransformOf (graph));
    auto clip = juce::Drawable::parseSVGPath (graph["clip"]["d"].toString());
    clip.applyTransform (juce::AffineTransform::scale (0.96f, 1.0f));
    g.reduceClipRegion (clip);

    g.setColour (faded (styles["bg"], "fill"));
    g.fillRect (0.0f, 0.0f, 560.0f, 410.0f);
    g.setColour (faded (styles["grid"], "stroke"));
    const float gridWidth = drawing::readFloat (styles["grid"]["strokeWidth"]);
    for (int i = 0; i < 28; ++i)
        g.drawLine ((float) (20 * i), 0.0f, (float) (20 * i), 410.0f, gridWidth);

    juce::Path spectrum, response;
    for (int i = 0; i <= 280; ++i)
    {
        const double x = 2.0 * i;
        // The inverse of graphXOf with its 64 and 438 written out: a change to that axis must be
        // made here too, or the curve slides away from the handle. Unlike frequencyAtGraphX it
        // isn't clamped, so x 0 gives about 7.3 Hz and the curve runs on left of the 20 Hz mark.
        const double f = 20.0 * std::pow (1000.0, (x - 64.0) / 438.0);
        const double spread = std::log (f / 120.0) / 1.5;
        double whole = 0.0;
        // A fraction derived from the index alone, so the ragged edge comes out the same at each
        // repaint instead of flickering.
        const double noise = 55.0 * std::modf (std::abs (std::sin (127.1 * i) * 43758.5453), &whole);
        const double hump = std::clamp (290.0 - 70.0 * std::exp (-spread * spread) - noise, 100.0, 330.0);
        const double level = dbToGraphY (responseDb (f, cutoff, resonance, type, slope));
        const juce::Point<float> s ((float) x, (float) hump), r ((float) x, (float) level);
        if (i == 0)
        {
            spectrum.startNewSubPath (s);
            response.startNewSubPath (r);
        }
        else
        {
            spectrum.lineTo (s);
            response.lineTo (r);
        }
    }
    // Takes the path by value: the copy is closed along the bottom for filling, while the open
    // original can still be stroked without lines down the sides.
    const auto closed = [] (juce::Path open)
    {
        open.lineTo (560.0f, 410.0f);
        open.lineTo (0.0f, 410.0f);
        open.closeSubPath();
        return open;
    };
    g.setColour (faded (styles["spectrum"], "fill"));
    g.fillPath (closed (spectrum));
    g.setColour (faded (styles["spectrum"], "stroke"));
    g.strokePath (spectrum, juce::PathStrokeType (drawing::readFloat (styles["spectrum"]["strokeWidth"])));

    g.setColour (inkOf (styles["fill"]["fill"]));
    g.fillPath (closed (response));
    g.setColour (faded (styles["line"], "stroke"));
    const juce::PathStrokeType line (drawing::readFloat (styles["line"]["strokeWidth"]));
    const auto dashes = dashesOf (styles["line"]["dash"]);
    if (dashes.isEmpty())
    {
        g.strokePath (response, line);
    }
    else
    {
        juce::Path dashed;
        // The result is the outline of the dashes, so it is filled, not stroked. JUCE reads the
        // lengths as alternating dash and gap.
        line.createDashedStroke (dashed, response, dashes.data(), dashes.size());
        g.fillPath (dashed);
    }

    const auto at = handlePoint (cutoff, resonance, type, slope);
    const auto circle = juce::Rectangle<float> (18.0f, 18.0f).withCentre (at);
    g.setColour (inkOf (styles["handle"]["fill"]));
    g.fillEllipse (circle);
    g.setColour (inkOf (styles["handle"]["stroke"]));
    g.drawEllipse (circle, drawing::readFloat (styles["handle"]["strokeWidth"]));
    if (focused)
    {
        g.setColour (focusRing());
        g.drawEllipse (juce::Rectangle<float> (26.0f, 26.0f).withCentre (at), 3.0f);
    }
}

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
    // The bar moves inside the border only: with height 100, border 2 and a peak at -24 dB, travel
    // is 96 and the bar takes the lower 48. The limit at 0 covers a border thicker than half the
    // meter.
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
            // Empty slots are dropped before the margin is added, since growing an empty rectangle
            // by 8 would give a 16 x 16 patch.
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
        // The clip rounds the accent's ends to the track. It must be undone before the thumb is
        // painted, or a thumb taller than the track would lose its top and bottom.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shape);
        g.setColour (inkOf (style["accent"]));
        g.fillRect (track.withWidth (bounds.getWidth() * v));
    }
    const float thumb = drawing::readFloat (style["thumb"]);
    const float inset = drawing::readFloat (style["border"]);
    // The thumb travels the width less its own size and so stays within the bounds. The accent
    // uses the full width, yet ends under the thumb: at 0.25 with width 180 and thumb 30 it ends
    // at 45, and the thumb spans 37.5 to 67.5.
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
