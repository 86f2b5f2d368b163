#pragma once

#include "effects/imager/ImagerEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace corvane::imager
{
/** The curve's axes in design units: 20 Hz .. 20 kHz over x 362 .. 1032, +200 % .. -200 % over
    y 298 .. 512. */
float curveX (double frequency);
double curveFrequency (float x);
float curveY (double widthPercent);

/** Where band b's point sits: at its geometric centre frequency, at its effective width. */
juce::Point<float> bandPoint (const ImagerSettings& settings, int band);

/** A band range as the face writes it: "20 – 120 Hz", "1.2 – 8 kHz". */
juce::String bandRangeText (double low, double high);

/** One trace of the scope: small rectangles, design units. */
using ScopeTrace = std::vector<juce::Rectangle<float>>;

/** What the live displays show. */
struct DisplayState
{
    ImagerSettings settings;
    double correlation = 0.0, width = 0.0;
    std::array<double, 4> peaks {};                    ///< input left, right, output left, right; linear
    const std::array<ScopeTrace, 4>* traces = nullptr; ///< newest first
};

/** The left edge of the correlation marker: on the bar, 1086 at -1 to 1386 at +1. */
float correlationMarkerX (double correlation);

/** The displays in design units, each only where the paint pass reaches it: curve, scope,
    correlation, meters. The palette is the display description's current theme. */
void paintCurve (juce::Graphics& g, const juce::var& palette, const DisplayState& state);
void paintScope (juce::Graphics& g, const juce::var& palette, const DisplayState& state);
void paintCorrelation (juce::Graphics& g, const juce::var& palette, const DisplayState& state);
void paintMeters (juce::Graphics& g, const juce::var& palette, const DisplayState& state);
} // namespace corvane::imager
