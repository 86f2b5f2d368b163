#pragma once

#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::tremolo
{
class Processor;

/** What one paint pass of the face reads besides the parameters. */
struct FaceView
{
    const drawing::Scene& scene;
    drawing::Canvas& canvas;
    drawing::BackdropCache& backdrop;
    Processor& processor;
    juce::String conditions; ///< the backdrop's key
    juce::String presetName;
    juce::Rectangle<float> tempoBounds;
    double meterLeft = 0.0, meterRight = 0.0;
};

/** A box of the display description's current theme, design units. */
juce::Rectangle<float> displayBox (const juce::String& name);

/** The face in design units: the cached backdrop, then the well, ruler, step numbers, meters,
    pattern dots, swing slider, tempo and readouts, each only where the paint pass needs it. */
void paintTremolo (juce::Graphics& g, FaceView& view);
} // namespace corvane::tremolo
