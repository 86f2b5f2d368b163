#pragma once

#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Canvas.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/Target.h"

#include <functional>
#include <memory>
#include <vector>

namespace corvane::drawing
{
/** The controls a scene editor places on its canvas from the current theme. Message thread. */
struct SceneControls
{
    std::vector<std::unique_ptr<Knob>> knobs;
    std::vector<std::unique_ptr<Target>> targets;
    std::vector<std::unique_ptr<juce::Component>> regions;

    /** A knob for each "knobs" entry that is not disabled and names a parameter, at its rounded
        "ringBounds", with its index among all entries. */
    void addKnobs (Canvas& canvas, SceneFunction scene, juce::AudioProcessorValueTreeState& tree,
                   const juce::var& theme);
    /** A target for each "targets" entry, handed to wire before it joins the canvas. */
    void addTargets (Canvas& canvas, SceneFunction scene, const juce::var& theme,
                     const std::function<void (Target&, const juce::var& entry)>& wire);
    /** A plain component for each "regions" entry: its id and bounds, taking no clicks. */
    void addRegions (juce::Component& canvas, const juce::var& theme);

    /** The target of that label, or null. */
    Target* findTarget (const juce::String& label) const;
};

/** The scale of a design face in an editor: the smaller ratio of sizes, at most largestWidth over
    the design width. */
float faceScale (juce::Point<int> editorSize, juce::Point<float> design, float largestWidth);

/** Scales the canvas by faceScale and centres it in the editor, its top-left on whole pixels. */
void fitFace (juce::Component& canvas, juce::Point<int> editorSize, juce::Point<float> design,
              float largestWidth);

/** Where a scene editor's design face sits in its window. */
struct FaceFrame
{
    juce::Point<float> design;
    float largestWidth = 0.0f;

    float scale (const juce::Component& editor) const;
    /** fitFace for the editor's current size. */
    void fit (const juce::Component& editor, juce::Component& canvas) const;
    /** The mask of an editor paint pass, over the canvas where fit put it. */
    void setUpMask (PaintMask& mask, juce::Graphics& g, const juce::Component& editor,
                    const juce::Component& canvas) const;
};

/** The mask of an editor paint pass over a canvas that the editor scales by scale. */
void setUpFaceMask (PaintMask& mask, juce::Graphics& g, const juce::Component& editor,
                    const juce::Component& canvas, float scale);

/** Drops the backdrop's pictures, so a changed look paints afresh. */
void forgetBackdrop (BackdropCache& backdrop);

/** Repaints the area of the canvas and tells the watch, when there is one, of it. */
void repaintWatched (juce::Component& canvas, juce::Rectangle<int> area,
                     const std::function<void (juce::Rectangle<int>)>& watch);

/** The parameters that the "when" conditions of the theme's layers and texts name, each once, in
    the order they first appear. */
juce::StringArray whenParameters (const juce::var& theme);
} // namespace corvane::drawing
