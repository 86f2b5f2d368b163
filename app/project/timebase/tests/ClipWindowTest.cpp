#include "app/project/timebase/ClipWindow.h"

#include <gtest/gtest.h>

#include <limits>

namespace mirelo
{
namespace
{
TEST (ClipWindow, OffsetsWrapOnlyInLoopedItems)
{
    constexpr auto none = std::optional<juce::int64>();
    constexpr auto big = std::numeric_limits<juce::int64>::max();
    struct Case
    {
        juce::int64 tick, clipStart, patternLength, itemLength;
        bool looped;
        std::optional<juce::int64> offset;
    };
    const Case cases[] = {
        { 500, 200, 3840, 3840, false, 300 },
        { 100, 200, 3840, 3840, false, none }, // before the clip start, unlooped
        { 100, 200, 3840, 7680, true, 3740 },  // wraps one pattern later
        { 100, 200, 3840, 3000, true, none },  // wrapped past the item end
        { 3000, 0, 3840, 3000, false, none },  // at the item end
        { 2999, 0, 3840, 3000, false, 2999 },
        { -1, 0, 3840, 3840, true, none },
        { 0, 3840, 3840, 3840, true, none }, // clip start outside the pattern
        { 0, 0, 0, 3840, true, none },
        { 0, 0, 3840, 0, true, none },
        { 5, 10, big - 2, big, true, none }, // wrapping would overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ (computeClipWindow (c.tick, c.clipStart, c.patternLength, c.itemLength, c.looped), c.offset)
            << c.tick << " " << c.clipStart;
}
} // namespace
} // namespace mirelo
