/*
 * Turns parameter values and tap positions into the short texts shown on the face. valueText
 * compares the id with one group after another and returns at the first match, which fixes both
 * the unit and the number of decimals; spanText reduces a position to a fraction. Both depend on
 * their arguments alone.
 */
#include "effects/delay/editor/DelayReadouts.h"

#include "effects/face/FaceTextHelpers.h"

#include <cmath>
#include <numeric>

namespace corvane::delay
{
namespace
{
bool isOneOf (const juce::String& id, std::initializer_list<const char*> ids)
{
    for (const char* candidate : ids)
        if (id == candidate)
            return true;
    return false;
}

juce::String rounded (double value, const char* unit)
{
    return juce::String ((int) std::lround (value)) + unit;
}
} // namespace

juce::String valueText (const juce::String& id, double value)
{
    using drawing::formatNumber;
    if (isOneOf (id, { "time", "modDepth", "offset" }))
        return formatNumber (value, 2) + " ms";
    // The limit belongs to the upper unit: 1000 already reads "1 kHz", while 999 stays in Hz.
    if (isOneOf (id, { "lowCut", "highCut" }))
        return value < 1000.0 ? formatNumber (value, 2) + " Hz" : formatNumber (value / 1000.0, 2) + " kHz";
    if (id == "modRate")
        return formatNumber (value, 2) + " Hz";
    if (id == "shift")
        return formatNumber (value, 2) + " st";
    if (id == "tempo")
        return formatNumber (value, 2) + " BPM";
    if (isOneOf (id, { "masterGain", "outputGain", "tone" }))
        return formatNumber (value, 1) + " dB";
    // Percentages read as whole numbers, as the face's other readouts do.
    if (isOneOf (id, { "feedback", "mix", "width", "damping", "modWidth", "modAmount", "duckAmount", "drive",
                       "age", "flutter" }))
        return rounded (value, " %");
    if (id == "duckThreshold")
        return rounded (value, " dB");
    if (id == "duckRelease")
        return rounded (value, " ms");
    return formatNumber (value, 2);
}

juce::String spanText (double tapPosition)
{
    // Rounding to whole 32nds first gives gcd integers to work on. The lower limit of 1 keeps a
    // position near 0 at "1/32" instead of "0/1". 0.333 * 32 is 10.66, so 11, which shares no
    // factor with 32.
    const int thirtySeconds = juce::jlimit (1, 64, (int) std::lround (tapPosition * 32.0));
    const int divisor = std::gcd (thirtySeconds, 32);
    return juce::String (thirtySeconds / divisor) + "/" + juce::String (32 / divisor);
}
} // namespace corvane::delay
