#include "effects/face/StereoFace.h"

#include "effects/face/FaceHash.h"
#include "effects/face/FacePainting.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/ParameterRoutines.h"
#include "plugin/drawing/RepaintCellMask.h"

#include <cmath>

namespace corvane::drawing
{
juce::String knobReadout (const juce::String& parameterId, float value)
{
    if (parameterId == "output")
        return juce::String (value, 1) + " dB";
    // nearbyint rounds halves to the even neighbour, as the readouts are specified.
    return juce::String ((int) std::nearbyint (value)) + " %";
}

void beginFacePaint (juce::Graphics& g, juce::Component& editor, const juce::Component& canvas, float scale,
                     PaintMask& mask)
{
    fillRepaintCellMask (g, editor);
    const auto origin = juce::Point<float>().transformedBy (canvas.getTransform()).roundToInt();
    mask.setUp (g, editor.getWidth(), editor.getHeight(), origin, scale);
}

void paintFaceTexts (juce::Graphics& g, const juce::var& texts, const FaceTexts& view)
{
    const auto* items = texts.getArray();
    if (items == nullptr)
        return;
    juce::StringArray seenKnobs;
    bool presetDrawn = false;
    for (const auto& text : *items)
    {
        if (!(bool) text["readout"])
            continue;
        const auto knob = text["knob"].toString();
        if (knob.contains (".parameter."))
        {
            if (seenKnobs.contains (knob))
                continue;
            seenKnobs.add (knob);
            if (textNeedsPainting (g, text))
            {
                const auto id = parameterIdOf (knob);
                paintSceneText (g, text, view.readout (id, view.parameterValue (id)), true,
                                juce::Justification::centred);
            }
            continue;
        }
        if (!conditionHolds (text, view.whenValue) || !textNeedsPainting (g, text))
            continue;
        if (text["class"].toString() == "preset-name")
        {
            if (!presetDrawn)
                paintSceneText (g, text, view.presetName + juce::String::fromUTF8 (" ⌄"), true,
                                juce::Justification::centred);
            presetDrawn = true;
            continue;
        }
        paintSceneText (g, text, {}, false, juce::Justification::centredLeft);
    }
}

std::uint64_t faceStateHash (const juce::AudioProcessor& processor, const juce::String& conditionText,
                             const juce::String& presetName)
{
    FaceHash hash;
    hash.addText (conditionText);
    for (const auto* parameter : processor.getParameters())
        if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
            hash.addBits (ranged->convertFrom0to1 (ranged->getValue()));
    hash.addText (presetName);
    return hash.value();
}

void selectMode (juce::AudioProcessor& processor, juce::Component& canvas, int index)
{
    setParameterFromUi (processor, "mode", (float) index, [&canvas] { canvas.repaint(); });
}
} // namespace corvane::drawing
