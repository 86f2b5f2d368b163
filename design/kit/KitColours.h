#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane::kit
{
/** The kit's selection look for the current theme: dark themes fill and outline, dorvik fills
    in the accent without an outline. */
struct SelectionColours
{
    juce::Colour fill;
    juce::Colour outline;
    juce::Colour ink;
    bool outlined = false;
};

SelectionColours selectionColours();

/** The plug-in accent: "--teal-light" in dark, "--teal-bright" of the plug-in rows otherwise. */
juce::Colour accentInk();

/** Red, green and blue multiplied by factor, rounded and clamped; alpha unchanged. */
juce::Colour scaleBrightness (juce::Colour colour, float factor);
} // namespace corvane::kit
