#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane::drawing
{
/** Fills a selected box and outlines it in the theme's teal: the light theme takes the caller's
    fill and returns the caller's ink, the dark themes take both from the tokens. Returns the ink
    for the box's text. */
juce::Colour selectedStrongColours (juce::Graphics& g, juce::Rectangle<float> box, float cornerRadius,
                                    juce::Colour fallbackFill, juce::Colour fallbackInk);
} // namespace corvane::drawing
