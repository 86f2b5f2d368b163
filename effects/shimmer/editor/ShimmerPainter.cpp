/*
 * Draws the face's backdrop, texts and graph from data the caller passes in, keeping no state of
 * its own. backdrop gives the layer cache the variant keys and the caller's slot painter;
 * paintTexts then goes through the scene description and replaces some entries with live values
 * from TextSources. paintGraph works in the graph's own units under graphTransform(), laying grid,
 * bars and legend over one another in that order. Grid and bars share the plot constants and the
 * same scales, so a change to one mapping has to be made in the other as well.
 */
#include "effects/shimmer/editor/ShimmerPainter.h"

#include "design/kit/StyleContext.h"
#include "effects/face/FaceGraphStyle.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceText.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/FaceValue.h"
#include "plugin/drawing/Scene.h"

#include <cmath>

namespace corvane::shimmer::drawing
{
namespace face = ::corvane::drawing;

namespace
{
// Graph units, before graphTransform(). plotRight must stay equal to plotLeft + plotWidth. topY is
// 0 dB, and bottomY is both -80 dB and the foot of the bars.
constexpr float plotLeft = 50.0f, plotWidth = 700.0f, plotRight = 750.0f;
constexpr float topY = 28.0f, bottomY = 318.0f, labelBaseline = 343.0f;

// Keys into the "fans" styles, in series order: the same index picks the spectrum and the column
// of a history row, where "reverb" is the wet signal.
const char* const fanNames[] = { "input", "reverb", "shifted" };
// Parameters whose "shimmer.region." texts show a live value; decay, feedback and mix have
// branches of their own in paintTexts.
const juce::StringArray readoutIds { "interval", "lowCut", "highCut",   "damping",
                                     "rate",     "depth",  "diffusion", "output" };

float dbY (float db)
{
    // 290 units span 80 dB, so -20 dB lies 72.5 below the top, at 100.5. Anything above 0 dB stays
    // at 28, and -80 dB or less lands on 318, which paintSeries skips.
    return topY - juce::jlimit (-80.0f, 0.0f, db) / 80.0f * (bottomY - topY);
}

juce::Font graphFont()
{
    return kit::pluginUiFont ((float) face::graphStyle ("text")["size"], false);
}

void drawLabel (juce::Graphics& g, const juce::String& text, float x, float baseline,
                face::TextAlignment alignment)
{
    g.setColour (face::fillColour (face::graphStyle ("text")));
    face::drawAlignedText (g, text, x, (float) juce::roundToInt (baseline), graphFont(), alignment);
}

// The outermost labels are aligned inwards so that they do not stick out past the ends of the
// axis.
face::TextAlignment edgeAlignment (int index, int count)
{
    return index == 0 ? face::TextAlignment::left
                      : (index == count - 1 ? face::TextAlignment::right : face::TextAlignment::centre);
}

void paintGrid (juce::Graphics& g, int view)
{
    const auto grid = face::graphStyle ("grid");
    const auto colour = face::strokeColour (grid);
    const float thickness = (float) grid["strokeWidth"];
    for (const int db : { 0, -20, -40, -60, -80 })
    {
        const float y = topY - (float) db / 80.0f * (bottomY - topY);
        // Set again for each line because drawLabel leaves the text colour behind.
        g.setColour (colour);
        g.drawLine (plotLeft, y, plotRight, y, thickness);
        drawLabel (g, db == 0 ? juce::String ("0 dB") : juce::String (db), 40.0f, y + 5.0f,
                   face::TextAlignment::right);
    }
    if (view == 0)
        for (int s = 0; s <= 10; s += 2)
        {
            // The axis spans ten seconds with now at the right: s = 4 lies at 330 and reads "-6
            // s". That matches 500 history rows of 20 ms.
            const float x = (float) s / 10.0f * plotWidth + plotLeft;
            g.setColour (colour);
            g.drawLine (x, 0.0f, x, bottomY, thickness);
            drawLabel (g, s == 10 ? juce::String ("0 s") : "-" + juce::String (10 - s) + " s", x,
                       labelBaseline, edgeAlignment (s / 2, 6));
        }
    else
    {
        static constexpr int frequencies[] = { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
        for (int i = 0; i < 10; ++i)
        {
            const int f = frequencies[i];
            // Logarithmic over the three decades from 20 Hz to 20 kHz: 200 Hz is a third of the
            // way, at about 283.
            const float x = (float) (std::log (f / 20.0) / std::log (1000.0)) * plotWidth + plotLeft;
            g.setColour (colour);
            g.drawLine (x, 0.0f, x, bottomY, thickness);
            drawLabel (g, f >= 1000 ? juce::String (f / 1000) + "k" : juce::String (f), x, labelBaseline,
                       edgeAlignment (i, 10));
        }
    }
}

/** A stop of the fade or of a fan, read once per paint. */
struct Stop
{
    float offset = 0.0f, opacity = 0.0f;
    juce::Colour colour;
};

// Keeps the list's order, which stopsOpacity needs to be by rising offset. Anything but an array
// gives no stops, and callers treat that as nothing to draw.
std::vector<Stop> readStops (const juce::var& list)
{
    std::vector<Stop> stops;
    if (const auto* entries = list.getArray())
        for (const auto& entry : *entries)
            stops.push_back (
                { (float) entry["offset"], (float) entry["opacity"], face::inkColour (entry["ink"]) });
    return stops;
}

// Interpolates linearly between the two stops around t: with opacity 0 at offset 0 and 1 at 0.5, t
// = 0.25 gives 0.5. Past the last stop its opacity holds.
float stopsOpacity (const std::vector<Stop>& stops, float t)
{
    jassert (!stops.empty());
    if (stops.empty())
        return 0.0f;
    for (size_t i = 1; i < stops.size(); ++i)
    {
        const auto& stop = stops[i];
        const auto& before = stops[i - 1];
        if (stop.offset < t)
            continue;
        // Avoids dividing by zero when the first two stops coincide. Later pairs cannot get here
        // that way, since the stop before them was already found to lie below t.
        if (stop.offset <= before.offset)
            return before.opacity;
        return before.opacity +
               (t - before.offset) / (stop.offset - before.offset) * (stop.opacity - before.opacity);
    }
    return stops.back().opacity;
}

/** One bar from y down to the plot's floor in the fan's stops, faded by q. */
void paintBar (juce::Graphics& g, const std::vector<Stop>& fan, float x, float y, float w, float q)
{
    // Must come first: front() and back() are undefined on an empty vector.
    if (fan.empty())
        return;
    const auto colour = [q] (const Stop& stop) { return stop.colour.withMultipliedAlpha (q * stop.opacity); };
    // The gradient runs from the bar's own top to the floor, so a short bar shows the whole fan,
    // compressed, rather than its lower part.
    juce::ColourGradient gradient (colour (fan.front()), 0.0f, y, colour (fan.back()), 0.0f, bottomY, false);
    for (const auto& stop : fan)
        gradient.addColour (juce::jlimit (0.0, 1.0, (double) stop.offset), colour (stop));
    g.setGradientFill (gradient);
    g.fillRect (x, y, w, bottomY - y);
}

// Returns the number of bars drawn. Series are painted in order, so the shifted one ends up on
// top; it is also narrower, and small x offsets keep those beneath it visible.
int paintSeries (juce::Graphics& g, const GraphData& data)
{
    const auto styles = face::faceValue()["graph"]["styles"];
    const auto fade = readStops (styles["fade"]);
    if (fade.empty())
        return 0;
    int drawn = 0;
    for (int s = 0; s < 3; ++s)
    {
        const auto fan = readStops (styles["fans"][fanNames[s]]);
        const auto bar = [&] (float x, float w, float db)
        {
            // Fades by the bar's centre: history row 250 of the first series starts at 400, is
            // centred on 400.7 and so reads the fade at about 0.501.
            const float q =
                stopsOpacity (fade, juce::jlimit (0.0f, 1.0f, (x + w / 2.0f - plotLeft) / plotWidth));
            // Written as a negation so that a NaN opacity is skipped too.
            if (!(q > 0.0f) || !std::isfinite (db))
                return;
            const float y = dbY (db);
            if (y >= bottomY)
                return;
            paintBar (g, fan, x, y, w, q);
            ++drawn;
        };
        if (data.view != 0)
        {
            if (data.spectra == nullptr)
                continue;
            const auto& bins = (*data.spectra)[(size_t) s];
            // Band 0 starts at 50 and band 127 at 750. Bands are about 5.5 apart, and the three
            // staggered bars take up 4 of that, so neighbouring bands do not overlap.
            for (int j = 0; j < (int) bins.size(); ++j)
                bar ((float) j / 127.0f * plotWidth + plotLeft + 1.2f * (float) s, s == 2 ? 1.6f : 2.4f,
                     bins[(size_t) j]);
        }
        else if (data.history != nullptr)
        {
            const auto& rows = *data.history;
            for (int k = 0; k < (int) rows.size(); ++k)
            {
                const float level = rows[(size_t) k][(size_t) s];
                // Rows not yet written are zero, and this keeps them away from the logarithm. A
                // level of 0.1 becomes -20 dB. Rows are 1.4 apart, the width of the first two
                // series' bars, so those join without gaps.
                if (level > 1.0e-6f)
                    bar ((float) k / 500.0f * plotWidth + plotLeft + 0.4f * (float) s, s == 2 ? 1.0f : 1.4f,
                         20.0f * std::log10 (level));
            }
        }
    }
    return drawn;
}

void paintLegend (juce::Graphics& g, const juce::String& shimmerText)
{
    const juce::String texts[] = { "Input", "Reverb", shimmerText };
    for (int j = 0; j < 3; ++j)
    {
        const auto dot = face::graphStyle ("dot" + juce::String (j));
        const juce::Rectangle<float> circle (644.0f, 26.0f + 28.0f * (float) j, 12.0f, 12.0f);
        g.setColour (face::fillColour (dot));
        g.fillEllipse (circle);
        g.setColour (face::inkColour (dot["stroke"]));
        g.drawEllipse (circle, (float) dot["strokeWidth"]);
        drawLabel (g, texts[j], 666.0f, 38.0f + 28.0f * (float) j, face::TextAlignment::left);
    }
}
} // namespace

std::vector<face::VariantKey> LayerState::keys() const
{
    return { { "algorithm", algorithm }, { "modulation", modulation }, { "ab", ab } };
}

void backdrop (juce::Graphics& g, const LayerState& state, const face::SlotPainter& slotPainter,
               plugin::StaticLayerCache& cache, juce::Point<float> size)
{
    face::FaceLayerPass pass;
    pass.keys = state.keys();
    pass.slotPainter = slotPainter;
    face::paintFaceBackdrop (g, pass, cache, size);
}

juce::var overlay()
{
    return face::descriptionValue ("scene_json");
}

float fadeOpacity (const juce::var& stops, float t)
{
    return stopsOpacity (readStops (stops), t);
}

juce::String shimmerLegend (int algorithm, float interval)
{
    static constexpr float own[] = { 0.0f, 12.0f, 7.0f, 12.0f, 0.0f };
    // The table is read for algorithms 1 to 4 alone; 0 and any index outside it use the interval
    // parameter. Algorithm 2 reads "Shimmer (+7)" whatever the interval is.
    const float shift = algorithm == 0 || algorithm < 0 || algorithm > 4 ? interval : own[algorithm];
    return "Shimmer (" + juce::String (shift >= 0.0f ? "+" : "") + face::formatNumber (shift, 1) + ")";
}

int paintGraph (juce::Graphics& g, const GraphData& data)
{
    // Confines the graph's transform to this call, so what is painted next is back in the caller's
    // units.
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (face::graphTransform());
    paintGrid (g, data.view);
    const int drawn = paintSeries (g, data);
    paintLegend (g, data.legend);
    return drawn;
}

int paintTexts (juce::Graphics& g, const LayerState& state, const TextSources& sources)
{
    const auto description = overlay();
    const auto* texts = description["texts"].getArray();
    if (texts == nullptr)
        return 0;
    const auto variants = description["textVariants"];
    const auto keys = state.keys();
    int drawn = 0;
    for (int i = 0; i < texts->size(); ++i)
    {
        const auto& entry = texts->getReference (i);
        const juce::Rectangle<float> design ((float) entry["x"], (float) entry["y"],
                                             (float) entry["width"] + 32.0f, (float) entry["height"]);
        const auto box = face::readRect (entry["box"]);
        auto area = design;
        // An entry may have a text rectangle, a box or both; the clip test needs the area of
        // whichever exist.
        if (box.getWidth() > 0.0f && box.getHeight() > 0.0f)
            area = design.isEmpty() ? box : design.getUnion (box);
        // Lets a meter or graph repaint skip the texts far from it. The margin of 40 allows for
        // glyphs that reach beyond their rectangle.
        if (!face::clipIntersects (g, area.expanded (40.0f)))
            continue;

        auto text = entry["text"].toString();
        auto where = design;
        auto justification = juce::Justification::centredLeft;
        bool plain = !(bool) entry["readout"];
        const auto owner = entry["owner"].toString();
        if ((bool) entry["readout"])
        {
            // The part after the last dot is the parameter: "shimmer.region.lowCut" gives
            // "lowCut". A readout whose owner matches none of the branches keeps the description's
            // text and place.
            const auto id = owner.fromLastOccurrenceOf (".", false, false);
            if (owner.startsWith ("shimmer.region.") && readoutIds.contains (id))
            {
                text = sources.readout (id);
                where = { box.getCentreX() - 150.0f, box.getY(), 300.0f, box.getHeight() };
                justification = juce::Justification::centred;
                plain = false;
            }
            else if (owner == "shimmer.parameter.decay.control")
            {
                text = face::formatNumber (sources.raw ("decay"), 3);
                where = { box.getCentreX() - 50.0f, box.getY(), 100.0f, box.getHeight() };
                justification = juce::Justification::centred;
                plain = false;
            }
            else if (owner == "shimmer.parameter.feedback" || owner == "shimmer.parameter.mix")
            {
                text = sources.readout (id);
                where = { box.getRight() - 200.0f, box.getY(), 200.0f, box.getHeight() };
                justification = juce::Justification::centredRight;
                plain = false;
            }
        }
        // An entry that contains the down arrowhead U+2304 keeps its own text, so the arrow beside
        // the preset name is not overwritten.
        if (owner == "shimmer.preset" && !text.containsChar ((juce::juce_wchar) 0x2304))
        {
            text = sources.presetName;
            where.setWidth (300.0f);
            plain = false;
        }
        else if (owner == "shimmer.view")
        {
            text = juce::String (sources.view == 0 ? "Decay View " : "Frequency View ") +
                   juce::String::charToString ((juce::juce_wchar) 0x2304);
            where.setWidth (300.0f);
            plain = false;
        }
        // The variant colour is looked up by the entry's position, so i must stay the index in the
        // full list even when entries are skipped.
        g.setColour (
            face::opaqueColour (face::variantTextColour (variants, keys, i, entry["colour"].toString())));
        // The described width goes with the described wording, so texts replaced above pass 0
        // instead.
        face::paintSymbolGlyph (g, text, where, face::fontFromSpecCached (entry), justification,
                                plain ? (float) entry["width"] : 0.0f);
        ++drawn;
    }
    return drawn;
}
} // namespace corvane::shimmer::drawing
