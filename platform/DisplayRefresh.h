#pragma once

namespace corvane::platform
{
/** Gives every display that reports no refresh rate (virtual X servers, some remote sessions) the
    rate given. Without one the framework wakes each window 100 times a second to dispatch its
    repaints, which is most of an idle window's cost. Displays that report a rate keep it.
    Message thread, before the windows are created. */
void assumeRefreshRateWhereUnknown (double hz = 60.0);
} // namespace corvane::platform
