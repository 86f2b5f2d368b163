#pragma once

// The drawn faces' labels, chevrons, panels and fonts come from the framework's painters; the
// instrument faces add the power glyph and the control well.
#include "plugin/drawing/FacePainters.h"

namespace corvane::perk
{
/** The opaque fill of an active well or an olive box in the current theme. */
juce::Colour activeWellColour();

/** A power symbol filling area: a ring open at the top and a stem through the gap. */
void drawPowerGlyph (juce::Graphics& g, juce::Rectangle<float> area, juce::uint32 argb, float thickness);

/** A control well: "--surface", or the active colour when active, edged in "--edge-control". */
void paintControl (juce::Graphics& g, juce::Rectangle<float> area, bool active);
} // namespace corvane::perk
