#pragma once

#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/PaintMask.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::drawing
{
/** Where a scene editor puts its canvas: the design scaled into the editor, never wider than
    largestWidth, and the paint mask over it. Message thread. */
struct SceneFit
{
    juce::Point<float> design;
    float largestWidth = 0.0f;

    /** faceScale of the editor's size. */
    float scale (const juce::Component& editor) const;
    /** fitFace of the canvas in the editor. */
    void place (juce::Component& canvas, const juce::Component& editor) const;
    /** The mask of an editor paint pass, over the canvas where place put it. */
    void setUpMask (PaintMask& mask, juce::Graphics& g, const juce::Component& editor,
                    const juce::Component& canvas) const;
};

/** Drops the backdrop's pictures, so a changed look paints afresh. */
void forgetBackdrop (BackdropCache& backdrop);

/** Repaints an area of the canvas and tells watch of it, when there is one. */
void repaintWatched (juce::Component& canvas, juce::Rectangle<int> area,
                     const std::function<void (juce::Rectangle<int>)>& watch);
} // namespace corvane::drawing
