#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirelo
{
/** The icon category a name picks by keyword ("Drums", "Bass", "Synth Pad", "Vocals", "Guitar",
    "Atmos" or "FX"), or empty when none fits. */
juce::String instrumentIconCategory (const juce::String& name);

/** Strokes the icon the name picks, its 20 x 20 design box filling area. False, drawing nothing,
    when the name picks no icon, so callers can draw their own. */
bool drawInstrumentIcon (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& name,
                         juce::Colour colour, float strokeWidth);

/** A horizontal level slider: groove, the filled part up to value (0..1, clamped by callers) and
    the thumb, in the current theme. */
void drawLevelSlider (juce::Graphics& g, juce::Rectangle<int> area, float value);
} // namespace mirelo
