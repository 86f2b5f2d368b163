/*
 * Paints the Pitch face in design units from the scene's data: the layers of the selected category
 * first, then the disabled knobs, the switches, the texts and the meters, so later parts lie over
 * earlier ones. Places, fonts and colours come from the scene, while names, readouts, switch
 * states and levels are read from the editor and its parameters at paint time. Knobs, switches,
 * texts and meters outside the clip are skipped, which keeps a repaint of the meters alone cheap.
 * Nothing here assigns an editor member, so painting twice gives the same picture.
 */
#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"
#include "effects/face/FaceControlParts.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceSlots.h"
#include "effects/face/FaceText.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/FaceValue.h"
#include "effects/pitch/PitchParameters.h"
#include "effects/pitch/editor/PitchEditor.h"
#include "effects/shared/drawing/FaceRoutines.h"
#include "plugin/parameters/ParameterBuilders.h"

namespace ids = corvane::pitch::ids;
namespace drawing = corvane::drawing;

namespace
{
// Must equal the scene's text character for character, because paintTexts leaves the hint out by
// comparing against it.
const juce::String searchHint = "Search presets...";
// Built from its code point, so it does not depend on the source file's encoding. An arrow has the
// same owner as the value beside it, and only this comparison tells the two apart.
const juce::String chevron = juce::String::charToString ((juce::juce_wchar) 0x2304);

// An entry without these properties reads as false and as an empty string, so it simply is no
// readout.
bool isReadout (const juce::var& text)
{
    return (bool) text["readout"] && text["parameter"].toString().contains (".parameter.");
}

/** The parameter a readout shows: between "pitch.parameter." and ".control", without ".master". */
juce::String readoutParameter (const juce::var& text)
{
    // "pitch.parameter.masterGain.control" gives "masterGain". The prefix takes its dot with it,
    // so removing ".master" cannot touch that name.
    return text["parameter"]
        .toString()
        .fromFirstOccurrenceOf ("pitch.parameter.", false, false)
        .upToLastOccurrenceOf (".control", false, false)
        .replace (".master", "");
}

juce::Rectangle<float> lineArea (const juce::var& text)
{
    return { (float) text["x"], (float) text["y"], (float) text["width"] + 8.0f, (float) text["height"] };
}

/** Paint only what reaches the area being painted: the text's line with room either side, and its box. */
bool reachesClip (juce::Graphics& g, const juce::var& text)
{
    // Text may be drawn away from its scene line: a longer preset name grows and pushes its arrow
    // along. A line at x 620 with width 100 is tested from 420 to 820; text moved further than
    // that could be missed in a partial repaint.
    const auto line = juce::Rectangle<float> ((float) text["x"] - 200.0f, (float) text["y"] - 10.0f,
                                              (float) text["width"] + 400.0f, (float) text["height"] + 20.0f);
    return drawing::clipIntersects (g, line) ||
           drawing::clipIntersects (g, drawing::readRect (text["box"]).expanded (40.0f));
}

/** Widens an area to the text's measured width, keeping a centred text centred. */
juce::Rectangle<float> fitted (juce::Rectangle<float> area, float width, bool centred)
{
    // An area 40 wide at x 100 with a text of 60 becomes 90 to 150 when centred and 100 to 160
    // otherwise. It is never narrowed.
    if (width <= area.getWidth())
        return area;
    return centred ? area.withSizeKeepingCentre (width, area.getHeight()) : area.withWidth (width);
}
} // namespace

// The arrows of the preset, Scale and Key entries fail the first two tests and end up as their own
// text.
juce::String Editor::faceText (const juce::var& entry) const
{
    const auto owner = entry["owner"].toString();
    const auto text = entry["text"].toString();
    auto& state = processor.parameterState();
    if (owner == "pitch.preset" && text != chevron)
        return presets.library->currentName() + " ";
    if ((owner == "pitch.parameter.scale.control" || owner == "pitch.parameter.key.control") &&
        text != chevron)
    {
        // The pointer is used unchecked, so both ids must exist in the parameter state.
        auto* parameter =
            state.getParameter (owner == "pitch.parameter.scale.control" ? ids::scale : ids::key);
        return parameter->getCurrentValueAsText() + " ";
    }
    if (isReadout (entry))
    {
        const auto id = readoutParameter (entry);
        const double value = rawValue (id);
        if (id == ids::masterGain)
            return juce::String (value, 1) + " dB";
        // Whatever is neither the master gain nor retune is shown as a percentage; a readout in
        // another unit needs its own branch above.
        return drawing::formatNumber (value, 3) + (id == ids::retune ? " ms" : " %");
    }
    return text;
}

void Editor::paintFace (juce::Graphics& g)
{
    const auto face = drawing::faceValue();
    drawing::paintVariantLayers (g, face, { { "cat", category } }, {}, 0.0f);

    // Knobs without a component are drawn at their fixed place, with the pointer size the text
    // scene gives every knob (the surface scene's "pointer" is the pointer's ink).
    const auto sceneKnobs = drawing::descriptionValue ("scene_json")["knobs"];
    if (const auto* entries = face["knobs"].getArray())
        for (int i = 0; i < entries->size(); ++i)
        {
            const auto& knob = entries->getReference (i);
            // Enabled knobs are components that paint themselves, so only the disabled ones are
            // drawn here.
            if (!(bool) knob["disabled"] ||
                !drawing::clipIntersects (g, drawing::readRect (knob["ringBounds"]).expanded (40.0f)))
                continue;
            const auto span = (float) knob["maximum"] - (float) knob["minimum"];
            // From 0 to 100 with the position at 50 this gives 0.5; an empty range gives 0 instead
            // of a division by zero.
            const auto p = span != 0.0f ? ((float) knob["position"] - (float) knob["minimum"]) / span : 0.0f;
            // The same index reads both knob arrays, so the two scenes must list their knobs in
            // the same order.
            drawing::paintSceneKnob (g, i, p, sceneKnobs[i]["pointer"], true);
        }
    paintToggles (g, face);
    paintTexts (g, face);
    paintMeters (g, face);
}

void Editor::paintToggles (juce::Graphics& g, const juce::var& face)
{
    const auto* entries = face["toggles"].getArray();
    if (entries == nullptr)
        return;
    for (const auto& toggle : *entries)
    {
        const auto id = toggle["id"].toString();
        // "pitch.toggle.assist" follows the parameter "assist"; a switch with another kind of id
        // keeps the state the scene declares.
        const bool on =
            id.startsWith ("pitch.toggle.")
                ? corvane::plugin::isOn (rawValue (id.fromFirstOccurrenceOf ("pitch.toggle.", false, false)))
                : (bool) toggle["declaredOn"];
        // Each state has its own track and thumb bounds, so the thumb changes sides without any
        // arithmetic here.
        const auto style = toggle[on ? "on" : "off"];
        const auto track = drawing::readRect (style["track"]["bounds"]);
        if (!drawing::clipIntersects (g, track.expanded (40.0f)))
            continue;
        drawing::paintBoxDecoration (g, track, style["track"], false);
        drawing::paintBoxDecoration (g, drawing::readRect (style["thumb"]["bounds"]), style["thumb"], true);
    }
}

void Editor::paintTexts (juce::Graphics& g, const juce::var& face)
{
    const auto* texts = face["texts"].getArray();
    if (texts == nullptr)
        return;
    const drawing::VariantState variants { { "cat", category } };
    // Carried from the preset's name to its arrow, so the name must come first in the scene's
    // texts.
    float presetShift = 0.0f;
    for (const auto& entry : *texts)
    {
        const auto sceneText = entry["text"].toString();
        if (sceneText == searchHint || !reachesClip (g, entry))
            continue;
        const auto owner = entry["owner"].toString();
        const auto font = drawing::fontFromSpecCached (entry);
        const auto text = faceText (entry);
        auto area = lineArea (entry);
        auto justification = juce::Justification::centredLeft;
        const bool choice =
            owner == "pitch.parameter.scale.control" || owner == "pitch.parameter.key.control";
        // Past this point the arrow would be centred over the whole target, on top of the chosen
        // value.
        if (choice && sceneText == chevron)
            continue;
        if (owner == "pitch.preset")
        {
            if (sceneText == chevron)
                area = area.translated (presetShift, 0.0f);
            else
                presetShift =
                    drawing::measureTextWidth (font, text) - drawing::measureTextWidth (font, sceneText);
        }
        if (choice)
        {
            // Without a target the scene's line stays the area, and the choice is centred in that.
            if (auto* target = findTarget (owner == "pitch.parameter.scale.control" ? "Scale" : "Key"))
                area = target->getBounds().toFloat();
            justification = juce::Justification::centred;
        }
        else if (isReadout (entry) || entry["align"].toString() == "centre")
        {
            area = drawing::readRect (entry["box"]);
            justification = juce::Justification::centred;
        }
        area = fitted (area, drawing::measureTextWidth (font, text) + 6.0f,
                       justification == juce::Justification::centred);
        g.setColour (drawing::variantTextColour (entry, face, variants));
        drawing::paintSymbolGlyph (g, text, area, font, justification, 0.0f);
    }
}

void Editor::paintMeters (juce::Graphics& g, const juce::var& face)
{
    const auto* entries = face["meters"].getArray();
    if (entries == nullptr)
        return;
    const auto body = corvane::tokens::colour ("--selected-olive-bg", corvane::kit::themeIsDorvik());
    // Entry i shows level i; surplus entries or levels are ignored.
    for (int i = 0; i < juce::jmin (entries->size(), (int) meterLevels.size()); ++i)
    {
        const auto bounds = drawing::readRect (entries->getReference (i)["bounds"]);
        if (drawing::clipIntersects (g, bounds))
            drawing::paintCappedMeter (g, bounds, meterLevels[(std::size_t) i], 2.0f, body);
    }
}
