#pragma once

#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

namespace corvane::phaser
{
class Processor;

/** What one paint pass of the face reads besides the parameters. */
struct CanvasView
{
    const drawing::Scene& scene;
    drawing::Canvas& canvas;
    drawing::BackdropCache& backdrop;
    Processor& processor;
    juce::String conditions; ///< the backdrop's key
    juce::String presetName;
    juce::Rectangle<float> tempoBounds;
    float inputMeter = 0.0f, outputMeter = 0.0f;
};

/** The face in design units: the cached backdrop, the displays, the tempo and the readouts, each
    only where the paint pass needs it. */
void paintCanvas (juce::Graphics& g, const CanvasView& view);

/** The "PHASE MOTION" display in its bounds, from the raw stages, depth, rate and feedback; the
    mark comes from the scene's files. */
void paintOrbit (juce::Graphics& g, juce::Rectangle<float> bounds, juce::AudioProcessorValueTreeState& state,
                 const drawing::Scene& scene);

/** The IN and OUT meters at their bounds' corner, unscaled. */
void paintMeters (juce::Graphics& g, juce::Rectangle<float> bounds, float input, float output);

/** The path's stroke outline in the colour over its cached glow of radius 10. */
void strokeWithGlow (juce::Graphics& g, const juce::Path& path, float thickness, juce::Colour colour);

/** The share of the bar a meter level fills: -60 dB empty, 0 dB full. */
float meterFill (float level);

/** Where the orbit's stage dots sit, in the orbit's own 780 × 646 box: as many as the stage index
    gives (4, 6, 8 or 12), the first at 12 o'clock, then clockwise. */
std::vector<juce::Point<float>> stageDots (float stagesIndex);

/** The knob readout of a parameter: "1.2 kHz", "0.35 Hz", "0.0 dB", "75 %". */
juce::String readoutText (juce::AudioProcessorValueTreeState& state, const juce::String& id);

/** The meter display's bounds grown by 14, as the smallest enclosing integer area; empty when the
    scene has no meter display. */
juce::Rectangle<int> meterRepaintArea (const drawing::Scene& scene);

/** The mark of that file, parsed once per file and process; null when it cannot be loaded. */
const juce::Drawable* markDrawable (const drawing::Scene& scene, const juce::String& fileName);
/** How many times a mark file has been parsed so far. */
std::int64_t markParses();
} // namespace corvane::phaser
