#pragma once

#include "app/project/automation/AutomationCurve.h"

#include <functional>

namespace mirelo
{
/** The true decibel value at a tick of the segment a..b whose values are linear gains: the gain
    interpolated, then 20·log10 clamped to minDb..maxDb (a gain of 0 or less, or NaN, is minDb). */
double interpolateLinearPoint (const automation_curve::Point& a, const automation_curve::Point& b,
                               juce::int64 tick, double minDb, double maxDb);

/** The true linear value at a tick of the segment a..b whose values are decibels: the decibel
    value interpolated, then passed through dbToGain. */
double interpolateMappedPoint (const automation_curve::Point& a, const automation_curve::Point& b,
                               juce::int64 tick, const std::function<double (double)>& dbToGain);

/** How far apart two decibel values are. */
double decibelError (double aDb, double bDb) noexcept;

/** How far apart two linear gains are, in decibels; gains below 0.001 (-60 dB) count as 0.001. */
double linearGainErrorDb (double aGain, double bGain) noexcept;

namespace automation_curve
{
/** Converts a curve of linear gain factors to decibels clamped to minDb..maxDb. Where a straight
    decibel segment would stray more than 0.1 dB from the true curve, its middle tick is added
    and both halves are looked at again, as long as the total stays within maxTotalPoints.
    Pure: any thread. */
std::vector<Point> linearGainToDb (const std::vector<Point>& gainPoints, double minDb, double maxDb,
                                   int maxTotalPoints);

/** Converts a curve in decibels to linear gains through dbToGain, adding points in the same way
    where the straight gain segment strays more than 0.1 dB from the true curve. dbToGain must
    not be empty. Pure: any thread. */
std::vector<Point> dbToLinearGain (const std::vector<Point>& dbPoints, int maxTotalPoints,
                                   const std::function<double (double)>& dbToGain);
} // namespace automation_curve
} // namespace mirelo
