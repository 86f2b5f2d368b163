#pragma once

#include "app/project/timebase/MeterMap.h"
#include "app/views/common/SnapDivision.h"

#include <map>
#include <optional>
#include <vector>

namespace mirelo
{
/** Stored arrange lane heights are kept within these bounds; tracks without one use the default. */
constexpr int minArrangeLaneHeight = 46;
constexpr int maxArrangeLaneHeight = 220;
constexpr int defaultArrangeLaneHeight = 72;

int clampArrangeLaneHeight (int stored);

/** The "arrangeLaneHeights" appearance setting, strip id to height, each within the bounds. */
std::map<juce::String, int> readArrangeLaneHeights();

/** Snaps a tick to the grid. In Bar mode with several time signatures the bar containing the tick
    decides (ties go to the next bar); otherwise step does, rounding down for floorOnly. */
juce::int64 snapArrangeTick (juce::int64 tick, juce::int64 step, bool floorOnly, SnapDivision division,
                             const MeterMap& meters);

/** A clip candidate for pickClipNearTick: records with a negative index or start, or a length
    below 1, are skipped. */
struct ClipSpan
{
    juce::int64 index = -1;
    juce::int64 start = 0;
    juce::int64 length = 0;
};

/** The clip under the tick (the later start wins), else the one starting nearest to it; ties go
    to the earlier start, then the lower index. Returns the chosen record's index. */
std::optional<juce::int64> pickClipNearTick (const std::vector<ClipSpan>& clips, juce::int64 tick);

/** k indices spread over 0..n-1, the first and last always among them. */
std::vector<juce::int64> pickEvenlySpaced (juce::int64 n, juce::int64 k);
} // namespace mirelo
