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

/** Elements 0 .. 3 of a box [x, y, w, h]. */
juce::Rectangle<float> displayBox (const juce::var& box);

/** Draws the interval plot in plot-local units from the theme's display table: the well, grid,
    interval lines with their labels, keyboard strip, "now" line and each voice's bar and handle,
    voices that do not sound at 30 %. */
void paintIntervalPlot (juce::Graphics& g, const juce::var& theme, const PlotState& state);

/** Draws the chord strip of the theme's table "chords" in scene units: the seven cells with the
    numeral and name of the chord each degree gives in the key and scale, the chosen one marked,
    and the two arrows. */
void paintChordStrip (juce::Graphics& g, const juce::var& theme, int key, int scale, int chord);

/** Draws one slider entry of the theme's table "sliders" in scene units at normalised value `n`
    (0 .. 1) with its value text; `filled` colours the part left of the thumb. A faint slider is
    drawn at 40 % opacity. */
void paintSlider (juce::Graphics& g, const juce::var& entry, float n, const juce::String& valueText,
                  juce::Colour filled, bool faint);
} // namespace corvane::harmony
