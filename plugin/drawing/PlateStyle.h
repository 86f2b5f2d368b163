#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::drawing
{
/** Marks the plate the kit look-and-feel paints behind a button: "product" for kind 1, "keys"
    for any other, and repaints it. Message thread. */
void plateStyle (juce::Component& component, int kind);
} // namespace corvane::drawing
