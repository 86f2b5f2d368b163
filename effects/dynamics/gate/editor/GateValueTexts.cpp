/*
 * Turns levels into chart heights and parameter values into short texts with units. Gain reduction
 * goes through decibelsOf first, so its text has the same -100 dB floor.
 */
#include "effects/dynamics/gate/editor/GateValueTexts.h"

#include "effects/face/FaceTextHelpers.h"
#include "plugin/drawing/FaceSupport.h"

#include <array>
#include <cmath>
#include <utility>

namespace corvane::gate
{
float levelToY (float db)
{
    static constexpr std::array<std::pair<float, float>, 6> marks { {
        { 0.0f, 68.0f },
        { -6.0f, 124.0f },
        { -12.0f, 180.0f },
        { -24.0f, 244.0f },
        { -36.0f, 308.0f },
        { -60.0f, 380.0f },
    } };
    // For example, -70 dB lands at 390, and from -92 dB down the result stays at 412.
    if (db < -60.0f)
        return juce::jmin (412.0f, 380.0f + (-60.0f - db));
    size_t segment = 1;
    // Stops at the first segment whose lower mark is not above db. For -18 dB that is -12 to -24,
    // halfway between 180 and 244, so 212.
    while (segment + 1 < marks.size() && db < marks[segment].first)
        ++segment;
    const auto [upperDb, upperY] = marks[segment - 1];
    const auto [lowerDb, lowerY] = marks[segment];
    return upperY + (db - upperDb) / (lowerDb - upperDb) * (lowerY - upperY);
}

juce::String formatValue (const juce::String& id, float value)
{
    if (id == "threshold")
        return drawing::formatSigned (value, 1) + " dB";
    // The parameter holds the depth as a positive number; 60 is shown as -60.0 dB.
    if (id == "range")
        return drawing::formatSigned (-value, 1) + " dB";
    if (id == "attack" || id == "hold" || id == "release")
        return drawing::formatNumber (value, 2) + " ms";
    if (id == "keyHighpass")
        return drawing::formatNumber (value, 1) + " Hz";
    if (id == "keyLowpass")
        return drawing::formatSigned (value / 1000.0f, 1) + " kHz";
    if (id == "ratio")
        return drawing::formatNumber (value, 2) + ":1";
    if (id == "hysteresis")
        return drawing::formatNumber (value, 2) + " dB";
    return drawing::formatNumber (value, 2);
}

juce::String heldPeakText (float db)
{
    return db <= -99.9f ? juce::String ("-inf dB") : drawing::formatSigned (db, 1) + " dB";
}

juce::String gainReductionText (float gain)
{
    return drawing::formatSigned (decibelsOf (gain), 1) + " dB";
}

float decibelsOf (float level)
{
    // The test keeps zero and negative levels away from log10. A level of 0.5 gives about -6.0.
    return level > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (level)) : -100.0f;
}
} // namespace corvane::gate
