#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace mirelo
{
/** Where a pattern tick first sounds inside a clip: its offset from the item start, or none.
    A looped item plays a tick before its clip start one pattern length later; an unlooped one
    drops it. Offsets reach at most itemLength - 1. Any thread. */
std::optional<juce::int64> computeClipWindow (juce::int64 noteTick, juce::int64 clipStart,
                                              juce::int64 patternLength, juce::int64 itemLength, bool looped);
} // namespace mirelo
