#pragma once

#include <juce_core/juce_core.h>

namespace corvane::drums
{
/** At most six significant digits and no trailing zeros. */
juce::String generalNumber (float value);

/** A room or overheads level: "Off" at or below -59.9, else one decimal and " dB". */
juce::String roomLevelText (float value);

/** The Kit Channel readout of pad-detail knob k (tune, damping, transient, attack, decay,
    cutoff, resonance). */
juce::String padValueText (int knob, float value);

/** How an Effects page knob shows its value. */
enum class ValueFormat
{
    frequency,
    signedDecibels,
    twoDecimals,
    wholeDecibels,
    ratio,
    milliseconds,
    decibels,
    percent,
    levelOrOff
};

/** The text under an Effects page knob; whole numbers round halves to even. */
juce::String valueText (ValueFormat format, float value);
} // namespace corvane::drums
