/*
 * Turns the meter's measured numbers into the strings for its display and clipboard, keeping no
 * state between calls. A reading that is not valid or not shown becomes two dashes, one at or
 * below the floor gets the floor text, and the rest are rounded to one decimal. The copied report
 * reuses the loudness text, so both follow the same rules.
 */
#include "effects/meter/editor/MeterTexts.h"

#include <cmath>

namespace corvane::meter
{
juce::String floorText()
{
    // The literal is split because a hex escape takes in every hex digit after it, so \x92 would
    // swallow the 120. The number is fixed here while the callers compare with Readings::floorDb,
    // so the two must change together.
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x89\xa4 \xe2\x88\x92"
                                                 "120"));
}

juce::String oneDecimal (double value)
{
    // Rounded to a tenth first, so that values just below zero print as zero without a sign.
    const double tenths = std::round (value * 10.0) / 10.0;
    // Negative zero also equals 0.0, so the literal replaces it: -0.04 rounds to -0.0 and prints
    // as "0.0".
    return juce::String (tenths == 0.0 ? 0.0 : tenths, 1);
}

juce::String levelText (double value, bool shown)
{
    if (!shown)
        return "--";
    return value <= Readings::floorDb ? floorText() : oneDecimal (value);
}

juce::String loudnessText (double value, bool valid, bool isLoudness, bool relative, double target)
{
    if (!valid)
        return "--";
    if (relative && isLoudness)
    {
        if (value <= Readings::floorDb)
            return "--";
        const double d = value - target;
        return (d > 0.05 ? "+" : "") + oneDecimal (d);
    }
    return value <= Readings::floorDb ? floorText() : oneDecimal (value);
}

juce::String readingsText (const Readings& r, bool relative, double target)
{
    const juce::String unit = relative ? " LU" : " LUFS";
    const auto line = [&] (const char* name, double value, bool valid) {
        return juce::String (name) + ": " + loudnessText (value, valid, true, relative, target) + unit + "\n";
    };
    // Integrated counts as valid once any time has elapsed. The range is passed as not a loudness,
    // so it is never set against the target.
    return line ("Integrated", r.integrated, r.elapsed > 0.0) +
           line ("Short-term", r.shortTerm, r.shortTermValid) +
           line ("Momentary", r.momentary, r.momentaryValid) + "Loudness range: " +
           loudnessText (r.loudnessRange, r.loudnessRangeValid, false, relative, target) + " LU\n" +
           "Target: " + juce::String (juce::roundToInt (target)) + " LUFS\n";
}

juce::String widthText (const Readings& r)
{
    return r.stereoValid ? juce::String (juce::roundToInt (r.width)) + "%" : juce::String ("--");
}

juce::String correlationText (const Readings& r)
{
    if (!r.stereoValid)
        return "--";
    const double hundredths = std::round (r.correlation * 100.0) / 100.0;
    return juce::String (hundredths == 0.0 ? 0.0 : hundredths, 2);
}

juce::String elapsedText (double seconds)
{
    const auto t = (long long) std::max (0.0, std::floor (seconds));
    // 3725 seconds give 1 hour, 62 - 60 = 2 minutes and 5 seconds. Hours beyond 99 simply take
    // more digits.
    return juce::String::formatted ("%02d:%02d:%02d", (int) (t / 3600), (int) (t / 60 - 60 * (t / 3600)),
                                    (int) (t % 60));
}

juce::String statusText (const StatusInputs& in)
{
    // The first match wins, so a paused meter says so even though its elapsed time may also be
    // zero.
    if (in.paused)
        return "Analysis paused";
    if (in.rightMissing)
        return "Right input unavailable";
    if (in.sampleRate <= 0.0)
        return "Waiting for a supported audio rate (8-384 kHz)";
    if (in.elapsed <= 0.0)
        return "Waiting for audio";
    if (in.sinceFresh > 750.0)
        return "No new audio - last measurement";
    return "Measuring input audio";
}

juce::String statusLine (const juce::String& status, std::uint64_t nonFinite)
{
    auto line = status;
    if (nonFinite > 0)
        line << "   |   " << juce::String ((juce::int64) nonFinite) << " invalid samples ignored";
    return line + "   |   Loudness: ungated K-weighted estimate, not BS.1770 compliant";
}
} // namespace corvane::meter
