#pragma once

#include "effects/meter/Readings.h"

#include <juce_core/juce_core.h>

namespace corvane::meter
{
/** "≤ −120" (less-or-equal and minus signs) for a level at or below the floor. */
juce::String floorText();

/** A value with one decimal that never reads "-0.0". */
juce::String oneDecimal (double value);

/** A level readout: "--" for a channel not shown, the floor text, else one decimal. */
juce::String levelText (double value, bool shown);

/** A loudness readout: "--" when not valid; against the target (for a loudness, never the range)
    "--" at the floor, else the difference with "+" above 0.05; otherwise the floor text or one
    decimal. */
juce::String loudnessText (double value, bool valid, bool isLoudness, bool relative, double target);

/** What "Copy readings" puts on the clipboard: integrated, short-term, momentary, loudness range
    and target, one line each. */
juce::String readingsText (const Readings& readings, bool relative, double target);

/** The stereo width as a whole percentage, "--" without a stereo measurement. */
juce::String widthText (const Readings& readings);

/** The correlation with two decimals, "--" without a stereo measurement. */
juce::String correlationText (const Readings& readings);

/** Elapsed whole seconds as "hh:mm:ss". */
juce::String elapsedText (double seconds);

/** The status line's first part, in order of precedence. */
struct StatusInputs
{
    bool paused = false;
    bool rightMissing = false; ///< source Right with fewer than two input channels
    double sampleRate = 0.0;
    double elapsed = 0.0;
    double sinceFresh = 0.0; ///< milliseconds since fresh readings arrived
};
juce::String statusText (const StatusInputs& inputs);

/** The footer's status line: the status, the invalid samples when there were any, and the note on
    what the loudness is. */
juce::String statusLine (const juce::String& status, std::uint64_t nonFinite);
} // namespace corvane::meter
