#pragma once

#include "plugin/drawing/Scene.h"
#include "plugin/drawing/Surface.h"
#include "plugin/drawing/VectorElement.h"

namespace corvane::drawing
{
/** Draws a theme node's "layers" and "texts" merged by "order", a layer before a text of equal
    order, skipping items whose condition fails and readout texts. Design units. */
void paintLayers (juce::Graphics& g, const Scene& scene, const juce::var& theme, const ValueSource& values);

/** Draws the current theme's layers ("controlId") and texts ("owner") of each listed button, in
    list order, as paintLayers would. The button at pressedIndex is drawn pressed: each of its items
    takes the properties of its own "pressed" object, and its texts without a pressed "colour" take
    the role "--kit-value-ink". Any other index draws every button as the scene gives it. */
void paintButtonLayers (juce::Graphics& g, const Scene& scene, const ValueSource& values,
                        const juce::StringArray& buttonIds, int pressedIndex);

/** Draws an embedded bitmap (clip, fit, position, mask) or SVG art layer. */
void paintArtLayer (juce::Graphics& g, const Scene& scene, const juce::var& layer);

/** An embedded SVG file as a drawable; null when it is missing or no valid SVG. */
std::unique_ptr<juce::Drawable> loadSvg (const Scene& scene, const juce::String& fileName);

/** The "viewBox" of an embedded SVG file, or (0, 0, 1, 1). */
juce::Rectangle<float> parseViewBox (const Scene& scene, const juce::String& fileName);

/** Draws one SVG-like shape with the layer's own "rgba" inks, opaque when "opacity" is absent. */
void paintVectorLayer (juce::Graphics& g, const juce::var& layer);

/** Draws one SVG-like shape under its "transform", its element taken from the process's cache:
    fill and stroke read by inkOf, scaled by "opacity" (missingOpacity when absent) and by
    "fillOpacity" and "strokeOpacity"; nothing when its bounds need no painting. */
void paintVectorShape (juce::Graphics& g, const juce::var& layer, InkReader inkOf, float missingOpacity);

/** paintVectorShape with an element the caller prepared, drawn directly (no picture is kept). */
void paintPreparedVector (juce::Graphics& g, const juce::var& layer, const PreparedVectorElement& element,
                          InkReader inkOf, float missingOpacity);

/** Draws a text item, or replacement when not empty, in its line box or (useBox) its "box". */
void paintSceneText (juce::Graphics& g, const juce::var& item, const juce::String& replacement, bool useBox,
                     juce::Justification justification);

/** The item's text shortened with "…" to fit its box, or empty when it fits already. */
juce::String fitTextToBox (const juce::var& item);

/** Draws replacement centred on the item's line in a box 300 units wide. */
void paintWideCentredText (juce::Graphics& g, const juce::var& item, const juce::String& replacement);

/** The resource name of an art file: "-" dropped, "." made "_". */
juce::String artResourceName (const juce::String& fileName);
} // namespace corvane::drawing
