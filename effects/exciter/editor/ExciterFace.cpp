/*
 * Draws the exciter's face in its own 1536 by 1024 units from two sources: the face table behind
 * drawing::faceValue(), which gives places, inks and texts, and a FaceState holding the values of
 * the moment. paintFace runs the backdrop pass, which calls back into paintSlot for the named
 * slots, and then lays the texts on top. The graph and the bars show measured levels once a valid
 * analysis is present and a synthetic picture computed from the settings until then. dirtyRegions
 * reads the same table to tell the editor what to repaint, so its rectangles have to follow the
 * places painted here.
 */
#include "effects/exciter/editor/ExciterFace.h"

#include "effects/face/FaceHash.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceSlots.h"
#include "effects/face/FaceText.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/FaceValue.h"
#include "effects/face/FrequencyHandle.h"
#include "plugin/drawing/Scene.h"
#include "plugin/drawing/StaticLayerCache.h"

#include <cmath>

namespace corvane::exciter::painting
{
namespace
{

// Rounding down instead of towards zero keeps the result in 0 up to 1 for negative input too:
// -0.25 gives 0.75.
double frac (double v)
{
    return v - std::floor (v);
}

/** The pseudo-random wobble of point i of the synthetic curves. */
double wobble (int i)
{
    // The value depends on i alone, so the curves hold still from one paint to the next. Point 0
    // gives exactly 0.
    return frac (std::sin (127.1 * i) * 43758.5453);
}

// Scales the alpha the colour already has instead of replacing it, so a half transparent ink at
// opacity 0.5 ends at a quarter.
juce::Colour withOpacity (juce::Colour colour, float opacity)
{
    return colour.withMultipliedAlpha (juce::jlimit (0.0f, 1.0f, opacity));
}

// A style without the member counts as fully opaque; reading the missing value as a number could
// make the shape vanish.
float opacityOf (const juce::var& style, const char* member)
{
    return style.hasProperty (member) ? drawing::readFloat (style[member]) : 1.0f;
}

/** An ink, or a horizontal gradient across the area with every stop, at the opacity. */
juce::FillType fillOf (const juce::var& ink, juce::Rectangle<float> area, float opacity)
{
    // An ink without stops, or with an empty list, falls through to the plain colour below, so
    // getFirst and getLast have a stop to read.
    if (const auto* stops = ink["gradient"].getArray(); stops != nullptr && !stops->isEmpty())
    {
        // Both ends share the same y, which makes the gradient horizontal. The first and last
        // stops colour the outer edges, so a first stop at 0.2 leaves a flat colour from 0 to 0.2.
        juce::ColourGradient gradient (
            withOpacity (drawing::colourFromSpec (stops->getFirst()["ink"]), opacity), area.getX(),
            area.getY(), withOpacity (drawing::colourFromSpec (stops->getLast()["ink"]), opacity),
            area.getRight(), area.getY(), false);
        // The outer stops are added again at their own offsets, since the constructor placed them
        // at 0 and 1. The clamp keeps each offset in the range addColour accepts.
        for (const auto& stop : *stops)
            gradient.addColour (juce::jlimit (0.0, 1.0, (double) drawing::readFloat (stop["offset"])),
                                withOpacity (drawing::colourFromSpec (stop["ink"]), opacity));
        return juce::FillType (gradient);
    }
    return juce::FillType (withOpacity (drawing::colourFromSpec (ink), opacity));
}

// A missing member or a plain string is no ink, and the caller then leaves out that fill or
// outline.
bool hasInk (const juce::var& ink)
{
    return ink.isObject();
}

/** The level of harmonic k (1 .. 8) as a share of 0 .. 1 of the analysis' -90 .. 0 dB. */
double harmonicShare (const Analysis& analysis, int k)
{
    // k counts from 1 while the array counts from 0. A level of -45 dB gives (-45 + 90) / 90 =
    // 0.5, and anything under -90 dB gives 0.
    return juce::jlimit (0.0, 1.0, (analysis.harmonicLevels[(size_t) k - 1] + 90.0) / 90.0);
}

// Callers dereference state.analysis only after this returns true; otherwise they draw from the
// settings.
bool analysed (const FaceState& state)
{
    return state.analysis != nullptr && state.analysis->valid;
}

/** The number that ends a slot name ("bar3" is 3). */
int slotNumber (const juce::String& name)
{
    // Digits are joined wherever they stand in the name, so a slot name can carry just one number.
    // A name without digits gives 0.
    return name.retainCharacters ("0123456789").getIntValue();
}

// Looks for a colour that the current selection gives to text number index, and falls back to the
// text's own colour. Either way the result is made opaque.
juce::Colour textColour (const juce::var& item, int index, const juce::var& variants,
                         const LayerState& layers)
{
    const std::pair<const char*, int> keys[] = { { "mode", layers.mode },
                                                 { "target", layers.target },
                                                 { "character", layers.character },
                                                 { "ab", layers.compareSlot },
                                                 { "auto", layers.autoGainOff } };
    // The variant tables name a text by its position in the face's list, so moving a text there
    // means renumbering these entries as well.
    const juce::Identifier name { juce::String (index) };
    // The first key with an entry for this text wins, so mode goes before target and the later
    // ones. The view has no say in text colours.
    for (const auto& [key, value] : keys)
        if (auto* entry = variants[key][juce::Identifier (juce::String (value))].getDynamicObject();
            entry != nullptr && entry->hasProperty (name))
            return drawing::parseCssColour (entry->getProperty (name).toString()).withAlpha (1.0f);
    return drawing::parseCssColour (item["colour"].toString()).withAlpha (1.0f);
}

// Takes the last part of a region's owner name. Whatever is neither "low" nor "high" reads as
// excitement.
double parameterOf (const FaceState& state, const juce::String& id)
{
    if (id == "low")
        return state.low;
    if (id == "high")
        return state.high;
    return state.excitement;
}
} // namespace

// The backdrop key is built from this list, so a selection that changes a static layer has to
// appear in it, or a cached picture of another selection could be shown.
std::vector<drawing::VariantKey> LayerState::keys() const
{
    return { { "mode", mode }, { "target", target },  { "character", character },
             { "view", view }, { "ab", compareSlot }, { "auto", autoGainOff } };
}

// The 1000 is 20 kHz over 20 Hz. At 632 Hz the logarithms give one half, so x is 60 + 355 = 415.
// The frequency must be above zero, and the result is not clamped to the graph.
float graphX (double hertz)
{
    return (float) (60.0 + 710.0 * std::log (hertz / 20.0) / std::log (1000.0));
}

// The 36 dB range covers 220 units, about 6.1 per dB, and y grows downwards: 0 dB lies at 30 + 12
// * 220 / 36 = 103.3.
float graphY (double decibels)
{
    return (float) (30.0 + (12.0 - juce::jlimit (-24.0, 12.0, decibels)) * 220.0 / 36.0);
}

// Works in decibels and converts at the end, so graphY's clamp holds every point inside the graph.
// Each bump is a bell over the logarithm of frequency and therefore looks symmetrical on the axis.
// The analysis is not consulted.
std::array<Curve, 3> responseCurves (const FaceState& s)
{
    std::array<Curve, 3> curves {};
    for (int i = 0; i < curvePoints; ++i)
    {
        // The 241 points span 240 steps, so the last lands on 20 kHz and point 120 on 632 Hz.
        // Paths and handles rely on the same spacing.
        const double f = 20.0 * std::pow (1000.0, i / 240.0);
        const double n = wobble (i);
        // No setting enters here: a hump around 55 Hz, a tilt that reaches almost 7 dB by the last
        // point, and up to 8 dB of wobble.
        const double rest =
            25.0 * std::exp (-std::pow (std::log (f / 55.0) / 0.9, 2.0)) - 20.0 + 8.0 * n - i / 35.0;
        // Rises from the -24 dB floor around airHz. With high at 65 the bump is 13 dB, which puts
        // its top at -11 dB before the wobble.
        const double air =
            (s.high / 100.0 * 20.0) * std::exp (-std::pow (std::log (f / s.airHz) / 1.7, 2.0)) - 24.0 +
            4.0 * n;
        // Two bumps on a -17 dB base, without wobble so that the line stays smooth. Low at 20 adds
        // 8.4 dB at bodyHz, and high at 65 adds 16.9 dB at airHz.
        double response = (s.low / 100.0 * 42.0) * std::exp (-std::pow (std::log (f / s.bodyHz) / 0.8, 2.0)) -
                          17.0 +
                          (s.high / 100.0 * 26.0) * std::exp (-std::pow (std::log (f / s.airHz) / 0.85, 2.0));
        // Delta scales the height above the floor, not the decibel value itself: 0 dB at an
        // excitement of 48 becomes 24 * 0.48 - 24 = -12.48 dB, and at 0 the line lies on the
        // floor.
        if (s.layers.view == 2)
            response = (response + 24.0) * s.excitement / 100.0 - 24.0;
        curves[0][(size_t) i] = graphY (rest);
        curves[1][(size_t) i] = graphY (air);
        curves[2][(size_t) i] = graphY (response);
    }
    return curves;
}

juce::String peakText (float peak)
{
    const double level = drawing::meterDecibels (peak);
    // Testing the peak itself settles zero without depending on what the conversion returns for
    // it.
    if (peak <= 0.0f || level < -99.0)
        return "-inf dB";
    return juce::String (level, 1) + " dB";
}

// Draws the grid first and then one of two pictures: the harmonic bars for view 1, or the
// spectrum, the response line and the two handles for the other views.
void paintGraph (juce::Graphics& g, const FaceState& state)
{
    // Saved before the transform is added, so both ways out of the method hand the context back in
    // face units.
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (drawing::graphTransform());
    const auto face = drawing::faceValue();
    const auto styles = face["graph"]["styles"];

    const auto grid = styles["grid"];
    g.setColour (withOpacity (drawing::colourFromSpec (grid["stroke"]), opacityOf (grid, "opacity")));
    // Lines are one unit thick, and the half unit taken off centres them on their level or
    // frequency.
    for (const double db : { 12.0, 0.0, -12.0, -24.0 })
        g.fillRect (juce::Rectangle<float> (60.0f, graphY (db) - 0.5f, 710.0f, 1.0f));
    for (const double hz : { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
        g.fillRect (juce::Rectangle<float> (graphX (hz) - 0.5f, 30.0f, 1.0f, 220.0f));

    const auto response = styles["response"];
    if (state.layers.view == 1)
    {
        const auto accent = drawing::colourFromSpec (face["sliderStyle"]["accent"]);
        for (int k = 1; k <= Analysis::harmonicCount; ++k)
        {
            // The synthetic height falls with k and grows with the harmonics setting: at 62, bar 1
            // is 138 * 0.917 = 126.5 units and bar 8 is 49.5.
            const double h = analysed (state) ? harmonicShare (*state.analysis, k) * 138.0
                                              : (150.0 - 12.0 * k) * (state.harmonics / 120.0 + 0.4);
            g.setColour (accent);
            // Bars stand on the floor at y 250 and grow upwards, hence 250 - h as the top. Bar 1
            // covers x 155 to 187.
            g.fillRect (juce::Rectangle<double> (75.0 * k + 80.0, 250.0 - h, 32.0, h).toFloat());
            g.setColour (drawing::colourFromSpec (response["stroke"]));
            g.setFont (drawing::uiFont (16.5f));
            // The box has the same centre as the bar, 75 * k + 96, and is drawn after it so that
            // the digit stays visible on the bar's foot.
            g.drawText (juce::String (k), juce::Rectangle<float> (75.0f * k + 76.0f, 223.0f, 40.0f, 22.0f),
                        juce::Justification::centred, false);
        }
        return;
    }

    // Needed with a valid analysis too, because the handles further down take their height from
    // curve 2.
    const auto curves = responseCurves (state);
    juce::Path top, line;
    for (int i = 0; i < curvePoints; ++i)
    {
        const float x = 60.0f + 710.0f * (float) i / 240.0f;
        float topY = 0.0f, responseY = 0.0f;
        if (analysed (state))
        {
            // Spreads the 241 points over the bands: point 120 reads band 128 and point 240 band
            // 255. The clamp keeps the index inside the arrays.
            const auto band =
                (size_t) juce::jlimit (0, Analysis::bands - 1, juce::roundToInt (255.0 * i / 240.0));
            const auto& shown = state.layers.view == 2 ? state.analysis->added : state.analysis->output;
            // Measured levels are drawn 6 dB higher than they are, so a band at -30 dB sits on the
            // floor and one at +6 dB touches the top. The response below gets the same lift, which
            // keeps the two comparable.
            topY = graphY (std::min (state.analysis->input[band] + 6.0, 12.0));
            responseY = graphY (std::min (shown[band] + 6.0, 12.0));
        }
        else
        {
            const auto idx = (size_t) i;
            // The smallest y is the highest curve. Lifting the response by 3 to 17 units here
            // keeps the spectrum's edge above the response line, except where the graph's top at y
            // 30 stops it.
            topY = std::max (30.0f, std::min ({ curves[0][idx], curves[1][idx],
                                                (float) (curves[2][idx] - 3.0 - 14.0 * wobble (i)) }));
            responseY = curves[2][idx];
        }
        i == 0 ? top.startNewSubPath (x, topY) : top.lineTo (x, topY);
        i == 0 ? line.startNewSubPath (x, responseY) : line.lineTo (x, responseY);
    }

    const auto spectrum = styles["spectrum"];
    const float opacity = opacityOf (spectrum, "opacity");
    // Closes a copy down to the floor for the fill. The original stays open, so the outline does
    // not run along the sides and bottom.
    auto area = top;
    area.lineTo (770.0f, 250.0f);
    area.lineTo (60.0f, 250.0f);
    area.closeSubPath();
    // Fill and outline share these bounds, so their gradients line up.
    const auto bounds = area.getBounds();
    g.setFillType (fillOf (spectrum["fill"], bounds, opacityOf (spectrum, "fillOpacity") * opacity));
    g.fillPath (area);
    g.setFillType (fillOf (spectrum["stroke"], bounds, opacityOf (spectrum, "strokeOpacity") * opacity));
    g.strokePath (top, juce::PathStrokeType (drawing::readFloat (spectrum["strokeWidth"])));

    g.setColour (withOpacity (drawing::colourFromSpec (response["stroke"]), opacityOf (response, "opacity")));
    const juce::PathStrokeType stroke (drawing::readFloat (response["strokeWidth"]));
    const auto dash = response["dash"].toString();
    if (dash.isNotEmpty() && dash != "none")
    {
        juce::Array<float> lengths;
        // A dash such as "4px, 3px" becomes "4, 3". Comma and space both split, which leaves an
        // empty part between them that must not become a length of 0.
        for (const auto& part : juce::StringArray::fromTokens (dash.removeCharacters ("px"), ", ", ""))
            if (part.isNotEmpty())
                lengths.add (part.getFloatValue());
        juce::Path dashed;
        // The lengths alternate dash and gap, and JUCE expects an even number of them. The result
        // is already an outline with the stroke's width, so it is filled, not stroked.
        stroke.createDashedStroke (dashed, line, lengths.getRawDataPointer(), lengths.size());
        g.fillPath (dashed);
    }
    else
        g.strokePath (line, stroke);

    // The handles sit on the synthetic response even while measured levels are drawn, so they move
    // with the settings and not with the audio.
    for (const auto& [hz, styleName] :
         { std::pair { state.bodyHz, "bodyHandle" }, std::pair { state.airHz, "airHandle" } })
    {
        const auto style = styles[styleName];
        const double t = std::log (hz / 20.0) / std::log (1000.0);
        // Finds the nearest curve point: 120 Hz gives t = 0.259 and point 62. The clamp covers
        // frequencies beyond the axis.
        const auto point = (size_t) juce::jlimit (0, 240, juce::roundToInt (240.0 * t));
        const juce::Rectangle<float> circle ((float) (60.0 + 710.0 * t) - 10.0f, curves[2][point] - 10.0f,
                                             20.0f, 20.0f);
        const float alpha = opacityOf (style, "opacity");
        // A style may bring a fill, an outline or both; the outline goes second so that the fill
        // does not cover its inner half.
        if (hasInk (style["fill"]))
        {
            g.setColour (withOpacity (drawing::colourFromSpec (style["fill"]), alpha));
            g.fillEllipse (circle);
        }
        if (hasInk (style["stroke"]))
        {
            g.setColour (withOpacity (drawing::colourFromSpec (style["stroke"]), alpha));
            g.drawEllipse (circle, drawing::readFloat (style["strokeWidth"]));
        }
    }
}

// Bar index shows harmonic index + 1 and grows up from the bottom of its bounds. Without analysis,
// bar 0 at harmonics 62 is 110 * 1.02 = 112.2 units high, so a bar can rise above 110.
void paintBar (juce::Graphics& g, int index, const FaceState& state)
{
    const auto item = drawing::at (drawing::faceValue()["bars"]["items"], index);
    const auto bounds = drawing::readRect (item["bounds"]);
    const double h = analysed (state) ? harmonicShare (*state.analysis, index + 1) * 110.0
                                      : (110.0 - 10.0 * index) * (state.harmonics / 100.0 + 0.4);
    juce::Path bar;
    // Only the two upper corners are rounded; the foot stays square.
    bar.addRoundedRectangle (bounds.getX(), bounds.getBottom() - (float) h, bounds.getWidth(), (float) h,
                             10.0f, 10.0f, true, true, false, false);
    g.setColour (drawing::colourFromSpec (item["fill"]));
    g.fillPath (bar);
}

void paintMeter (juce::Graphics& g, int index, float peak)
{
    const auto face = drawing::faceValue();
    const auto bounds = drawing::readRect (drawing::at (face["meters"], index)["bounds"]);
    const auto style = face["sliderStyle"];
    juce::Path shape;
    shape.addRoundedRectangle (bounds, bounds.getHeight() / 2.0f);
    g.setColour (drawing::colourFromSpec (style["track"]));
    g.fillPath (shape);
    const auto fraction = drawing::meterFraction (peak);
    // An empty meter still shows its track, which is painted before this return.
    if (fraction <= 0.0f)
        return;
    const juce::Graphics::ScopedSaveState saved (g);
    // Clipping to the track's shape rounds the left end of the level while its moving edge stays
    // straight. The saved state lifts the clip again for whatever is painted next.
    g.reduceClipRegion (shape);
    g.setColour (drawing::colourFromSpec (style["accent"]));
    g.fillRect (bounds.withWidth (bounds.getWidth() * fraction));
}

// Picks the painter from the start of the slot's name and draws nothing for a name it does not
// know, or for a slider without a parameter tree.
void paintSlot (juce::Graphics& g, const juce::String& name, const FaceState& state)
{
    if (name == "graph")
        paintGraph (g, state);
    else if (name.startsWith ("slider") && state.tree != nullptr)
    {
        const int n = slotNumber (name);
        // The clamp protects the two-entry array; the slider number itself is passed on as it was
        // read.
        drawing::paintSceneSlider (g, n, *state.tree, state.sliders[(size_t) juce::jlimit (0, 1, n)]);
    }
    else if (name.startsWith ("meter"))
        paintMeter (g, slotNumber (name), state.peaks[(size_t) juce::jlimit (0, 1, slotNumber (name))]);
    else if (name.startsWith ("bar"))
        paintBar (g, slotNumber (name), state);
}

// Walks the table in order, because the position i also selects the text's colour. Live readouts
// get their text and area from the state, and other texts mostly keep those of the table.
void paintTexts (juce::Graphics& g, const FaceState& state)
{
    const auto face = drawing::faceValue();
    const auto* items = face["texts"].getArray();
    if (items == nullptr)
        return;
    const auto variants = face["textVariants"];
    int outputs = 0;
    for (int i = 0; i < items->size(); ++i)
    {
        const auto& item = items->getReference (i);
        const auto owner = item["owner"].toString();
        const bool readout = (bool) item["readout"];
        const bool output = readout && owner == "exciter.region.output";
        // Output readouts are numbered by appearance, the first taking peak 0. Counting has to
        // come before the clip test, or a repaint of the second one alone would show the first
        // channel's peak.
        const int n = output ? outputs++ : 0;
        const float x = drawing::readFloat (item["x"]), y = drawing::readFloat (item["y"]);
        const float w = drawing::readFloat (item["width"]), h = drawing::readFloat (item["height"]);
        const bool boxed = item.hasProperty ("box");
        const auto box = drawing::readRect (item["box"]);
        // The reach is wider than the table's text because a live value or preset name can be
        // longer than the text it replaces.
        const auto reach = boxed && box.getWidth() > 0.0f
                               ? box.expanded (40.0f)
                               : juce::Rectangle<float> (x - 200.0f, y - 10.0f, w + 400.0f, h + 20.0f);
        if (!drawing::clipIntersects (g, reach))
            continue;

        auto text = item["text"].toString();
        juce::Rectangle<float> area (x, y, w + 32.0f, h);
        auto justification = juce::Justification::centredLeft;
        bool fitted = !readout;
        // A readout whose owner matches no branch keeps the table's text, left aligned.
        if (readout)
        {
            if (owner == "exciter.parameter.harmonics" || owner == "exciter.parameter.mix")
            {
                text = drawing::formatNumber (owner.endsWith ("mix") ? state.mix : state.harmonics, 1) + " %";
                // The right edge stays at x + w while the text grows to the left: x 500 and w 60
                // give an area from 360 to 560. dirtyRegions counts on this for the output
                // readouts.
                area = { x + w - 200.0f, y, 200.0f, h };
                justification = juce::Justification::centredRight;
            }
            else if (owner.startsWith ("exciter.region.") && owner != "exciter.region.output")
            {
                text = drawing::formatNumber (
                           parameterOf (state, owner.fromLastOccurrenceOf (".", false, false)), 1) +
                       " %";
                // Centred on the middle of the table's text, so a change in length spreads to both
                // sides.
                area = { x + w / 2.0f - 150.0f, y, 300.0f, h };
                justification = juce::Justification::centred;
            }
            else if (output)
            {
                text = peakText (state.peaks[(size_t) juce::jlimit (0, 1, n)]);
                area = { x + w - 200.0f, y, 200.0f, h };
                justification = juce::Justification::centredRight;
            }
            else if (owner == "exciter.parameter.bodyHz.control" ||
                     owner == "exciter.parameter.airHz.control")
            {
                // The air readout stops at airLimit although the parameter may be higher: 16000 Hz
                // with a limit of 15435 reads "15.435 kHz".
                text = drawing::frequencyText (
                    owner.contains ("bodyHz") ? state.bodyHz : std::min (state.airLimit, state.airHz));
                area = box;
                justification = juce::Justification::centred;
            }
        }
        else if (const auto align = item["align"].toString(); align.isNotEmpty())
        {
            // Placed by the table as designed, in the font's own width.
            area = { x, y, w, h };
            justification = align == "centre"  ? juce::Justification::centred
                            : align == "right" ? juce::Justification::centredRight
                                               : juce::Justification::centredLeft;
            fitted = false;
        }
        else if (owner == "exciter.preset" && !text.containsChar ((juce::juce_wchar) 0x2304))
        {
            // A preset text that holds the character U+2304, or that has an align of its own, does
            // not get here and keeps the table's text.
            text = state.presetName;
            area = { x + w / 2.0f - 150.0f, y, 300.0f, h };
            justification = juce::Justification::centred;
            fitted = false;
        }
        g.setColour (textColour (item, i, variants, state.layers));
        const bool left = justification == juce::Justification::centredLeft;
        // The width w is handed over only for a static, left aligned text without an align; every
        // other text passes 0.
        drawing::paintSymbolGlyph (g, text, area, drawing::fontFromSpecCached (item), justification,
                                   fitted && left ? w : 0.0f);
    }
}

void paintFace (juce::Graphics& g, const FaceState& state, plugin::StaticLayerCache& cache)
{
    drawing::FaceLayerPass pass;
    // Has to be set before the lookup below, which copies the keys when it is created.
    pass.keys = state.layers.keys();
    // Holding the state by reference is enough, as the pass lives no longer than this call.
    pass.slotPainter = [&state] (juce::Graphics& sg, const juce::String& name, const juce::var&)
    { paintSlot (sg, name, state); };
    // The glow ring is the ring overlay's to draw, above the knob panel.
    const auto variants = drawing::faceValue()["variants"];
    pass.variantLookup = [keys = pass.keys, variants] (const juce::var& layer, int index)
    {
        if (layer["class"].toString().contains ("ex-central-knob::before"))
            return juce::var();
        return drawing::variantLayer (variants, layer, index, keys);
    };
    drawing::paintFaceBackdrop (g, pass, cache, { 1536.0f, 1024.0f });
    paintTexts (g, state);
}

// Lists the slots in table order, then the readouts. The editor's analysis repaints are compared
// with this list, order included.
std::vector<juce::Rectangle<int>> dirtyRegions()
{
    const auto face = drawing::faceValue();
    std::vector<juce::Rectangle<int>> regions;
    if (const auto* layers = face["layers"].getArray())
        for (const auto& layer : *layers)
        {
            const auto name = layer["name"].toString();
            // Sliders are left out because they follow parameters, and a parameter change repaints
            // the whole face.
            if (layer["kind"].toString() == "slot" &&
                (name == "graph" || name.startsWith ("meter") || name.startsWith ("bar")))
                regions.push_back (
                    drawing::readRect (layer["bounds"]).expanded (8.0f).getSmallestIntegerContainer());
        }
    if (const auto* texts = face["texts"].getArray())
        for (const auto& item : *texts)
            if ((bool) item["readout"] && item["owner"].toString() == "exciter.region.output")
            {
                const float x = drawing::readFloat (item["x"]), y = drawing::readFloat (item["y"]);
                const float w = drawing::readFloat (item["width"]), h = drawing::readFloat (item["height"]);
                // This is the 200 unit area paintTexts uses for an output readout, grown by 4 on
                // each side: x 500 and w 60 give 356 to 564. Change both together, or old digits
                // may stay on screen.
                regions.push_back (juce::Rectangle<float> (x + w - 204.0f, y - 4.0f, 208.0f, h + 8.0f)
                                       .getSmallestIntegerContainer());
            }
    return regions;
}
} // namespace corvane::exciter::painting
