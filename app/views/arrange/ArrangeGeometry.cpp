/*
 * Provides grid snapping, clip picking, even spacing and lane height limits for the arrange view.
 * The functions keep no state; readArrangeLaneHeights alone reads a stored setting and clamps
 * every entry, so callers can use the heights directly.
 */
#include "app/views/arrange/ArrangeGeometry.h"

#include "app/library/settings/AppearanceSettings.h"

#include <algorithm>
#include <tuple>

namespace mirelo
{
int clampArrangeLaneHeight (int stored)
{
    return std::clamp (stored, minArrangeLaneHeight, maxArrangeLaneHeight);
}

std::map<juce::String, int> readArrangeLaneHeights()
{
    auto heights = readKeyValueMap ("arrangeLaneHeights");
    for (auto& entry : heights)
        entry.second = clampArrangeLaneHeight (entry.second);
    return heights;
}

juce::int64 snapArrangeTick (juce::int64 tick, juce::int64 step, bool floorOnly, SnapDivision division,
                             const MeterMap& meters)
{
    const auto& entries = meters.getEntries();
    if (division == SnapDivision::Bar)
    {
        // Bars can differ in length once the signature changes, so no single step fits. A negative
        // tick skips this and uses the first signature's bar length.
        if (entries.size() >= 2 && tick >= 0)
        {
            const auto bar = meters.positionAt (tick);
            if (floorOnly)
                return bar.barStartTick;
            const auto next = meters.barStart ((int) bar.bar + 1).barStartTick;
            return tick - bar.barStartTick < next - tick ? bar.barStartTick : next;
        }
        if (!entries.empty())
            step = std::max<juce::int64> (1, entries.front().ticksPerBar);
    }
    if (!floorOnly)
        return roundToNearestMultiple (tick, step);
    if (step < 2)
        return tick;
    // The remainder of a negative tick is negative or zero, so rounding down needs one more step:
    // -100 with step 240 becomes -240.
    const auto remainder = tick % step;
    return remainder < 0 ? tick - remainder - step : tick - remainder;
}

std::optional<juce::int64> pickClipNearTick (const std::vector<ClipSpan>& clips, juce::int64 tick)
{
    tick = std::max<juce::int64> (0, tick);
    // Under the tick the later start is the nearer one, so one key serves both cases.
    std::optional<std::tuple<int, juce::uint64, juce::int64, juce::int64>> best;
    for (const auto& clip : clips)
    {
        if (clip.index < 0 || clip.start < 0 || clip.length <= 0)
            continue;
        // Subtracting avoids the overflow that start plus length could cause.
        const bool inside = clip.start <= tick && tick - clip.start < clip.length;
        const auto distance =
            tick >= clip.start ? (juce::uint64) (tick - clip.start) : (juce::uint64) (clip.start - tick);
        // Tuples compare from left to right: clips under the tick first, then distance, start and
        // index.
        const auto key = std::make_tuple (inside ? 0 : 1, distance, clip.start, clip.index);
        if (!best || key < *best)
            best = key;
    }
    if (!best)
        return std::nullopt;
    return std::get<3> (*best);
}

std::vector<juce::int64> pickEvenlySpaced (juce::int64 n, juce::int64 k)
{
    k = std::min (k, n);
    if (n <= 0 || k <= 0)
        return {};
    // Handled apart because the spacing below divides by k - 1.
    if (k == 1)
        return { 0 };
    std::vector<juce::int64> indices;
    indices.reserve ((size_t) k);
    // For n 10 and k 4 this gives 0, 3, 6 and 9. The product is formed in 128 bits since i times n
    // - 1 may exceed 64.
    for (juce::int64 i = 0; i < k; ++i)
        indices.push_back ((juce::int64) ((__int128) i * (n - 1) / (k - 1)));
    return indices;
}
} // namespace mirelo
