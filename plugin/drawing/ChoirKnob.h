#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::choir
{
/** The choir look's rotary knob in (x, y, width, height) at position 0 … 1: value arc around a
    shaded dome of the slider's "domeRatio" (0.75 when absent), pointer, and a hover ring while
    the mouse is over it or it is dragged. */
void drawRotaryKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float position, juce::Slider& slider);
} // namespace corvane::choir
