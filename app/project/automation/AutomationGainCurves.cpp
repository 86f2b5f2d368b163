/*
 * Converts automation curves between linear gain and decibels. A line that is straight in one unit
 * is curved in the other, so converting just the end points would drift between them.
 * SegmentRefiner walks the source points in order, converts them and recursively inserts middle
 * ticks where the straight output line strays too far. Both converters hand it a conversion, a
 * true-value function and an error measure. One budget of extra points serves the whole run, so
 * earlier segments draw on it first.
 */
#include "app/project/automation/AutomationGainCurves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelo
{
using automation_curve::Point;

namespace
{
constexpr double largestErrorDb = 0.1;

double straightValueAt (const Point& a, const Point& b, juce::int64 tick) noexcept
{
    const Point segment[] = { a, b };
    return AutomationCurve::valueAt (segment, 2, static_cast<double> (tick), a.value);
}

double gainToClampedDb (double gain, double minDb, double maxDb) noexcept
{
    // log10 of a negative gain is NaN, and std::clamp hands NaN straight through, so these cases
    // are settled before the logarithm.
    if (std::isnan (gain) || gain <= 0.0)
        return minDb;
    return std::clamp (20.0 * std::log10 (gain), minDb, maxDb);
}

/** Refines one segment of the converted curve. Source points carry the input unit, converted
    points the output unit; both share their ticks. */
class SegmentRefiner
{
public:
    using Convert = std::function<double (double)>;
    using TrueValue = std::function<double (const Point&, const Point&, juce::int64)>;
    using Error = double (*) (double, double) noexcept;

    SegmentRefiner (Convert convertToUse, TrueValue trueValueToUse, Error errorToUse, int budget)
        : convert (std::move (convertToUse))
        , trueValue (std::move (trueValueToUse))
        , error (errorToUse)
        , extraBudget (std::max (budget, 0))
    {
    }

    std::vector<Point> run (const std::vector<Point>& source)
    {
        std::vector<Point> result;
        for (size_t i = 0; i < source.size(); ++i)
        {
            // Source points are kept whatever the budget. When refine is called, result.back() is
            // still the converted form of the previous source point.
            const Point converted { source[i].tick, convert (source[i].value) };
            if (i > 0)
                refine (source[i - 1], result.back(), source[i], converted, result);
            result.push_back (converted);
        }
        return result;
    }

private:
    /** Appends the points added strictly between a and b, in tick order. Each level halves the
        tick span, so the depth stays below 64. */
    void refine (const Point& sourceA, const Point& a, const Point& sourceB, const Point& b,
                 std::vector<Point>& out)
    {
        if (added >= extraBudget || sourceB.tick <= sourceA.tick)
            return;
        // A span too wide for 64 bits is left alone; project ticks never come near it.
        if (sourceA.tick < 0 && sourceB.tick > std::numeric_limits<juce::int64>::max() + sourceA.tick)
            return;
        const auto span = sourceB.tick - sourceA.tick;
        if (span < 2)
            return;

        // Adding the remainder's share separately avoids computing span * 3, which could overflow.
        // A span of 10 from tick 0 is probed at 2, 5 and 6 + 1 = 7.
        const auto quarter = span / 4;
        const juce::int64 probes[] = { sourceA.tick + quarter, sourceA.tick + span / 2,
                                       sourceA.tick + quarter * 3 + (span % 4) * 3 / 4 };
        double worst = 0.0;
        for (const auto tick : probes)
            worst =
                std::max (worst, error (trueValue (sourceA, sourceB, tick), straightValueAt (a, b, tick)));
        // For gains 1.0 to 0.5 the true middle is 0.75, about -2.50 dB, while the straight decibel
        // line gives about -3.01, so a point is added.
        if (!(worst > largestErrorDb))
            return;

        const auto middleTick = sourceA.tick + span / 2;
        const Point sourceMiddle { middleTick, straightValueAt (sourceA, sourceB, middleTick) };
        const Point middle { middleTick, trueValue (sourceA, sourceB, middleTick) };
        ++added;
        // The left half goes first to keep out in tick order, and because a may refer to the last
        // element of out: the push_back below can move that storage, and a is not read after it.
        refine (sourceA, a, sourceMiddle, middle, out);
        out.push_back (middle);
        refine (sourceMiddle, middle, sourceB, b, out);
    }

    Convert convert;
    TrueValue trueValue;
    Error error;
    int extraBudget = 0;
    int added = 0;
};
} // namespace

double interpolateLinearPoint (const Point& a, const Point& b, juce::int64 tick, double minDb, double maxDb)
{
    return gainToClampedDb (straightValueAt (a, b, tick), minDb, maxDb);
}

double interpolateMappedPoint (const Point& a, const Point& b, juce::int64 tick,
                               const std::function<double (double)>& dbToGain)
{
    return dbToGain (straightValueAt (a, b, tick));
}

double decibelError (double aDb, double bDb) noexcept
{
    return std::abs (aDb - bDb);
}

double linearGainErrorDb (double aGain, double bGain) noexcept
{
    // The floor keeps a gain of 0 from giving an infinite error and spending budget near silence;
    // 0 against 0.0005 counts as no error.
    return std::abs (20.0 * std::log10 (std::max (aGain, 0.001) / std::max (bGain, 0.001)));
}

namespace automation_curve
{
std::vector<Point> linearGainToDb (const std::vector<Point>& gainPoints, double minDb, double maxDb,
                                   int maxTotalPoints)
{
    // If the source already has more points than maxTotalPoints, the budget becomes 0 and the
    // points are converted without additions, not dropped.
    SegmentRefiner refiner ([minDb, maxDb] (double gain) { return gainToClampedDb (gain, minDb, maxDb); },
                            [minDb, maxDb] (const Point& a, const Point& b, juce::int64 tick)
                            { return interpolateLinearPoint (a, b, tick, minDb, maxDb); },
                            decibelError, maxTotalPoints - static_cast<int> (gainPoints.size()));
    return refiner.run (gainPoints);
}

std::vector<Point> dbToLinearGain (const std::vector<Point>& dbPoints, int maxTotalPoints,
                                   const std::function<double (double)>& dbToGain)
{
    jassert (dbToGain != nullptr);
    if (dbToGain == nullptr)
        return {};

    SegmentRefiner refiner (
        dbToGain,
        [&dbToGain] (const Point& a, const Point& b, juce::int64 tick)
        { return interpolateMappedPoint (a, b, tick, dbToGain); },
        linearGainErrorDb, maxTotalPoints - static_cast<int> (dbPoints.size()));
    return refiner.run (dbPoints);
}
} // namespace automation_curve
} // namespace mirelo
