/*
 * Turns parameter values into the face's texts and steps the chord degree, without keeping any
 * state.
 */
#include "effects/harmony/editor/DisplayTexts.h"

#include <cmath>

namespace corvane::harmony
{
juce::String intervalText (float semitones)
{
    // Converting to int also drops a negative zero, so -0.4 reads "0".
    const int whole = (int) std::round (semitones);
    return (whole >= 1 ? "+" : "") + juce::String (whole);
}

juce::String sliderValueText (const juce::String& id, float value)
{
    if (id.startsWith ("level"))
        return juce::String (value, 1) + " dB";
    const auto whole = juce::String ((int) std::round (value));
    if (id == "humanize")
        return whole + " %";
    if (id == "timing")
        return whole + " ms";
    return whole + " cents";
}

int steppedChord (float current, int direction)
{
    const int degree = (int) std::round (current);
    // Adding 6 is one step back modulo 7, so degree 0 goes to 6.
    return ((degree + (direction < 0 ? 6 : 1)) % 7 + 7) % 7;
}
} // namespace corvane::harmony
