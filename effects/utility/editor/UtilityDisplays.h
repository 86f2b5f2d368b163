#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace corvane::utility
{
/** A readout's text for a parameter at a value: "Off" / "-5.5 dB" gain, "C" / "50 % L" pan,
    "140 %" width, "0.0 dB" trims and limiter levels, "100 ms" release; the value with one
    decimal for another id. */
juce::String readoutText (const juce::String& parameterId, float value);

/** The latency readout: delay samples as milliseconds at the rate, two decimals ("1.00 ms"). */
juce::String latencyText (float delaySamples, double sampleRate);

/** Lit segments of the 20 on a 12 dB gain-reduction scale, for a reduction in dB (positive). */
int reductionSegments (float reductionDb);

/** A displayed reduction after dt seconds: falling at most fallPerSecond towards target, rising to
    it at once. */
float fallTowards (float shown, float target, float fallPerSecond, double dt);

/** The timer's step in seconds: 1/30 on the first tick (last 0), else the time since the last
    tick, within 0.001 .. 0.25. */
double tickSeconds (double nowMs, double lastMs);

/** A spectrum band's bar height in units of its 115-unit template: -49 dB and below is none. */
float barHeight (float bandDb);

/** A peak level in dB for the meters and hashes: -120 for 0 or less, never below -120. */
float peakDb (float peak);

/** A typed value entry for a parameter with that unit label: trimmed, the unit dropped from its
    end, then parsed whole; nothing for a text that is no finite number. */
std::optional<float> typedEntry (const juce::String& text, const juce::String& unit);
} // namespace corvane::utility
