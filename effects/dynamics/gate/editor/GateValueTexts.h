#pragma once

#include <juce_core/juce_core.h>

namespace corvane::gate
{
/** The y of a level in the 1022 x 466 history view: linear between the grid's marks from 0 dB at
    68 to -60 dB at 380 (above -6 dB the first segment, extended), then one unit per dB down to
    412. The Transient's chart shares it. */
float levelToY (float db);

/** The text a Gate knob shows for a value in its own units: "-24.0 dB", "5 ms", "8.0 kHz", "2:1". */
juce::String formatValue (const juce::String& parameterId, float value);
/** A held peak: "-inf dB" at -99.9 dB and below, else to 0.1 dB ("-12.3 dB", "0.0 dB"). */
juce::String heldPeakText (float db);

/** The gate's gain as reduction text: "0.0 dB" open, "-60.0 dB" at 0.001; silence reads -100. */
juce::String gainReductionText (float gain);

/** 20 log10 of a level, -100 dB for silence and below. */
float decibelsOf (float level);
} // namespace corvane::gate
