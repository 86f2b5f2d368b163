/*
 * Small steps shared by face editors: turning a value into readout text, preparing a paint,
 * drawing the readouts and choosing a mode. The text pass first asks the caller for a parameter's
 * value and then passes it to the readout function, which is knobReadout unless the caller
 * replaced it.
 */
#include "effects/face/StereoFace.h"

#include "effects/face/FaceScene.h"
#include "effects/face/SceneControls.h"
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
    setUpFaceMask (mask, g, editor, canvas, scale);
}

void paintFaceTexts (juce::Graphics& g, const juce::var& texts, const FaceTexts& view)
{
    paintSceneReadouts (
        g, view.whenValue, texts,
        [&view] (const juce::String& id) { return view.readout (id, view.parameterValue (id)); },
        view.presetName);
}

void selectMode (juce::AudioProcessor& processor, juce::Component& canvas, int index)
{
    // The canvas is captured by reference, so it must still exist whenever the callback runs.
    setParameterFromUi (processor, "mode", (float) index, [&canvas] { canvas.repaint(); });
}
} // namespace corvane::drawing
