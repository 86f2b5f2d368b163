#pragma once

#include <juce_core/juce_core.h>

namespace corvane::harmony
{
/** An interval as the face shows it: whole, "+" in front from 1 up ("+7", "0", "-3"). */
juce::String intervalText (float semitones);

/** A slider's value as the face shows it, by parameter id: levels "-3.2 dB", humanize "40 %",
    timing "12 ms", drift "8 cents". */
juce::String sliderValueText (const juce::String& id, float value);

/** The chord degree a chord arrow moves to from `current`: -1 previous, +1 next, round the seven. */
int steppedChord (float current, int direction);
} // namespace corvane::harmony
