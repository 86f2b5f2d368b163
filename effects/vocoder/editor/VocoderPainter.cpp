/*
 * Draws the face in design units: the scene's backdrop first, then the displays, then the labels,
 * numbers and preset names over it. paintDisplays reads the parameters and passes them down, and
 * the helpers draw in coordinates local to their display, after a translation to its corner. Band
 * levels are loaded straight from the processor's atomics, while the input meter shows the level
 * the editor holds. Parts outside the area being repainted are skipped, so a meter tick costs
 * little more than its two displays.
 */
#include "effects/face/FaceHash.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceScene.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/FaceValue.h"
#include "effects/vocoder/editor/VocoderEditor.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/PaintMask.h"

#include <cmath>

namespace corvane::vocoder
{
namespace
{
// Measured from the bank's top left corner. The chart is 248 units tall and stands for 60 dB, so
// 12 dB take 49.6 units.
constexpr float chartLeft = 52.0f, chartRight = 614.0f, chartTop = 30.0f, chartBottom = 278.0f;

// Takes red, green, blue and alpha as an array of numbers. A missing or shorter array gives
// transparent black, so the part it colours is not seen.
juce::Colour colourOf (const juce::var& node)
{
    // Clamped before the cast to eight bits, where 256 would otherwise wrap round to 0.
    auto channel = [&node] (int i) { return (juce::uint8) juce::jlimit (0, 255, (int) node[i]); };
    return node.size() >= 4 ? juce::Colour (channel (0), channel (1), channel (2), channel (3))
                            : juce::Colours::transparentBlack;
}

/** A display colour of the current theme by name. */
juce::Colour displayColour (const juce::var& d, const char* name)
{
    return colourOf (d[name]);
}

// A style without a size reads as 0 and takes the fallback, as does a negative size.
float sizeOf (const juce::var& style, float fallback)
{
    const auto size = (float) (double) style["size"];
    return size > 0.0f ? size : fallback;
}

// Decides the unit after a readout: these four get " dB", the other ids " %".
bool isDecibelParameter (const juce::String& id)
{
    return id == ids::modLevel || id == ids::gate || id == ids::noise || id == ids::output;
}

void paintBankSurface (juce::Graphics& g, const juce::var& d, juce::Rectangle<float> bounds)
{
    const auto& surface = d["bankSurface"];
    const float radius = (float) (double) surface["radius"];
    juce::Path shape;
    shape.addRoundedRectangle (bounds, radius);
    // Drawn before the fill, which then covers the part of the shadow under the shape.
    juce::DropShadow (juce::Colours::black.withAlpha ((float) (double) surface["shadowAlpha"]), 4, { 0, 3 })
        .drawForPath (g, shape);
    g.setColour (displayColour (d, "well"));
    g.fillPath (shape);
    const float border = (float) (double) surface["borderWidth"];
    if (border > 0.0f)
    {
        g.setColour (colourOf (surface["borderColor"]));
        // A stroke straddles its path, so the path moves in by half the width to keep the border
        // inside the bounds. The radius shrinks by the same amount to stay concentric with the
        // fill.
        g.drawRoundedRectangle (bounds.reduced (border * 0.5f), radius - border * 0.5f, border);
    }
}

/** The band tops: live levels, or the idle shape while nothing is heard. */
std::vector<float> bandTops (const Processor& processor, int bands)
{
    // A freeze counts as live even in silence, so the held bands stay on show. The relaxed loads
    // give no order between the meters, which is enough for a picture.
    const bool live = processor.modulatorLevelMeter.load (std::memory_order_relaxed) > 0.0001f ||
                      processor.freezeActive.load (std::memory_order_relaxed);
    std::vector<float> tops;
    for (int i = 0; i < bands; ++i)
    {
        float level = 0.0f;
        if (live)
        {
            const float meter = processor.bandLevelMeters[(size_t) i].load (std::memory_order_relaxed);
            // A meter of zero has no logarithm and is put at the floor. For example 0.1 is -20 dB,
            // which becomes level 40 / 60 = 0.67 and a top at about y = 112.7.
            const float db = meter > 0.0f ? 20.0f * std::log10 (meter) : -60.0f;
            level = juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
        }
        else
            level = juce::jlimit (
                0.1f, 0.95f, 0.15f * std::sin (1.71f * (float) i) + 0.78f - 0.5f * (float) i / (float) bands);
        // y grows downwards, so level 1 lands on chartTop and level 0 on chartBottom. The first
        // idle band has level 0.78 and its top at about 84.6.
        tops.push_back (chartTop + (1.0f - level) * (chartBottom - chartTop));
    }
    return tops;
}

// View 0 draws bars with a smoothed line and returns. The others share a filled polyline, to which
// view 2 adds the formant marker and view 3 the vowels. There must be at least one band, since the
// slot width divides by the count and tops[0] is read.
void paintBandBank (juce::Graphics& g, const juce::var& d, const Processor& processor, int view, int bands,
                    bool frozen, float formant)
{
    const auto grid = displayColour (d, "bankGrid"), ink = displayColour (d, "bankInk"),
               low = displayColour (d, "bandLow"), coral = displayColour (d, "coral"),
               chartText = displayColour (d, "chartTextFill");
    const auto font = drawing::uiFont (sizeOf (d["chartText"], 13.0f));
    for (int i = 0; i <= 5; ++i)
    {
        const float y = chartTop + (float) i * (chartBottom - chartTop) / 5.0f;
        g.setColour (grid.withMultipliedAlpha (0.3f));
        // Half a unit up centres the line on its level; it runs 6 units past the last slot.
        g.fillRect (chartLeft, y - 0.5f, 620.0f - chartLeft, 1.0f);
        g.setColour (chartText);
        drawing::drawAlignedText (g, juce::String (i * -12), 40.0f, y + 5.0f, font,
                                  drawing::TextAlignment::right);
    }
    g.setColour (chartText);
    drawing::drawAlignedText (g, frozen ? juce::String ("FROZEN") : juce::String (bands) + " BANDS",
                              chartRight, 18.0f, font, drawing::TextAlignment::right);

    const auto tops = bandTops (processor, bands);
    // Slot width: 8 bands give 562 / 8 = 70.25 units, with the first centre at 87.125.
    const float w = (chartRight - chartLeft) / (float) bands;
    auto centre = [w] (int i) { return chartLeft + ((float) i + 0.5f) * w; };
    if (view == 0)
    {
        for (int i = 0; i < bands; ++i)
        {
            g.setColour (grid.withMultipliedAlpha (0.5f));
            g.fillRect (chartLeft + (float) i * w - 0.5f, chartTop, 1.0f, chartBottom - chartTop);
            g.setColour (ink);
            g.drawLine (centre (i), chartTop, centre (i), chartTop + 12.0f, 1.5f);
            // The bar fills 64 % of its slot, leaving 18 % free on either side.
            const juce::Rectangle<float> bar { centre (i) - 0.32f * w, tops[(size_t) i], 0.64f * w,
                                               chartBottom - tops[(size_t) i] };
            juce::Path body;
            body.addRoundedRectangle (bar, 0.24f * w);
            juce::DropShadow (low.withMultipliedAlpha (0.7f), 8, {}).drawForPath (g, body);
            // The gradient starts at the bar's own top, so short and tall bars both run through
            // the full fade.
            g.setGradientFill (
                { low.withMultipliedAlpha (0.55f), 0.0f, bar.getY(), low, 0.0f, chartBottom, false });
            g.fillPath (body);
            juce::Path cap;
            cap.addRoundedRectangle (bar.withHeight (10.0f), 0.24f * w);
            juce::DropShadow (coral.withMultipliedAlpha (0.85f), 8, {}).drawForPath (g, cap);
            g.setColour (coral.withMultipliedAlpha (0.85f));
            g.fillPath (cap);
        }
        if (bands >= 2)
        {
            // Band tops serve as control points and the curve joins at the midpoints between them,
            // which keeps the bends smooth. It touches just the first and last tops exactly.
            juce::Path line;
            line.startNewSubPath (centre (0), tops[0]);
            for (int i = 1; i < bands; ++i)
            {
                // The last band has no neighbour to average with, so the curve ends on its top and
                // i + 1 stays inside the vector.
                const bool last = i == bands - 1;
                const juce::Point<float> end =
                    last ? juce::Point<float> (centre (i), tops[(size_t) i])
                         : juce::Point<float> ((centre (i) + centre (i + 1)) * 0.5f,
                                               (tops[(size_t) i] + tops[(size_t) i + 1]) * 0.5f);
                line.quadraticTo ({ centre (i), tops[(size_t) i] }, end);
            }
            g.setColour (ink.withMultipliedAlpha (0.7f));
            g.strokePath (line, juce::PathStrokeType (1.5f));
        }
        return;
    }
    juce::Path polyline;
    polyline.startNewSubPath (centre (0), tops[0]);
    for (int i = 1; i < bands; ++i)
        polyline.lineTo (centre (i), tops[(size_t) i]);
    // A copy is closed down to the baseline for the fill; the polyline stays open, so its stroke
    // does not outline the sides and bottom.
    auto area = polyline;
    area.lineTo (chartRight, chartBottom);
    area.lineTo (chartLeft, chartBottom);
    area.closeSubPath();
    g.setColour (low.withMultipliedAlpha (0.25f));
    g.fillPath (area);
    g.setColour (ink);
    g.strokePath (polyline, juce::PathStrokeType (1.5f));
    if (view == 2)
    {
        // Formant 0 stands at x = 316 and a step of one moves it 2 units: 50 gives 416.
        const float x = 316.0f + 2.0f * formant;
        juce::Path marker, dashed;
        marker.startNewSubPath (x, chartTop);
        marker.lineTo (x, chartBottom);
        const float dashes[] = { 6.0f, 4.0f };
        // Turns the line into an outline of dashes 6 long with gaps of 4, which is why it is
        // filled and not stroked. The ink colour set for the polyline still applies.
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, marker, dashes, 2);
        g.fillPath (dashed);
    }
    else if (view == 3)
    {
        g.setColour (chartText);
        int k = 0;
        for (const char* vowel : { "A", "E", "I", "O", "U" })
            drawing::drawAlignedText (g, vowel, 94.0f + 110.0f * (float) k++, 258.0f, font,
                                      drawing::TextAlignment::centre);
    }
}

void paintInputMeter (juce::Graphics& g, const juce::var& d, double level)
{
    const double db = drawing::meterDecibels (level);
    // The scale covers 48 dB: -12 dB gives 36 / 48 = 0.75, a column 115.5 units tall. Both columns
    // show this one level.
    const float fraction = juce::jlimit (0.0f, 1.0f, (float) ((db + 48.0) / 48.0));
    for (const float x : { 8.0f, 24.0f })
    {
        g.setColour (displayColour (d, "well"));
        g.fillRect (x, 4.0f, 10.0f, 154.0f);
        g.setColour (displayColour (d, "bandLow"));
        g.fillRect (x, 158.0f - 154.0f * fraction, 10.0f, 154.0f * fraction);
    }
    g.setColour (displayColour (d, "meterTextFill"));
    const auto font = drawing::uiFont (sizeOf (d["meterText"], 12.0f));
    for (int k = 0; k <= 4; ++k)
        drawing::drawAlignedText (g, juce::String (k * -12), 40.0f, 12.0f + 36.0f * (float) k, font,
                                  drawing::TextAlignment::left);
    drawing::drawAlignedText (g, "IN", 20.0f, 180.0f, font, drawing::TextAlignment::centre);
}

void paintNumberField (juce::Graphics& g, const juce::var& d, juce::Rectangle<float> box,
                       const juce::String& text)
{
    const auto& number = d["number"];
    // Taken off both sides, so the centred text stays in the middle of the box.
    const float pad = (float) (double) number["padLeft"];
    g.setColour (displayColour (d, "numberColor"));
    g.setFont (drawing::uiFont (sizeOf (number, 20.0f)));
    g.drawText (text, box.reduced (pad, 0.0f), juce::Justification::centred, false);
}
} // namespace

void Editor::paintDisplays (juce::Graphics& g)
{
    const auto& scene = vocoderScene();
    const auto theme = drawing::themeOf (scene.root);
    // Must come first, since everything below is drawn on top of it.
    backdrop.paint (g, scene, canvas.values, stateKey(), &canvas);
    const auto d = drawing::faceValue();
    // Keeps the count valid for the bank, which divides by it.
    const int bands = juce::jlimit (8, 32, valueOf (ids::bands));

    if (const auto* displays = theme["displays"].getArray())
        for (const auto& display : *displays)
        {
            const auto bounds = drawing::readRect (display["bounds"]);
            // Shadows and glows reach beyond the bounds. Without the margin, a repaint touching
            // just the glow would skip the display and leave the glow cut off.
            if (!drawing::needsPainting (g, bounds.expanded (28.0f)))
                continue;
            const auto selector = display["selector"].toString();
            // Undoes the translation at the end of the pass; otherwise the displays' offsets would
            // add up.
            const juce::Graphics::ScopedSaveState saved (g);
            // The surface uses face coordinates and so precedes the translation; the bank's
            // contents are local and follow it.
            if (selector == ".vo-bank")
                paintBankSurface (g, d, bounds);
            g.addTransform (juce::AffineTransform::translation (bounds.getX(), bounds.getY()));
            if (selector == ".vo-bank")
                paintBandBank (g, d, processor, viewIndex, bands, raw (ids::freeze) > 0.5f,
                               raw (ids::formant));
            else if (selector == ".vo-input-meter")
                paintInputMeter (g, d, shownLevel);
            else if (selector == ".vo-mini-curve")
            {
                g.setColour (displayColour (d, "arc"));
                g.strokePath (juce::Drawable::parseSVGPath ("M4 54C18 50 24 7 40 10S68 58 115 60"),
                              juce::PathStrokeType (2.0f));
            }
        }

    const auto text = drawing::Scene::themeRole (scene.root, "--text");
    for (const auto& [label, height, box] :
         { std::tuple { "Bands", 20.0f, juce::Rectangle<float> (324.0f, 674.0f, 160.0f, 27.0f) },
           std::tuple { "Transpose", 18.0f, juce::Rectangle<float> (427.0f, 889.0f, 160.0f, 46.0f) } })
        if (drawing::needsPainting (g, box))
        {
            g.setColour (text);
            g.setFont (drawing::uiFont (height));
            g.drawText (label, box, juce::Justification::centredLeft, false);
        }
    // A box still empty has no place on the face and is passed over.
    for (const auto& [id, box] :
         { std::pair { ids::bands, bandsBox }, std::pair { ids::transpose, transposeBox } })
        if (!box.isEmpty() && drawing::needsPainting (g, box))
            paintNumberField (g, d, box, drawing::formatNumber (raw (id), 0));

    const auto texts = theme["texts"];
    drawing::paintSceneReadouts (
        g, canvas, texts,
        [this] (const juce::String& id)
        { return drawing::formatNumber (raw (id), 1) + (isDecibelParameter (id) ? " dB" : " %"); },
        mainPresets.library->currentName());
    if (const auto* items = texts.getArray())
        for (const auto& item : *items)
            if (item["class"].toString() == "carrier-preset-name" && canvas.holds (item))
            {
                if (drawing::textNeedsPainting (g, item))
                    drawing::paintSceneText (
                        g, item, carrierPresets.library->currentName() + juce::String::fromUTF8 (" ⌄"), true,
                        juce::Justification::centred);
                // Ends the search at the first such item the canvas holds, even when it lies
                // outside the repainted area.
                break;
            }
}
} // namespace corvane::vocoder
