/*
 * Turns a project's time-signature changes into a table of entries and answers bar and beat
 * questions from it. The constructor cleans the points, then gives each entry its bar and beat
 * length in ticks and the index of its first bar. Position queries find the entry in force by
 * binary search and compute from the offset into it, so entries have to stay sorted by tick.
 * readMeterPoints and buildMeterMap feed the constructor from the tree, while
 * barBeatTickForSignature works without a map.
 */
#include "app/project/timebase/MeterMap.h"

#include "app/project/document/ProjectIds.h"
#include "app/project/timebase/TimeBaseMath.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
// Relaxed order is enough, as the counter only hands out distinct numbers and guards no other
// data.
std::atomic<juce::uint64> nextMeterMapVersion { 1 };

constexpr auto int64Max = std::numeric_limits<juce::int64>::max();
constexpr auto int32Max = std::numeric_limits<int>::max();

// Bar and beat arithmetic saturates: a hostile ppq or signature must not overflow.
juce::int64 addSaturating (juce::int64 a, juce::int64 b) noexcept
{
    return (b > 0 && a > int64Max - b) ? int64Max : a + b;
}

juce::int64 multiplySaturating (juce::int64 a, juce::int64 b) noexcept
{
    return (a != 0 && b > int64Max / a) ? int64Max : a * b;
}

int toInt32Saturating (juce::int64 value) noexcept
{
    return static_cast<int> (std::min<juce::int64> (value, int32Max));
}

/** count × ppq × 4 ÷ den, truncating, at least 1; all arguments positive. */
juce::int64 ticksPer (int count, int ppq, int den) noexcept
{
    // Dividing before multiplying by 4 keeps the product in range without changing the result. For
    // 3/7 at 960 ppq: 2880 is 411 × 7 + 3, giving 1644 + 1 = 1645 ticks. The minimum of 1 keeps
    // later divisions by a bar or beat length valid.
    const juce::int64 quarters = static_cast<juce::int64> (count) * ppq;
    const juce::int64 whole = quarters / den, rest = quarters % den;
    if (whole > (int64Max - 3) / 4)
        return int64Max;
    return std::max<juce::int64> (1, whole * 4 + rest * 4 / den);
}

juce::int64 divideRoundingUp (juce::int64 numerator, juce::int64 denominator) noexcept
{
    return numerator / denominator + (numerator % denominator != 0 ? 1 : 0);
}
} // namespace

MeterMap::MeterMap()
    : MeterMap (960, {})
{
}

MeterMap::MeterMap (int ppqToUse, std::vector<MeterPoint> points)
    : ppq (ppqToUse <= 0 ? 960 : ppqToUse)
    , version (nextMeterMapVersion.fetch_add (1, std::memory_order_relaxed))
{
    // Queries index entries without an emptiness check, so at least one point, at tick 0, must
    // remain after this.
    cleanTimeBasePoints (
        points, [] (const MeterPoint& p) { return p.num > 0 && p.den > 0; }, MeterPoint { 0, 4, 4 });

    entries.reserve (points.size());
    juce::int64 bars = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto& p = points[i];
        const Entry entry { p.tick,
                            p.num,
                            p.den,
                            ticksPer (p.num, ppq, p.den),
                            ticksPer (1, ppq, p.den),
                            toInt32Saturating (bars) };
        entries.push_back (entry);
        // A partial bar before a change counts as a whole one: in 4/4 at 960 ppq, a change at tick
        // 5000 gives 5000 / 3840 rounded up, so the next entry starts at bar 2.
        if (i + 1 < points.size())
            bars = addSaturating (bars, divideRoundingUp (points[i + 1].tick - p.tick, entry.ticksPerBar));
    }
}

int MeterMap::entryIndexAt (juce::int64 tick) const noexcept
{
    // Finds the first entry past the tick and steps back one, so a tick exactly on a change
    // belongs to the new signature.
    const auto after = std::upper_bound (entries.begin(), entries.end(), tick,
                                         [] (juce::int64 t, const Entry& e) { return t < e.tick; });
    return after == entries.begin() ? 0 : static_cast<int> (after - entries.begin()) - 1;
}

BarInfo MeterMap::barAt (size_t entryIndex, juce::int64 barsIntoEntry) const noexcept
{
    const auto& e = entries[entryIndex];
    BarInfo info;
    info.bar = addSaturating (e.firstBar, barsIntoEntry);
    info.barStartTick = addSaturating (e.tick, multiplySaturating (barsIntoEntry, e.ticksPerBar));
    info.barLengthTicks = e.ticksPerBar;
    // With a change at tick 5000, the 4/4 bar starting at 3840 is cut to 1160 ticks.
    if (entryIndex + 1 < entries.size())
        info.barLengthTicks =
            std::min (info.barLengthTicks, entries[entryIndex + 1].tick - info.barStartTick);
    info.num = e.num;
    info.den = e.den;
    return info;
}

BarInfo MeterMap::positionAt (juce::int64 tick) const noexcept
{
    tick = std::max<juce::int64> (tick, 0);
    const auto index = static_cast<size_t> (entryIndexAt (tick));
    const auto& e = entries[index];
    return barAt (index, (tick - e.tick) / e.ticksPerBar);
}

BarInfo MeterMap::barStart (int bar) const noexcept
{
    bar = std::max (bar, 0);
    // Every change opens a new bar, so firstBar rises with the entries and can be searched like
    // the ticks.
    const auto after = std::upper_bound (entries.begin(), entries.end(), bar,
                                         [] (int b, const Entry& e) { return b < e.firstBar; });
    const auto index =
        after == entries.begin() ? size_t { 0 } : static_cast<size_t> (after - entries.begin()) - 1;
    auto info = barAt (index, bar - entries[index].firstBar);
    info.bar = bar;
    return info;
}

MeterPoint MeterMap::signatureAt (juce::int64 tick) const noexcept
{
    const auto& e = entries[static_cast<size_t> (entryIndexAt (tick))];
    return { e.tick, e.num, e.den };
}

BeatLine MeterMap::beatAtOrAfter (juce::int64 tick) const noexcept
{
    tick = std::max<juce::int64> (tick, 0);
    const auto index = static_cast<size_t> (entryIndexAt (tick));
    const auto& e = entries[index];
    const auto beats = divideRoundingUp (tick - e.tick, e.ticksPerBeat);
    const auto candidate = addSaturating (e.tick, multiplySaturating (beats, e.ticksPerBeat));
    // In 4/4 at 960 ppq with a change at 5000, tick 4900 would round up to 5760, but the new
    // signature starts a bar first.
    if (index + 1 < entries.size() && candidate >= entries[index + 1].tick)
        return { entries[index + 1].tick, true };
    return { candidate, beats % e.num == 0 };
}

BeatLine MeterMap::beatAfter (juce::int64 tick) const noexcept
{
    return beatAtOrAfter (addSaturating (tick, 1));
}

BarBeatTick MeterMap::barBeatTickAt (double tick) const noexcept
{
    if (std::isnan (tick) || tick < 0.0)
        return {};
    const auto t = floorToInt64Saturating (tick);
    const auto& e = entries[static_cast<size_t> (entryIndexAt (t))];
    const auto offset = t - e.tick;
    const auto inBar = offset % e.ticksPerBar;
    // Truncated beat lengths can leave ticks over. In 3/7 at 960 ppq a bar has 1645 ticks and a
    // beat 548, so offset 1644 would be a fourth beat; the limit makes it beat 3, tick 548.
    const auto beatIndex = std::min<juce::int64> (e.num - 1, inBar / e.ticksPerBeat);
    return { toInt32Saturating (addSaturating (offset / e.ticksPerBar, juce::int64 { e.firstBar } + 1)),
             static_cast<int> (beatIndex + 1), toInt32Saturating (inBar - beatIndex * e.ticksPerBeat) };
}

std::vector<MeterPoint> MeterMap::changes() const
{
    std::vector<MeterPoint> result;
    result.reserve (entries.size());
    for (const auto& e : entries)
        result.push_back ({ e.tick, e.num, e.den });
    return result;
}

BarBeatTick barBeatTickForSignature (double tick, int num, int den, int ppq) noexcept
{
    // The negated comparison rejects NaN as well as negative positions.
    if (num <= 0 || den <= 0 || ppq <= 0 || !(tick >= 0.0))
        return {};
    const auto ticksPerBeat =
        std::max<juce::int64> (1, std::min<juce::int64> (static_cast<juce::int64> (ppq) * 4 / den, int32Max));
    const double beats = tick / static_cast<double> (ticksPerBeat);
    const auto whole = floorToInt64Saturating (beats);
    const auto rest =
        roundToInt64Saturating ((beats - static_cast<double> (whole)) * static_cast<double> (ticksPerBeat));
    // Rounding can reach a full beat: 959.7 of 960 becomes 960 and is held at 959, so the tick
    // stays inside its beat.
    const auto inBeat = std::max<juce::int64> (0, rest < ticksPerBeat ? rest : ticksPerBeat - 1);
    return { toInt32Saturating (whole / num + 1), static_cast<int> (whole % num + 1),
             static_cast<int> (inBeat) };
}

std::vector<MeterPoint> readMeterPoints (const juce::ValueTree& project)
{
    std::vector<MeterPoint> points;
    for (const auto& child : project.getChildWithName (ids::TIMEBASE))
        if (child.hasType (ids::TIMESIG))
            points.push_back ({ static_cast<juce::int64> (child.getProperty (ids::tick, 0)),
                                static_cast<int> (child.getProperty (ids::num, 4)),
                                static_cast<int> (child.getProperty (ids::den, 4)) });
    return points;
}

MeterMap buildMeterMap (const juce::ValueTree& project)
{
    // Without a TIMEBASE child this tree is invalid: the ppq falls back to 960 and no points are
    // read, which leaves the constructor's 4/4.
    const auto timebase = project.getChildWithName (ids::TIMEBASE);
    return MeterMap (static_cast<int> (timebase.getProperty (ids::ppq, 960)), readMeterPoints (project));
}
} // namespace mirelo
