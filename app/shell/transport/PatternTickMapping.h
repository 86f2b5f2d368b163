#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace mirelo
{
/** The tick inside the pattern that a pattern clip plays at the song tick; none outside the clip,
    past the end of a non-looping pattern, or where the sum would overflow. */
std::optional<juce::int64> mapClipTickToPatternTick (juce::int64 songTick, juce::int64 clipStart,
                                                     juce::int64 clipLength, juce::int64 clipStartOffset,
                                                     juce::int64 patternLength, bool loop);
} // namespace mirelo
