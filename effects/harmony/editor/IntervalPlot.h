#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace corvane::harmony
{
/** What the interval plot shows of the voices. */
struct PlotState
{
    int voices = 3;                               ///< sounding voices, 1 .. 3
    std::array<float, 3> intervals { 7, -3, -7 }; ///< semitones
    std::array<float, 3> handleX { 248, 248, 248 };
};

/** A colour of a theme's display table: [r, g, b, a]. */
juce::Colour displayColour (const juce::var& theme, const char* key);

/** Draws the interval plot in plot-local units from the theme's display table: the well, grid,
    interval lines with their labels, keyboard strip, "now" line and each voice's bar and handle,
    voices that do not sound at 30 %. */
void paintIntervalPlot (juce::Graphics& g, const juce::var& theme, const PlotState& state);
} // namespace corvane::harmony
