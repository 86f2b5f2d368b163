#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::drawing
{
/** Draws a scene text node through paintSceneText unless nodeContains says the current paint pass
    leaves its rectangle (its "box" with useBox, else "x", "y", "width" + 8, "height") untouched.
    canvas is the content canvas whose design coordinates the node uses. Message thread. */
void drawTextNode (const juce::Component& canvas, juce::Graphics& g, const juce::var& node,
                   const juce::String& text, bool useBox, juce::Justification justification);

/** True when drawing inside the rectangle (design coordinates of the canvas) can be skipped in the
    current paint pass: the module's repaint cell mask is valid, its editor still exists and is the
    canvas or one of its ancestors, and the rectangle grown by 6 touches no repainted cell. False
    whenever it must be drawn. */
bool nodeContains (const juce::Component& canvas, juce::Rectangle<float> area);

/** The area to repaint when the node's text changes: its line rectangle, joined with a "box" of
    positive size, grown by 30 on every side. */
juce::Rectangle<float> textNodeBounds (const juce::var& node);
} // namespace corvane::drawing
