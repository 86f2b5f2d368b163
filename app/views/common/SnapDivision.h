#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** The global edit grid. */
enum class SnapDivision : int
{
    Bar = 0,
    Half = 1,
    Quarter = 2,
    Eighth = 3,
    Sixteenth = 4,
    ThirtySecond = 5,
    Off = 6,
};

/** "Bar", "1/2", "1/4", "1/8", "1/16", "1/32" or "Off"; "1/16" for any other value. */
juce::String snapDivisionName (SnapDivision division);

/** The grid length in ticks, at least 1; a bar saturates at the largest 64-bit value. */
juce::int64 snapDivisionTicks (SnapDivision division, int ppq, int numerator, int denominator);

/** The nearest multiple of step, halves away from zero; unchanged for a step below 2. */
juce::int64 roundToNearestMultiple (juce::int64 value, juce::int64 step);
} // namespace mirelo
