#pragma once

#include "app/project/automation/AutomationCurve.h"
#include "app/project/automation/AutomationGainCurves.h"

#include <functional>
#include <vector>

/** Straight lines in dB that follow a curve which is linear in gain: extra points go where the
    dB curve bends by more than 0.1 dB. Any thread. */
namespace mirelo::dawproject
{
using ExactValue = std::function<double (juce::int64 tick)>;

/** How far the drawn line strays from the exact curve, in dB. */
using ErrorMeasure = double (*) (double exact, double line) noexcept;

/** Halves [a, b] while the line from valueA to valueB misses the exact curve by more than
    0.1 dB, to depth 8 and until `added` reaches `budget`; inserted points go to out in tick
    order. Values are dB unless another error measure says how to compare them. */
void refineSegment (juce::int64 a, juce::int64 b, int depth, int budget, const ExactValue& exact,
                    double valueA, double valueB, std::vector<automation_curve::Point>& out, int& added,
                    ErrorMeasure error = decibelError);

/** dB points for linear-gain points sorted by tick, with at most budget points in all (or the
    source points alone when there are that many already). */
std::vector<automation_curve::Point>
dbAutomationFromLinear (const std::vector<automation_curve::Point>& linear, double minimumDb,
                        double maximumDb, int budget);

/** Linear gains for dB points in lane order, with extra points where a straight line in gain
    strays more than 0.1 dB from the straight line in dB; at most budget points in all (or the
    source points alone when there are that many already). */
std::vector<automation_curve::Point>
gainAutomationFromDb (const std::vector<automation_curve::Point>& decibels, int budget);
} // namespace mirelo::dawproject
