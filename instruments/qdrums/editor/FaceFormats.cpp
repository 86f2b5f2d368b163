/*
 * Turns parameter values into the texts of the drum editor's readouts, keeping no state. The two
 * knob formatters round whole numbers differently: padValueText takes halves away from zero with
 * lround, while valueText takes them to even with nearbyint, so 2.5 gives 3 in one and 2 in the
 * other.
 */
#include "instruments/qdrums/editor/FaceFormats.h"

#include <cmath>
#include <cstdio>

namespace corvane::drums
{
juce::String generalNumber (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", (double) value);
    return text;
}

juce::String roomLevelText (float value)
{
    return value <= -59.9f ? juce::String ("Off") : juce::String (value, 1) + " dB";
}

juce::String padValueText (int knob, float value)
{
    const auto whole = [] (float v, const char* unit) { return juce::String (std::lround (v)) + " " + unit; };
    switch (knob)
    {
        case 0:
            return (value > 0.0f ? "+" : "") + juce::String (value, 1) + " st";
        case 1:
        case 2:
            return whole (value, "%");
        case 3:
            return whole (value, "ms");
        case 4:
            // The limit is where lround would first give 2000, so 1999.4 reads "1999 ms" and
            // 1999.5 reads "Off".
            return value >= 1999.5f ? juce::String ("Off") : whole (value, "ms");
        case 5:
            if (value >= 19999.5f)
                return "Off";
            return value >= 1000.0f ? juce::String (value * 0.001f, 1) + " kHz" : whole (value, "Hz");
        default:
            return juce::String (value, 2);
    }
}

juce::String valueText (ValueFormat format, float x)
{
    const auto whole = [] (float v) { return juce::String ((int) std::nearbyint (v)); };
    switch (format)
    {
        case ValueFormat::frequency:
            if (x >= 1000.0f)
                return juce::String (x / 1000.0f, x >= 10000.0f ? 1 : 2) + " kHz";
            return whole (x) + " Hz";
        case ValueFormat::signedDecibels:
            // The sign starts above 0.05 so that 0.04, which prints as 0.0, gets no plus.
            return (x > 0.05f ? "+" : "") + juce::String (x, 1) + " dB";
        case ValueFormat::twoDecimals:
            return juce::String (x, 2);
        case ValueFormat::wholeDecibels:
            return whole (x) + " dB";
        case ValueFormat::ratio:
            // A value within 0.05 of a whole number drops its decimal: 3.96 gives "4:1", 3.9 gives
            // "3.9:1".
            return (std::abs (x - std::nearbyint (x)) < 0.05f ? whole (x) : juce::String (x, 1)) + ":1";
        case ValueFormat::milliseconds:
            return (x < 10.0f ? juce::String (x, 1) : whole (x)) + " ms";
        case ValueFormat::decibels:
            return juce::String (x, 1) + " dB";
        case ValueFormat::percent:
            return whole (x) + " %";
        case ValueFormat::levelOrOff:
            break;
    }
    // Reached by levelOrOff, the one format that breaks out of the switch.
    return roomLevelText (x);
}
} // namespace corvane::drums
