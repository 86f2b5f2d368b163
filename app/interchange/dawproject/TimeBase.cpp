/*
 * Converts between ticks and seconds by walking the tempo steps, or by one fixed rate when there
 * are none. The two walks are inverses: with steps (0, 120) and (4, 60), tick 5760 is beat 6,
 * which is 2 s + 2 s = 4 s, and 4 s leads back to 5760.
 */
#include "app/interchange/dawproject/TimeBase.h"

namespace mirelo::dawproject
{
double TimeBase::ticksToSeconds (double ticks) const
{
    if (steps.empty())
        return ticks / ticksPerSecond();
    const auto beats = ticks / importPpq;
    size_t i = 0;
    double sum = 0.0;
    while (i + 1 < steps.size() && beats >= steps[i + 1].first)
    {
        sum += (steps[i + 1].first - steps[i].first) * 60.0 / steps[i].second;
        ++i;
    }
    return (beats - steps[i].first) * 60.0 / steps[i].second + sum;
}

double TimeBase::secondsToTicks (double seconds) const
{
    if (steps.empty())
        return ticksPerSecond() * seconds;
    size_t i = 0;
    while (i + 1 < steps.size())
    {
        const auto span = (steps[i + 1].first - steps[i].first) * 60.0 / steps[i].second;
        if (seconds < span || (i == 0 && seconds < 0.0))
            break;
        seconds -= span;
        ++i;
    }
    return (seconds * steps[i].second / 60.0 + steps[i].first) * importPpq;
}

double TimeBase::timeToTicks (const TimelineScope& scope, TimeUnit unit, double value) const
{
    if (unit == TimeUnit::Beats)
        return importPpq * value + scope.originTicks;
    if (steps.empty())
        return ticksPerSecond() * value + scope.originTicks;
    // Under changing tempo the scope's origin is added in seconds, before conversion.
    return secondsToTicks (value + scope.originSeconds);
}

double TimeBase::durationToTicks (TimeUnit unit, double start, double duration) const
{
    if (unit == TimeUnit::Beats)
        return importPpq * duration;
    if (steps.empty())
        return ticksPerSecond() * duration;
    // The length depends on where it starts. With those steps, 2 s from tick 2880 ends at 5280,
    // giving 2400 ticks.
    return secondsToTicks (ticksToSeconds (start) + duration) - start;
}
} // namespace mirelo::dawproject
