/*
 * Converts automation between linear gain and dB and adds points where a straight line in the
 * target unit would stray from the source curve. convertRefined walks the source points and hands
 * the gaps between them to refineSegment, which bisects a gap until the line fits or a limit is
 * reached. One counter of added points runs through all gaps, so earlier gaps use up the allowance
 * first. The two public conversions differ in the value conversion and in how they measure the
 * error in dB.
 */
#include "app/interchange/dawproject/AutomationRefinement.h"

#include "app/interchange/dawproject/ExportValues.h"
#include "app/interchange/dawproject/ImportValues.h"

#include <cmath>

namespace mirelo::dawproject
{
namespace
{
constexpr int maxDepth = 8;
constexpr double toleranceDb = 0.1;

// Compares curve and line at the quarter points and takes the worst of the three; a deviation
// elsewhere goes unseen. b must be greater than a, since line divides by their distance.
double largestError (juce::int64 a, juce::int64 b, const ExactValue& exact, double valueA, double valueB,
                     ErrorMeasure error)
{
    const auto line = [&] (juce::int64 t)
    { return valueA + (valueB - valueA) * static_cast<double> (t - a) / static_cast<double> (b - a); };
    // Points may lie up to 2^63 ticks apart, so 3 (b - a) is formed from its quarters.
    const auto span = b - a;
    // The remainder is scaled separately to keep the rounding right: a span of 10 gives 10 / 4 * 3
    // = 6 plus 2 * 3 / 4 = 1, which is 7, the same as 30 / 4.
    const auto threeQuarters = span / 4 * 3 + span % 4 * 3 / 4;
    double largest = 0.0;
    for (const auto t : { a + span / 4, a + span / 2, a + threeQuarters })
        largest = juce::jmax (largest, error (exact (t), line (t)));
    return largest;
}
} // namespace

void refineSegment (juce::int64 a, juce::int64 b, int depth, int budget, const ExactValue& exact,
                    double valueA, double valueB, std::vector<automation_curve::Point>& out, int& added,
                    ErrorMeasure error)
{
    // At a distance of 1 there is no tick left between a and b. Points are inserted at depths 0 to
    // 7, so one gap gains at most 255 of them.
    if (depth >= maxDepth || b - a <= 1 || added >= budget)
        return;
    if (largestError (a, b, exact, valueA, valueB, error) <= toleranceDb)
        return;
    const auto m = a + (b - a) / 2;
    const auto valueM = exact (m);
    // Left half, midpoint, right half: this order keeps out sorted by tick without a later sort.
    refineSegment (a, m, depth + 1, budget, exact, valueA, valueM, out, added, error);
    // The left half may have spent the rest of the budget, so it is tested again before the
    // midpoint goes in.
    if (added < budget)
    {
        out.push_back ({ m, valueM });
        ++added;
    }
    refineSegment (m, b, depth + 1, budget, exact, valueM, valueB, out, added, error);
}

namespace
{
/** Every source point converted, and between neighbours whose ticks rise by 2 or more the
    points the refinement adds; the exact curve interpolates the source values, then converts. */
std::vector<automation_curve::Point> convertRefined (const std::vector<automation_curve::Point>& source,
                                                     int budget,
                                                     const std::function<double (double)>& convert,
                                                     ErrorMeasure error)
{
    const auto count = static_cast<int> (source.size());
    // Source points count against the budget first: 100 points and a budget of 20000 leave 19900
    // to add. With as many source points as budget, or more, nothing is added but the source
    // points are still converted.
    const auto allowance = count < budget ? budget - count : 0;
    int added = 0;
    std::vector<automation_curve::Point> out;
    for (size_t i = 0; i < source.size(); ++i)
    {
        const auto& from = source[i];
        out.push_back ({ from.tick, convert (from.value) });
        if (i + 1 == source.size())
            break;
        const auto& to = source[i + 1];
        // Neighbours on the same tick form a jump and have no line to refine; skipping them also
        // keeps the divisions by the tick distance away from zero. A spent allowance skips the
        // refinement but not the remaining source points.
        if (to.tick - from.tick < 2 || added >= allowance)
            continue;
        const ExactValue exact = [&] (juce::int64 t)
        {
            const auto fraction =
                static_cast<double> (t - from.tick) / static_cast<double> (to.tick - from.tick);
            return convert (from.value + (to.value - from.value) * fraction);
        };
        refineSegment (from.tick, to.tick, 0, allowance, exact, exact (from.tick), exact (to.tick), out,
                       added, error);
    }
    return out;
}
} // namespace

std::vector<automation_curve::Point>
dbAutomationFromLinear (const std::vector<automation_curve::Point>& linear, double minimumDb,
                        double maximumDb, int budget)
{
    return convertRefined (
        linear, budget, [=] (double gain) { return linearToDecibelsClamped (gain, minimumDb, maximumDb); },
        decibelError);
}

std::vector<automation_curve::Point>
gainAutomationFromDb (const std::vector<automation_curve::Point>& decibels, int budget)
{
    // These lines carry gains, so the default measure, which expects dB on both sides, would not
    // fit.
    return convertRefined (decibels, budget, decibelsToGain, linearGainErrorDb);
}
} // namespace mirelo::dawproject
