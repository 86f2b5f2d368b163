/*
 * Places a pattern tick within a clip item by measuring it from the clip start, wrapping it once
 * for looped items, and returns nothing when it falls outside.
 */
#include "app/project/timebase/ClipWindow.h"

#include <limits>

namespace mirelo
{
std::optional<juce::int64> computeClipWindow (juce::int64 noteTick, juce::int64 clipStart,
                                              juce::int64 patternLength, juce::int64 itemLength, bool looped)
{
    if (noteTick < 0 || clipStart < 0 || patternLength <= 0 || itemLength <= 0 || clipStart >= patternLength)
        return std::nullopt;
    auto tick = noteTick;
    if (tick < clipStart)
    {
        if (!looped || tick > std::numeric_limits<juce::int64>::max() - patternLength)
            return std::nullopt;
        // Tick 100, clip start 960, pattern length 3840: 3940, so the offset is 2980.
        tick += patternLength;
        if (tick < clipStart)
            return std::nullopt;
    }
    const auto offset = tick - clipStart;
    if (offset >= itemLength)
        return std::nullopt;
    return offset;
}
} // namespace mirelo
