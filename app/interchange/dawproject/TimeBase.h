#pragma once

#include "app/interchange/dawproject/ImportValues.h"

#include <utility>
#include <vector>

namespace mirelo::dawproject
{
/** Ticks per quarter note of every imported project. */
constexpr double importPpq = 960.0;

/** The last tick a project position may hold. */
constexpr double longestTick = 2147483647.0;

/** The imported tempo: one initial tempo, or steps of constant tempo from the tempo automation.
    Converts DAWproject beats and seconds into ticks. */
struct TimeBase
{
    double initialBpm = 120.0;
    std::vector<std::pair<double, double>> steps; ///< (beats, bpm), rising; empty: constant tempo

    double ticksPerSecond() const { return initialBpm * importPpq / 60.0; }
    double ticksToSeconds (double ticks) const;
    double secondsToTicks (double seconds) const;
    double timeToTicks (const TimelineScope& scope, TimeUnit unit, double value) const;
    double durationToTicks (TimeUnit unit, double start, double duration) const;
};
} // namespace mirelo::dawproject
