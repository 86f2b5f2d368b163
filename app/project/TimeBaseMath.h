#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** Rounds to the nearest integer, halves away from zero; NaN gives 0 and values beyond the
    64-bit range give its ends. Any thread, allocates nothing. */
juce::int64 roundToInt64Saturating (double value) noexcept;

/** Rounds down, with the same saturation as roundToInt64Saturating. */
juce::int64 floorToInt64Saturating (double value) noexcept;

/** True for a finite tempo from 20 to 999 bpm. */
bool isValidTempoBpm (double bpm) noexcept;

/** Swing in percent, 50 (straight) to 75; a value that is not finite is straight. */
double clampSwingPercent (double percent) noexcept;
} // namespace mirelo
