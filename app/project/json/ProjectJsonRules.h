#pragma once

#include <juce_core/juce_core.h>

/** Range rules that the project.json writer and reader both apply, so a tree holding
    out-of-range values is written in range and a file cannot bring them in. */
namespace mirelo::json_rules
{
inline constexpr const char* currentFormatVersion = "1.3.0";

/** 120 when void or not finite, else clamped to 20..999. */
double tempoBpm (const juce::var& bpm);

/** 4 when void or outside 1..32. */
int meterNumerator (const juce::var& num);

/** The value when it is 1, 2, 4, 8 or 16, else 4. */
int meterDenominator (const juce::var& den);

/** 50 when not finite, else clamped to 50..75. */
double swingPercent (const juce::var& swing);

/** A level in dB read from a file, kept within the range the mixer's editors allow: the value
    itself when it lies in range, else the nearest bound as a double; the fallback when it is not
    a finite number. */
juce::var levelDb (const juce::var& value, double lowestDb, double highestDb, double fallbackDb);

/** Editor ranges of the levels a file carries. */
inline constexpr double stripGainLowestDb = -60.0, stripGainHighestDb = 6.0;
inline constexpr double sendLowestDb = -60.0, sendHighestDb = 6.0;
inline constexpr double panLeft = -1.0, panRight = 1.0;
} // namespace mirelo::json_rules
