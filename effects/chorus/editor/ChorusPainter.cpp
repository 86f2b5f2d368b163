/*
 * Paints the face in design units from the data in "paint_json" and "scene_json". paintFace()
 * takes the variant keys once and uses them for both the layers and the text colours, so one paint
 * shows one state. Later steps cover earlier ones: layers, colour slider, disabled knobs, texts,
 * then meters. Live texts get their wording from faceText(), which reads the current parameters
 * and preset name at each paint.
 */
#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"
#include "effects/chorus/ChorusParameters.h"
#include "effects/chorus/editor/ChorusEditor.h"
#include "effects/face/FaceControlParts.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceSlots.h"
#include "effects/face/FaceText.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/FaceValue.h"
#include "effects/shared/drawing/FaceRoutines.h"

#include <cmath>

namespace corvane::chorus
{
namespace
{
// Built from the character's number, so the result does not depend on the encoding of the source.
const juce::String arrow = juce::String (" ") + juce::String::charToString ((juce::juce_wchar) 0x2304);

juce::Rectangle<float> lineArea (const juce::var& text)
{
    // The 8 extra units lie to the right of these left-aligned texts and give a live text, such as
    // a longer preset name, some room.
    return { (float) text["x"], (float) text["y"], (float) text["width"] + 8.0f, (float) text["height"] };
}

bool isReadout (const juce::var& text)
{
    // Both conditions are needed: the flag marks the text as live, and the name must hold a
    // parameter from which faceText() can take the id.
    return (bool) text["readout"] && text["parameter"].toString().contains (".parameter.");
}

void paintHalo (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                const juce::Font& font, juce::Justification justification)
{
    const auto well = drawing::faceValue()["roles"]["--plugin-display-well"];
    g.setColour (
        juce::Colour ((juce::uint8) (int) well[0], (juce::uint8) (int) well[1], (juce::uint8) (int) well[2]));
    // Twelve copies, one every 30 degrees on a circle of radius 2, form an outline; k = 3 is drawn
    // at (0, 2), just below. The caller draws the text itself afterwards and sets its own colour,
    // since this leaves the graphics in the halo's.
    for (int k = 0; k < 12; ++k)
    {
        const auto a = (float) k * juce::MathConstants<float>::twoPi / 12.0f;
        paintSymbolGlyph (g, text, area.translated (2.0f * std::cos (a), 2.0f * std::sin (a)), font,
                          justification);
    }
}
} // namespace

juce::String formatValue (const juce::String& id, double value)
{
    // From 1000 upwards the value is shown in kHz with at most one decimal, so 6800 gives "6.8
    // kHz"; 999.4 stays below and gives "999 Hz".
    if (id == ids::tone)
        return value >= 1000.0 ? drawing::formatNumber (value / 1000.0, 1) + " kHz"
                               : juce::String ((int) std::nearbyint (value)) + " Hz";
    // One decimal is kept even when it is zero, as in "0.0 dB", unlike the other units, where 12.0
    // ms shows as "12 ms".
    if (id == ids::input || id == ids::output || id.startsWith ("eq"))
        return juce::String (value, 1) + " dB";
    if (id == ids::voices)
        return juce::String (juce::roundToInt (value));
    if (id == ids::phase)
        return juce::String (juce::roundToInt (value)) +
               juce::String::charToString ((juce::juce_wchar) 0x00b0);
    // Percent is the fallback, so a new parameter with another unit needs its own case here or
    // above.
    const char* unit = id == ids::rate ? " Hz" : (id == ids::depth || id == ids::delay) ? " ms" : " %";
    return drawing::formatNumber (value, 3) + unit;
}

void paintSymbolGlyph (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       const juce::Font& font, juce::Justification justification)
{
    drawing::paintSymbolGlyph (g, text, area, font, justification, 0.0f);
}

void Editor::paintFace (juce::Graphics& g)
{
    const auto keys = variantState();
    drawing::FaceLayerPass pass;
    pass.keys = keys;
    pass.svgVectors = true;
    drawing::paintFaceLayers (g, pass);
    auto* colour = processor.parameterState().getParameter (ids::colour);
    const auto face = drawing::faceValue();
    // The slider is drawn from the normalised 0 to 1 value, not the plain percentage.
    drawing::paintRangeSliders (g, face["ranges"], colour != nullptr ? colour->getValue() : 0.0f);

    // Disabled knobs have no component and are drawn where the face puts them.
    if (const auto* entries = face["knobs"].getArray())
        for (int i = 0; i < entries->size(); ++i)
        {
            const auto& knob = entries->getReference (i);
            if (!(bool) knob["disabled"])
                continue;
            const auto span = (float) knob["maximum"] - (float) knob["minimum"];
            // Turns the knob's position into a fraction of its range: 3 between 2 and 6 gives
            // 0.25. A range of zero width gives 0 instead of dividing by zero.
            const auto p = span != 0.0f ? ((float) knob["position"] - (float) knob["minimum"]) / span : 0.0f;
            drawing::paintSceneKnob (g, i, p, knob["pointer"], true);
        }
    paintTexts (g, keys);
    paintMeters (g);
}

juce::String Editor::faceText (const juce::var& entry) const
{
    const auto owner = entry["owner"].toString();
    if (owner == "chorus.preset")
        return presets.library->currentName() + arrow;
    // The clamp keeps the index within the five divisions.
    if (owner == "chorus.parameter.division.control")
        return divisionNames()[juce::jlimit (0, 4, juce::roundToInt (rawValue (ids::division)))] + arrow;
    if (isReadout (entry))
    {
        // Two rows may lead to the same id: the mix knob and the Dry/Wet knob both show the mix
        // value.
        const auto id = drawing::faceParameterId (entry["parameter"].toString());
        return formatValue (id, rawValue (id));
    }
    return entry["text"].toString();
}

void Editor::paintTexts (juce::Graphics& g, const std::vector<drawing::VariantKey>& keys)
{
    const auto* texts = drawing::faceValue()["texts"].getArray();
    if (texts == nullptr)
        return;
    const auto colours = drawing::descriptionValue ("scene_json")["textVariants"];
    for (int i = 0; i < texts->size(); ++i)
    {
        const auto& entry = texts->getReference (i);
        // A first test on the scene's own rectangle, before any text is formatted or measured,
        // keeps a repaint of the meters alone cheap.
        if (!drawing::clipIntersects (g, drawing::sceneTextRect (entry).expanded (10.0f)))
            continue;

        const auto text = faceText (entry);
        const auto owner = entry["owner"].toString();
        const auto font = drawing::fontFromSpecCached (entry);
        auto area = lineArea (entry);
        auto justification = juce::Justification::centredLeft;
        if (isReadout (entry))
        {
            const auto box = drawing::readRect (entry["box"]);
            const auto width = drawing::measureTextWidth (font, text) + 6.0f;
            // A readout wider than its box grows equally on both sides and so keeps its centre: in
            // a box of 40, a text needing 56 starts 8 units further left.
            area = width > box.getWidth()
                       ? juce::Rectangle<float> (box.getX() - (width - box.getWidth()) / 2.0f, box.getY(),
                                                 width, box.getHeight())
                       : box;
            justification = juce::Justification::centred;
        }
        // Tested again because the area now follows the live text and may differ from the scene's
        // rectangle.
        if (!drawing::clipIntersects (g, area.expanded (4.0f)))
            continue;
        if (owner == "chorus.region.hero")
            paintHalo (g, text, area, font, justification);
        // The colour variants are looked up by the row number i, so "textVariants" has to keep the
        // order of "texts".
        g.setColour (
            drawing::parseRgb (drawing::variantLayer (colours, entry["colour"], i, keys).toString()));
        paintSymbolGlyph (g, text, area, font, justification);
    }
}

void Editor::paintMeterBar (juce::Graphics& g, juce::Rectangle<float> bounds, float level)
{
    drawing::paintCappedMeter (g, bounds, level, 3.0f,
                               tokens::colour ("--selected-olive-bg", kit::themeIsDorvik()));
}

void Editor::paintMeters (juce::Graphics& g)
{
    const auto* entries = drawing::faceValue()["meters"].getArray();
    if (entries == nullptr)
        return;
    // Bars pair with levels by position: left, mean, right. The smaller count limits the loop, so
    // a face with more bars than levels cannot read past the array.
    for (int i = 0; i < juce::jmin (entries->size(), (int) meterLevels.size()); ++i)
    {
        const auto bounds = drawing::readRect (entries->getReference (i)["bounds"]);
        if (drawing::clipIntersects (g, bounds))
            paintMeterBar (g, bounds, meterLevels[(size_t) i]);
    }
}
} // namespace corvane::chorus
