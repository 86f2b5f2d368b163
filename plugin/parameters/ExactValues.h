#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace corvane::plugin
{
/** The same mapping (ends, step, skew) as `range`: positions give the very values JUCE gives them,
    a value finds a position that maps back to exactly it wherever one exists, and a value snaps to
    the step whose value lies nearest. A wide skewed range has more steps than its upper end has
    32-bit positions, and JUCE's direct inverse there often lands a step away, so a restored state
    or a typed text moved the value. The ends, step and skew stay readable in the fields. */
juce::NormalisableRange<float> exactRange (const juce::NormalisableRange<float>& range);

/** Over the plain mapping of `range`: the position whose value lies nearest `value` (exactly it
    where any position maps there); the value of the step nearest `value`, as JUCE computes steps;
    and the value JUCE gives a position. */
float exactPosition (const juce::NormalisableRange<float>& range, float value) noexcept;
float snappedValue (const juce::NormalisableRange<float>& range, float value) noexcept;
float steppedValue (const juce::NormalisableRange<float>& range, float position) noexcept;

/** Value texts for a float parameter over `range` (its plain mapping) that show as many decimals
    as the step needs and none the positions cannot keep, so a text shown reads back as the same
    text; a step shows the decimal it stands for. Empty for a range without a step whose positions
    keep all seven of JUCE's decimals. */
std::function<juce::String (float, int)> keptDigitsText (const juce::NormalisableRange<float>& range);
} // namespace corvane::plugin
