/*
 * Turns a list of tempo points into segments of constant tempo and uses them to convert positions
 * between ticks, seconds and samples. The constructor cleans the points, then walks them once to
 * add up the time at which each segment starts, so a conversion needs one binary search and one
 * linear formula. Sample conversions go through seconds when there are several segments, but use a
 * direct factor when there is one. The free functions at the end read the points and the ppq from
 * a project tree and feed them to the constructor. The lookups rely on the constructor leaving at
 * least one segment, sorted and starting at tick 0.
 */
#include "app/project/timebase/TempoMap.h"

#include "app/project/document/ProjectIds.h"
#include "app/project/timebase/TimeBaseMath.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace mirelo
{
namespace
{
std::atomic<juce::uint64> nextTempoMapVersion { 1 };

juce::uint64 takeVersion() noexcept
{
    // Relaxed order is enough because the counter only has to hand out distinct numbers and
    // publishes no other data. The first map gets 1, so the member's default of 0 does not stand
    // for a built map.
    return nextTempoMapVersion.fetch_add (1, std::memory_order_relaxed);
}

bool isRateUsable (double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate > 0.0;
}
} // namespace

TempoMap::TempoMap()
    : TempoMap (960, {})
{
}

TempoMap::TempoMap (int ppqToUse, std::vector<TempoPoint> points)
    : ppq (ppqToUse < 1 ? 960 : ppqToUse)
    , version (takeVersion())
{
    // Must run before the segments are built: it sorts the points and guarantees one at tick 0,
    // without which front() and index 0 would be invalid.
    cleanTimeBasePoints (
        points, [] (const TempoPoint& p) { return std::isfinite (p.bpm) && p.bpm > 0.0; },
        TempoPoint { 0, 120.0 });

    segments.reserve (points.size());
    double seconds = 0.0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        // The stretch behind a point runs at the previous point's tempo. With 960 ppq and points
        // {0, 120} and {960, 60}, the second segment starts at 960 * 60 / (960 * 120) = 0.5
        // seconds.
        if (i > 0)
            seconds += static_cast<double> (points[i].tick - points[i - 1].tick) * 60.0 /
                       (static_cast<double> (ppq) * points[i - 1].bpm);
        segments.push_back ({ points[i].tick, points[i].bpm, seconds });
    }
}

int TempoMap::segmentIndexAt (juce::int64 tick) const noexcept
{
    // Finds the first segment that starts after the tick and steps back one, so a tick on a
    // boundary belongs to the segment that begins there.
    const auto after = std::upper_bound (segments.begin(), segments.end(), tick,
                                         [] (juce::int64 t, const Segment& s) { return t < s.tick; });
    return after == segments.begin() ? 0 : static_cast<int> (after - segments.begin()) - 1;
}

double TempoMap::bpmAtTick (juce::int64 tick) const noexcept
{
    return segments[static_cast<size_t> (segmentIndexAt (tick))].bpm;
}

double TempoMap::ticksToSeconds (juce::int64 tick) const noexcept
{
    const auto& s = segments[static_cast<size_t> (segmentIndexAt (tick))];
    // A negative tick gets segment 0, which starts at tick 0, so the difference is negative and
    // the result runs below zero at the first tempo.
    return static_cast<double> (tick - s.tick) * 60.0 / (static_cast<double> (ppq) * s.bpm) +
           s.secondsAtStart;
}

double TempoMap::secondsToTicks (double seconds) const noexcept
{
    const auto after = std::upper_bound (segments.begin(), segments.end(), seconds,
                                         [] (double x, const Segment& s) { return x < s.secondsAtStart; });
    const auto& s = after == segments.begin() ? segments.front() : *(after - 1);
    // Inverse of ticksToSeconds. With {0, 120} and {960, 60} at 960 ppq, 1.5 seconds lies 1.0
    // second into the second segment: 960 + 1.0 * 60 * 960 / 60 = 1920.
    return static_cast<double> (s.tick) + (seconds - s.secondsAtStart) * s.bpm * ppq / 60.0;
}

double TempoMap::samplesPerTickOfFirstSegment (double sampleRate) const noexcept
{
    return sampleRate * 60.0 / (static_cast<double> (ppq) * segments.front().bpm);
}

// A single segment multiplies in its own order; the last bit may differ from the general path,
// which only shows at exact halves. Both orders are kept as they are.
juce::int64 TempoMap::ticksToSamples (juce::int64 tick, double sampleRate) const noexcept
{
    if (!isRateUsable (sampleRate))
        return 0;
    if (segments.size() == 1)
        return roundToInt64Saturating (static_cast<double> (tick) *
                                       samplesPerTickOfFirstSegment (sampleRate));
    return roundToInt64Saturating (ticksToSeconds (tick) * sampleRate);
}

juce::int64 TempoMap::fractionalTicksToSamples (double ticks, double sampleRate) const noexcept
{
    if (!isRateUsable (sampleRate) || !std::isfinite (ticks))
        return 0;
    if (segments.size() == 1)
        return roundToInt64Saturating (samplesPerTickOfFirstSegment (sampleRate) * ticks);

    // Flooring keeps a position such as 959.9 in the segment before a change at 960; rounding
    // would pick the next tempo too early. Huge positions saturate and land in the first or last
    // segment.
    const auto& s = segments[static_cast<size_t> (segmentIndexAt (floorToInt64Saturating (ticks)))];
    const double seconds =
        (ticks - static_cast<double> (s.tick)) * 60.0 / (static_cast<double> (ppq) * s.bpm) +
        s.secondsAtStart;
    return roundToInt64Saturating (seconds * sampleRate);
}

double TempoMap::samplesToTicks (juce::int64 samples, double sampleRate) const noexcept
{
    if (!isRateUsable (sampleRate))
        return 0.0;
    if (segments.size() == 1)
    {
        const double samplesPerTick = samplesPerTickOfFirstSegment (sampleRate);
        // The factor can reach zero when ppq times an extreme but finite bpm overflows to
        // infinity, so the division is guarded.
        return samplesPerTick > 0.0 ? static_cast<double> (samples) / samplesPerTick : 0.0;
    }
    return secondsToTicks (static_cast<double> (samples) / sampleRate);
}

std::vector<TempoPoint> TempoMap::changes() const
{
    std::vector<TempoPoint> result;
    result.reserve (segments.size());
    for (const auto& s : segments)
        result.push_back ({ s.tick, s.bpm });
    return result;
}

std::vector<TempoPoint> readTempoPoints (const juce::ValueTree& project)
{
    std::vector<TempoPoint> points;
    for (const auto& child : project.getChildWithName (ids::TIMEBASE))
        if (child.hasType (ids::TEMPO))
            points.push_back ({ static_cast<juce::int64> (child.getProperty (ids::tick, 0)),
                                static_cast<double> (child.getProperty (ids::bpm, 120.0)) });
    return points;
}

TempoMap buildTempoMap (const juce::ValueTree& project)
{
    // Without a TIMEBASE child the tree is invalid and yields the default 960, and no points are
    // read, so the result is a constant 120 bpm.
    const auto timebase = project.getChildWithName (ids::TIMEBASE);
    return TempoMap (static_cast<int> (timebase.getProperty (ids::ppq, 960)), readTempoPoints (project));
}
} // namespace mirelo
