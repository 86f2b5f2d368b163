/*
 * Formats numbers and names for the export and converts dB to gain, with a fixed fallback for
 * input that has no usable form.
 */
#include "app/interchange/dawproject/ExportValues.h"

#include <charconv>
#include <cmath>

namespace mirelo::dawproject
{
juce::String numberText (double value)
{
    if (!std::isfinite (value))
        return "0";
    // to_chars ignores the locale, so a decimal comma never reaches the file.
    char buffer[400];
    // The largest double has 309 digits before the point; with sign, point and twelve decimals
    // that makes 323 characters, so the buffer holds any finite value.
    const auto written =
        std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, 12);
    if (written.ec != std::errc())
        return "0";
    std::string text (buffer, written.ptr);
    if (text.find ('.') != std::string::npos)
    {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    // A tiny negative such as -1e-13 rounds to "-0.000000000000" and is trimmed to "-0".
    if (text == "-0")
        text = "0";
    return juce::String (text);
}

double decibelsToGain (double decibels)
{
    if (!std::isfinite (decibels))
        return 1.0;
    // The formula would give 0.001 at -60 dB; from there down the level counts as silence.
    if (decibels <= -60.0)
        return 0.0;
    return std::pow (10.0, decibels / 20.0);
}

juce::String fileSafeName (const juce::String& text)
{
    juce::String safe;
    for (const auto c : text.toLowerCase())
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            safe << juce::String::charToString (c);
    return safe.isEmpty() ? juce::String ("asset") : safe;
}
} // namespace mirelo::dawproject
