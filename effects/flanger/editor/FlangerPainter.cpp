/*
 * Paints the flanger face in design units. paintCanvas reads the layer state once, runs the
 * backdrop pass with it and then lays the scene's texts on top. The pass gets paintSlot as a
 * callback, which fills the named slots with the graph, the face sliders and the meters.
 * paintGraph puts the graph's own transform on the context and picks the time or the comb view by
 * the view member. Colours, sizes and stroke widths come mostly from the face's JSON values, while
 * readouts and curves are taken from the processor's parameters at each paint.
 */
#include "effects/face/FaceControlParts.h"
#include "effects/face/FaceLayers.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceSlots.h"
#include "effects/face/FaceText.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/FaceValue.h"
#include "effects/flanger/FlangerParameters.h"
#include "effects/flanger/editor/FlangerEditor.h"
#include "plugin/drawing/Scene.h"

#include <cmath>

namespace corvane::flanger
{
namespace
{
namespace face = ::corvane::drawing;

// Last parts of the "flanger.region." owners whose texts are live values. Each name also goes to
// rawValue as a parameter id, so an entry here needs a parameter with exactly that id.
const juce::StringArray knobReadouts { "rate",    "depth", "manual", "feedback", "lowCut",
                                       "highCut", "phase", "width",  "output",   "spread" };

// A style without the key counts as fully opaque, so the opacity factors can be multiplied without
// testing for each of them.
float opacityOf (const juce::var& style, const char* key)
{
    return style.hasProperty (key) ? face::readFloat (style[juce::Identifier (key)]) : 1.0f;
}

// Only an object counts as a colour; a missing key or a plain string means that the style has no
// such ink.
bool hasInk (const juce::var& style, const char* key)
{
    return style[juce::Identifier (key)].isObject();
}

// The two opacities multiply into the colour's own alpha: an opacity of 0.5 with a strokeOpacity
// of 0.4 leaves 0.2 of it.
juce::Colour strokeOf (const juce::var& style)
{
    return face::colourFromSpec (style["stroke"])
        .withMultipliedAlpha (opacityOf (style, "opacity") * opacityOf (style, "strokeOpacity"));
}

juce::Colour fillOf (const juce::var& style)
{
    return face::colourFromSpec (style["fill"])
        .withMultipliedAlpha (opacityOf (style, "opacity") * opacityOf (style, "fillOpacity"));
}

/** One line with its baseline at (x, y): the interface font at the style's size, in its fill,
    the "text" style's where the style lacks either. */
void graphLabel (juce::Graphics& g, const juce::var& styles, const juce::String& text, float x, float y,
                 face::TextAlignment alignment, const juce::var& style)
{
    const auto fallback = styles["text"];
    // Size and fill fall back separately, so a style that holds only a fill is still drawn at the
    // "text" size.
    const float size =
        face::readFloat ((style.isObject() && style.hasProperty ("size") ? style : fallback)["size"]);
    // The fill is used as it stands, without the opacity factors that fillOf applies.
    g.setColour (
        face::colourFromSpec ((style.isObject() && hasInk (style, "fill") ? style : fallback)["fill"]));
    // The baseline point is rounded to whole graph units before the graph's transform scales it,
    // so an x of 411.5 becomes 412.
    face::drawAlignedText (g, text, (float) std::lround (x), (float) std::lround (y), face::uiFont (size),
                           alignment);
}

juce::Path polyline (const std::vector<juce::Point<float>>& points)
{
    juce::Path path;
    // The first point has to open the sub-path, because JUCE starts a lineTo on an empty path from
    // the origin. An empty list gives an empty path, which draws nothing.
    for (size_t i = 0; i < points.size(); ++i)
        i == 0 ? path.startNewSubPath (points[i]) : path.lineTo (points[i]);
    return path;
}

/** The upper list, then the lower one backwards, closed. */
juce::Path band (const std::vector<juce::Point<float>>& upper, const std::vector<juce::Point<float>>& lower)
{
    auto path = polyline (upper);
    // Going backwards makes one outline around the band: upper a, b, c and lower d, e, f give a b
    // c f e d. In forward order the outline would cut diagonally across the band.
    for (auto point = lower.rbegin(); point != lower.rend(); ++point)
        path.lineTo (*point);
    path.closeSubPath();
    return path;
}

void legend (juce::Graphics& g, const juce::var& styles, juce::Rectangle<float> dot, const juce::String& text,
             juce::Point<float> at, const juce::var& dotStyle, const juce::var& textStyle)
{
    // A dot may have a fill, a stroke, both or neither, and the text is drawn in each case. The
    // fill goes first so that it does not cover the inner half of the ring.
    if (hasInk (dotStyle, "fill"))
    {
        g.setColour (fillOf (dotStyle));
        g.fillEllipse (dot);
    }
    if (hasInk (dotStyle, "stroke"))
    {
        g.setColour (strokeOf (dotStyle));
        g.drawEllipse (dot, face::readFloat (dotStyle["strokeWidth"]));
    }
    graphLabel (g, styles, text, at.x, at.y, face::TextAlignment::left, textStyle);
}

// Keeps the labels at both ends inside the plot: the first starts at its x, the last ends there
// and the ones between are centred on it.
face::TextAlignment alignmentAt (int i, int last)
{
    return i == 0      ? face::TextAlignment::left
           : i == last ? face::TextAlignment::right
                       : face::TextAlignment::centre;
}
} // namespace

juce::var Editor::variantLayer (const juce::var& layer, int index, const drawing::LayerState& state) const
{
    return face::variantLayer (face::faceValue()["variants"], layer, index, state.keys());
}

void Editor::paintCanvas (juce::Graphics& g)
{
    // One state serves both the layers and the texts, so they cannot disagree within a paint. The
    // lookup below captures it by reference, so it has to live until paintFaceBackdrop returns.
    const auto state = layerState();
    face::FaceLayerPass pass;
    pass.keys = state.keys();
    pass.variantLookup = [this, &state] (const juce::var& layer, int index)
    { return variantLayer (layer, index, state); };
    // Slots are drawn into the context that the pass hands over, sg, and not into the g of
    // paintCanvas.
    pass.slotPainter = [this] (juce::Graphics& sg, const juce::String& name, const juce::var&)
    { paintSlot (sg, name); };
    face::paintFaceBackdrop (g, pass, layers, { designWidth, designHeight });
    paintTexts (g, state);
}

void Editor::paintSlot (juce::Graphics& g, const juce::String& name)
{
    // "graph" must match exactly, while sliders and meters are told apart by the number that ends
    // their name. A name that fits none of the three paints nothing.
    if (name == "graph")
        paintGraph (g);
    else if (name.startsWith ("slider"))
    {
        // A name without trailing digits gives 0 and so means the first slider. An index beyond
        // the controls is still passed on, with a null control.
        const int index = name.getTrailingIntValue();
        const auto* slider = index >= 0 && index < (int) controls.sliders.size()
                                 ? controls.sliders[(size_t) index].get()
                                 : nullptr;
        face::paintSceneSlider (g, index, processor.parameterState(), slider);
    }
    else if (name.startsWith ("meter"))
    {
        const int index = name.getTrailingIntValue();
        if (index >= 0 && index < (int) levels.size())
            face::paintSceneMeter (g, index, levels[(size_t) index]);
    }
}

// Goes through the scene's texts in order. For each one the owner decides whether the scene's
// wording or a live value is shown and where it sits, and the layer state may then replace its
// colour.
void Editor::paintTexts (juce::Graphics& g, const drawing::LayerState& state)
{
    const auto scene = face::descriptionValue ("scene_json");
    const auto* texts = scene["texts"].getArray();
    if (texts == nullptr)
        return;
    const auto variants = scene["textVariants"];
    const auto keys = state.keys();
    for (int n = 0; n < texts->size(); ++n)
    {
        const auto& entry = texts->getReference (n);
        const float x = face::readFloat (entry["x"]), y = face::readFloat (entry["y"]);
        const float w = face::readFloat (entry["width"]), h = face::readFloat (entry["height"]);
        const auto box = face::readRect (entry["box"]);
        // The area tested against the clip joins the text's own place with its box, because live
        // values are moved onto the box further down.
        juce::Rectangle<float> area (x, y, w + 32.0f, h);
        if (box.getWidth() > 0.0f && box.getHeight() > 0.0f)
            area = area.isEmpty() ? box : area.getUnion (box);
        // A text more than 40 units clear of the clip is dropped before its string is built, which
        // keeps small repaints such as the meters' cheap.
        if (!face::clipIntersects (g, area.expanded (40.0f)))
            continue;

        auto text = entry["text"].toString();
        juce::Rectangle<float> rect (x, y, w + 32.0f, h);
        auto justification = juce::Justification::centredLeft;
        // Gives a value a wide strip around the box's centre, so it stays centred as its length
        // changes. A box from 100 to 160 and a width of 300 give a strip from -20 to 280.
        const auto centredOnBox = [&box] (float width) {
            return juce::Rectangle<float> (box.getCentreX() - width / 2.0f, box.getY(), width,
                                           box.getHeight());
        };
        const auto owner = entry["owner"].toString();
        const bool readout = (bool) entry["readout"];
        bool chevron = false;
        // These three owners get live text whether or not the entry is marked as a readout; the
        // owners below need the mark.
        if (owner == "flanger.preset")
            text = presetSet.library->currentName() + juce::String::fromUTF8 (" \xe2\x8c\x84");
        else if (owner == "flanger.parameter.stages.control")
            text = drawing::stagesText (rawValue (ids::stages));
        else if (owner == "flanger.parameter.stereoOffset.readout")
        {
            text = drawing::stereoOffsetText (rawValue (ids::stereoOffset));
            rect = centredOnBox (300.0f);
            justification = juce::Justification::centred;
        }
        if (readout)
        {
            rect = rect.withY (box.getY()).withHeight (box.getHeight());
            const auto key = owner.fromLastOccurrenceOf (".", false, false);
            // "flanger.region.rate" gives the key "rate". The list is checked first because a
            // region may end in a name that is not a parameter, which rawValue must not be asked
            // for.
            if (owner.startsWith ("flanger.region.") && knobReadouts.contains (key))
            {
                text = drawing::valueText (key, rawValue (key.toRawUTF8()));
                rect = centredOnBox (300.0f);
                justification = juce::Justification::centred;
            }
            else if (owner == "flanger.parameter.tempo.control")
            {
                text = face::formatNumber (rawValue (ids::tempo), 3);
                rect = centredOnBox (100.0f);
                justification = juce::Justification::centred;
            }
            else if (owner == "flanger.parameter.division.control")
            {
                // The names have to stay in the order of the division parameter's values. Rounding
                // and then limiting keeps the index inside the table: 2.6 gives 3, "1/1", and 7
                // would give 4, "2/1".
                static const char* const names[] = { "1/8", "1/4", "1/2", "1/1", "2/1" };
                text = names[juce::jlimit (0, 4, juce::roundToInt (rawValue (ids::division)))];
                rect = { x, box.getY(), 80.0f, box.getHeight() };
                chevron = true;
            }
            else if (owner == "flanger.parameter.mix")
            {
                text = drawing::valueText (ids::mix, rawValue (ids::mix));
                // The strip ends at the box's right edge, so a longer mix value grows to the left.
                rect = { box.getRight() - 200.0f, box.getY(), 200.0f, box.getHeight() };
                justification = juce::Justification::centredRight;
            }
        }

        auto colourText = entry["colour"].toString();
        // Colour variants name a text by its position in the "texts" array, so moving an entry
        // there shifts which text a variant colours.
        const juce::Identifier textIndex { juce::String (n) };
        // The first key that holds a colour for this text wins, so the order of keys() sets the
        // priority. For instance variants["mode"]["1"]["7"] recolours the eighth text while mode
        // is 1, and a later polarity entry for it is then ignored.
        for (const auto& variant : keys)
        {
            const auto found =
                variants[juce::Identifier (variant.name)][juce::Identifier (juce::String (variant.value))];
            if (auto* object = found.getDynamicObject(); object != nullptr && object->hasProperty (textIndex))
            {
                colourText = object->getProperty (textIndex).toString();
                break;
            }
        }
        // Text is painted opaque whatever alpha the colour string carries.
        const auto colour = face::parseCssColour (colourText).withAlpha (1.0f);
        g.setColour (colour);
        // Only left-aligned texts that are not readouts pass on the scene's width; the others pass
        // 0, as their strings differ in length from the one the scene measured.
        const bool fitted = !readout && justification == juce::Justification::centredLeft;
        face::paintSymbolGlyph (g, text, rect, face::fontFromSpecCached (entry), justification,
                                fitted ? w : 0.0f);
        if (chevron)
        {
            // The mark is 9 wide and 5 high with its tip 9 units inside the box: a right edge of
            // 300 puts it from 286.5 to 295.5.
            const float right = box.getRight() - 9.0f, c = box.getCentreY();
            juce::Path mark;
            mark.startNewSubPath (right - 4.5f, c - 2.5f);
            mark.lineTo (right, c + 2.5f);
            mark.lineTo (right + 4.5f, c - 2.5f);
            g.strokePath (mark, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::rounded));
        }
    }
}

void Editor::paintGraph (juce::Graphics& g)
{
    const auto graph = face::faceValue()["graph"];
    // Undoes the graph's transform on return, so whatever is painted next is back in canvas units.
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (face::graphTransformOf (graph));
    if (view == 1)
        paintTimeView (g, graph["styles"]);
    else
        paintCombView (g, graph["styles"]);
}

void Editor::paintTimeView (juce::Graphics& g, const juce::var& styles)
{
    const auto grid = styles["grid"];
    const float thickness = face::readFloat (grid["strokeWidth"]);
    for (int ms = 0; ms <= 20; ms += 5)
    {
        // 13 units for each millisecond, so 0 ms lies at 295 and 20 ms at 35. The points of
        // timeCurve are stroked without conversion, so they have to share this scale.
        const float y = 295.0f - (float) ms * 13.0f;
        g.setColour (strokeOf (grid));
        g.drawLine (graph::left, y, graph::right, y, thickness);
        graphLabel (g, styles, juce::String (ms) + " ms", 49.0f, y + 5.0f, face::TextAlignment::right,
                    styles["text"]);
    }
    for (int i = 0; i <= 5; ++i)
        graphLabel (g, styles, juce::String (i) + " s",
                    graph::left + (graph::right - graph::left) * (float) i / 5.0f, 320.0f, alignmentAt (i, 5),
                    styles["text"]);

    // Read once, so that both channels are drawn from the same settings.
    const auto settings = processor.readParameters();
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto style = styles[channel == 0 ? "time0" : "time1"];
        g.setColour (strokeOf (style));
        g.strokePath (polyline (timeCurve (settings, channel)),
                      juce::PathStrokeType (face::readFloat (style["strokeWidth"])));
    }
    for (int m = 0; m < 2; ++m)
        legend (g, styles, { 550.0f + 95.0f * (float) m, 9.0f, 10.0f, 10.0f },
                m == 0 ? "Left tap" : "Right tap", { 568.0f + 95.0f * (float) m, 19.0f },
                styles[m == 0 ? "dot0" : "dot1"], styles["timeLegend"]);
}

// Paints from back to front: well, grid, area below 0 dB, static line, tint, dense band, centre
// line and legend. Moving a step changes what covers what.
void Editor::paintCombView (juce::Graphics& g, const juce::var& styles)
{
    g.setColour (fillOf (styles["well"]));
    g.fillRoundedRectangle (59.0f, 28.0f, 705.0f, 271.0f, 6.0f);

    const auto grid = styles["grid"];
    const float thickness = face::readFloat (grid["strokeWidth"]);
    for (const int db : { 12, 0, -12, -24 })
    {
        const float y = graph::yOfDecibels (db);
        g.setColour (strokeOf (grid));
        g.drawLine (graph::left, y, graph::right, y, thickness);
        // The plus is added only from 1 dB up, so the labels read "+12 dB", "0 dB" and "-12 dB".
        graphLabel (g, styles, (db >= 1 ? "+" : "") + juce::String (db) + " dB", 49.0f, y + 5.0f,
                    face::TextAlignment::right, styles["text"]);
    }
    static constexpr int frequencies[] = { 20, 100, 500, 1000, 5000, 10000, 20000 };
    // The 7 here and the 6 given to alignmentAt follow the length of the table and have to change
    // with it.
    for (int i = 0; i < 7; ++i)
    {
        const int f = frequencies[i];
        const float x = graph::xOfFrequency (f);
        g.setColour (strokeOf (grid));
        g.drawLine (x, 15.0f, x, 295.0f, thickness);
        // The division is in whole numbers, which suits the thousands in the table; 1500 would
        // read "1k".
        graphLabel (g, styles, f >= 1000 ? juce::String (f / 1000) + "k" : juce::String (f), x, 320.0f,
                    alignmentAt (i, 6), styles["text"]);
    }

    // The update has to come before curves(), so that the curves fit the current settings.
    comb.update (processor.readParameters());
    const auto& curves = comb.curves();
    juce::Path floor;
    for (int k = 0; k < graph::combPoints; ++k)
    {
        const juce::Point<float> p (graph::xOfFrequency (graph::combFrequency (k)), graph::yOfDecibels (0.0));
        k == 0 ? floor.startNewSubPath (p) : floor.lineTo (p);
    }
    // Copied while the path is still only the 0 dB line. Taken after the corners are added, the
    // static line would be stroked around the whole area.
    auto reference = floor;
    // The path ends at its last frequency, so the corners go right and then left; the other way
    // round the outline would cross itself.
    floor.lineTo (graph::right, graph::bottom);
    floor.lineTo (graph::left, graph::bottom);
    floor.closeSubPath();
    g.setColour (fillOf (styles["fill"]));
    g.fillPath (floor);
    if (const auto line = styles["staticResponse"]; hasInk (line, "stroke"))
    {
        g.setColour (strokeOf (line));
        g.strokePath (reference, juce::PathStrokeType (face::readFloat (line["strokeWidth"])));
    }

    g.setColour (fillOf (styles["tint"]));
    g.fillPath (band (curves.upper, curves.lower));
    const auto response = styles["response"];
    if (!curves.denseUpper.empty())
    {
        // The band takes the response's stroke colour at half strength, an alpha of 0.8 becoming
        // 0.4, so the centre line drawn over it still stands out.
        g.setColour (strokeOf (response).withMultipliedAlpha (0.5f));
        g.fillPath (band (curves.denseUpper, curves.denseLower));
    }
    g.setColour (strokeOf (response));
    g.strokePath (polyline (curves.centre), juce::PathStrokeType (face::readFloat (response["strokeWidth"])));

    const auto legendText = styles["wellLegend"].isObject() ? styles["wellLegend"] : styles["text"];
    for (int m = 0; m < 2; ++m)
        legend (g, styles, { 515.0f + 110.0f * (float) m, 38.0f, 10.0f, 10.0f },
                m == 0 ? "Current" : "Static (No FX)", { 533.0f + 110.0f * (float) m, 48.0f },
                styles[m == 0 ? "dot0" : "dot1"], legendText);
}
} // namespace corvane::flanger
