#pragma once

#include <juce_core/juce_core.h>

namespace corvane::delay
{
/** A parameter's readout on the face: its value in the parameter's unit ("375 ms", "12 kHz",
    "-6.2 dB", "42 %"); an unknown id gives the bare number. */
juce::String valueText (const juce::String& parameterId, double value);

/** A tap position as a fraction of 32nds in lowest terms: 0.25 is "1/4", 0.333 "11/32", 1 "1/1". */
juce::String spanText (double tapPosition);
} // namespace corvane::delay
