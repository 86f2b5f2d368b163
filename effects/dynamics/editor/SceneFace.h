#pragma once

#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/PaintMask.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

/** The parts the dynamics effects' scene editors build their faces from alike. Message thread. */
namespace corvane::dynamics
{
/** The parameter a control the face marks unmapped stands for, or empty. */
using UnmappedLookup = std::function<juce::String (const juce::String& controlId)>;

/** A live knob on the canvas at its "ringBounds" for every knob node that is enabled and names a
    parameter, or that `unmapped` maps to one (a copy of the node then names it, as
    "<product>.parameter.<id>.control"); the knob's index is its node's among all knobs. */
std::vector<std::unique_ptr<drawing::Knob>> addLiveKnobs (drawing::Canvas& canvas,
                                                          drawing::SceneFunction scene,
                                                          juce::AudioProcessorValueTreeState& parameters,
                                                          const juce::String& product,
                                                          const UnmappedLookup& unmapped);

/** Paints the knob nodes that no live control stands for (disabled and unmapped) at their
    "position" within "minimum" .. "maximum", unless the repaint leaves their ring untouched. */
void paintStaticKnobs (juce::Graphics& g, const drawing::Canvas& canvas, const juce::var& theme,
                       const UnmappedLookup& unmapped);

/** Every region node as a plain component with the region's id that ignores the mouse, behind the
    canvas's other children at its "bounds". */
std::vector<std::unique_ptr<juce::Component>> addRegions (drawing::Canvas& canvas, const juce::var& theme);

/** The distinct "when" names of the theme's layers, then of its texts, in first-seen order. */
juce::StringArray conditionNames (const juce::var& theme);

/** What a face's state key watches: the condition names, then the "param" of every knob's
    "states" not among them. */
juce::StringArray watchedParameters (const juce::var& theme);

/** A scene editor's cached backdrop and paint mask, and the editor's own parts of painting. */
struct FacePainting
{
    /** The editor's paint: its repaint cell mask, then the mask set up for the canvas at scale. */
    void paintEditor (juce::Graphics& g, juce::Component& editor, const drawing::Canvas& canvas, float scale);
    /** A new look: the cached backdrop goes and the canvas repaints. */
    void lookChanged (drawing::Canvas& canvas);

    drawing::BackdropCache backdrop;
    drawing::PaintMask mask;
};

/** Reads the raw values of count ids into cache; true when any differs from what the cache held
    (a not-a-number always does). */
bool pollValues (const juce::AudioProcessorValueTreeState& parameters, const char* const* ids, float* cache,
                 size_t count);

/** Scales the canvas of a design size into the editor by min (width / design width, height /
    design height, largest), centred with its offset rounded. */
void placeFace (drawing::Canvas& canvas, juce::Point<int> editorSize, juce::Point<float> design,
                float largest);
} // namespace corvane::dynamics
