#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The Reverb face's small painting routines, shared by the face and its display; all draw in
    reference units. Message thread. */
namespace corvane::reverb
{
/** One line in area at size, in the plug-in interface font; a transparent colour is "--text". */
void drawTextLine (juce::Graphics& g, const juce::String& line, juce::Rectangle<float> area, float size,
                   juce::Colour colour, bool medium, juce::Justification justification);

/** A label at y and its value at valueY, each centred in (centreX ± halfWidth, 12 high). */
void drawLabelledValue (juce::Graphics& g, const juce::String& label, float centreX, float y, float valueY,
                        float halfWidth, const juce::String& value);

/** value with decimals places, trailing zeros and a bare point dropped: 2.50 is "2.5", 3.0 "3". */
juce::String formatDecimal (double value, int decimals);

/** The title font at 46, squeezed horizontally when title would be wider than limit. */
juce::Font squeezedTitleFont (const juce::String& title, float limit);

/** The fill of a selected box in the current theme. */
juce::Colour selectedFill();

/** A control well; selected, the strong selected box in cream. */
void paintWell (juce::Graphics& g, juce::Rectangle<float> area, bool selected);
} // namespace corvane::reverb
