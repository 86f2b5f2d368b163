#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the editor and its face painter both read of the two descriptions. Message thread. */
namespace corvane::utility::face
{
/** The current theme's layout description (texts, knobs, targets, regions, meters). */
juce::var layoutDescription();
/** The current theme's paint description (layers, knobs, roles, toggles, variants). */
juce::var paintDescription();
/** The parameter between ".parameter." and ".control" of a scene id; empty for another id. */
juce::String parameterOf (const juce::String& sceneId);
/** The first vector layer of the class "ut-spectrum-bar", whose transform and fill the live bars
    take; void when there is none. */
const juce::var& spectrumTemplate();
/** A layer's "transform" [a, b, c, d, e, f] in the SVG order; identity when missing. */
juce::AffineTransform transformOf (const juce::var& layer);
/** A blank and the dropdown mark U+2304, after a dropdown's current choice. */
const juce::String& dropdownMark();
} // namespace corvane::utility::face
