#pragma once

#include "effects/reverb/DecayEstimate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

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

/** A filter frequency: whole hertz below 1000 Hz (tested unrounded), else kilohertz. */
juce::String frequencyText (float hz);

/** The time the Decay and Impulse views span: the last point above -80 dB, at least 0.1 s; 1 s
    when there is none. */
double timeSpanOf (const std::vector<DecayPoint>& points);

/** A time-axis label: milliseconds below 1 s, else seconds. */
juce::String timeLabel (double seconds);

/** The Decay view's RT60 text. */
juce::String rt60Text (const DecayEstimate& estimate);

/** The title font at 46, squeezed horizontally when title would be wider than limit. */
juce::Font squeezedTitleFont (const juce::String& title, float limit);

/** A control well; selected, the strong selected box in cream. */
void paintWell (juce::Graphics& g, juce::Rectangle<float> area, bool selected);
} // namespace corvane::reverb
