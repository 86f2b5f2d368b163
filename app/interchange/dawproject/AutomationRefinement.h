#pragma once

#include "app/project/automation/AutomationCurve.h"

#include <functional>
#include <vector>

/** Straight lines in dB that follow a curve which is linear in gain: extra points go where the
    dB curve bends by more than 0.1 dB. Any thread. */
namespace mirelo::dawproject
{
using ExactValue = std::function<double (juce::int64 tick)>;

/** Halves [a, b] while the line from valueA to valueB misses the exact curve by more than
    0.1 dB, to depth 8 and until `added` reaches `budget`; inserted points go to out in tick
    order. */
void refineSegment (juce::int64 a, juce::int64 b, int depth, int budget, const ExactValue& exact,
                    double valueA, double valueB, std::vector<automation_curve::Point>& out, int& added);

/** dB points for linear-gain points sorted by tick, with at most budget points in all (or the
    source points alone when there are that many already). */
std::vector<automation_curve::Point>
dbAutomationFromLinear (const std::vector<automation_curve::Point>& linear, double minimumDb,
                        double maximumDb, int budget);
} // namespace mirelo::dawproject
