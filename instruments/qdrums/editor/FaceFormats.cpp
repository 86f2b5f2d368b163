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
            return value >= 1999.5f ? juce::String ("Off") : whole (value, "ms");
        case 5:
            if (value >= 19999.5f)
                return "Off";
            return value >= 1000.0f ? juce::String (value * 0.001f, 1) + " kHz" : whole (value, "Hz");
        default:
            return juce::String (value, 2);
    }
}
} // namespace corvane::drums
