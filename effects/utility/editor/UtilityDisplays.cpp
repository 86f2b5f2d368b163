/*
 * Turns parameter values, levels and clock times into the texts, segment counts and bar heights
 * the face shows, and parses typed text back into numbers. The functions keep no state: the editor
 * holds the displayed values and the last tick and passes them in.
 */
#include "effects/utility/editor/UtilityDisplays.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace corvane::utility
{
namespace
{
juce::String trimmed (float value, int decimals)
{
    auto text = juce::String (value, decimals);
    // Only a text with a point is stripped: "100" would otherwise become "1".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    // At two decimals -0.001 reads "-0.00", which strips to "-0".
    return text == "-0" ? juce::String ("0") : text;
}
} // namespace

juce::String readoutText (const juce::String& parameterId, float value)
{
    if (parameterId == "gain")
        return value <= -100.0f ? juce::String ("Off") : trimmed (value, 2) + " dB";
    if (parameterId == "pan")
    {
        if (std::abs (value) < 0.00001f)
            return "C";
        return trimmed (std::abs (value) * 100.0f, 1) + " % " + (value < 0.0f ? "L" : "R");
    }
    if (parameterId == "width")
        return trimmed (value * 100.0f, 1) + " %";
    if (parameterId == "limRelease")
        return juce::String (juce::roundToInt (value)) + " ms";
    if (parameterId == "outputTrim" || parameterId == "limThreshold" || parameterId == "limCeiling")
        return juce::String (value, 1) + " dB";
    return juce::String (value, 1);
}

juce::String latencyText (float delaySamples, double sampleRate)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    return juce::String (delaySamples * 1000.0 / rate, 2) + " ms";
}

int reductionSegments (float reductionDb)
{
    // Clamped before scaling: 3 dB lights 5 segments, and 12 dB or more lights all 20.
    return juce::roundToInt (juce::jlimit (0.0f, 1.0f, reductionDb / 12.0f) * 20.0f);
}

float fallTowards (float shown, float target, float fallPerSecond, double dt)
{
    // The larger value wins: 6 falling at 12 per second for 0.25 s gives 3, or the target if that
    // is higher.
    return std::max (shown - fallPerSecond * (float) dt, target);
}

double tickSeconds (double nowMs, double lastMs)
{
    if (lastMs <= 0.0)
        return 1.0 / 30.0;
    // The upper limit keeps a stalled timer from dropping a meter far in one step; the lower keeps
    // the step positive when the clock has not moved.
    return juce::jlimit (0.001, 0.25, (nowMs - lastMs) / 1000.0);
}

float barHeight (float bandDb)
{
    const float h = (bandDb + 49.0f) / 49.0f * 115.0f;
    return h < 0.0f ? 0.0f : std::min (h, 115.0f);
}

float peakDb (float peak)
{
    return peak > 0.0f ? std::max (20.0f * std::log10 (peak), -120.0f) : -120.0f;
}

std::optional<float> typedEntry (const juce::String& text, const juce::String& unit)
{
    auto t = text.trim();
    if (unit.isNotEmpty() && t.endsWith (unit))
        t = t.dropLastCharacters (unit.length()).trim();
    if (t.isEmpty())
        return std::nullopt;
    // Whole: "12abc" is not 12.
    char* end = nullptr;
    const auto utf8 = t.toStdString();
    const double value = std::strtod (utf8.c_str(), &end);
    // strtod also accepts "inf" and "nan", hence the finite test.
    if (end == utf8.c_str() || *end != 0 || !std::isfinite (value))
        return std::nullopt;
    return (float) value;
}
} // namespace corvane::utility
