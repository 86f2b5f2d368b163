/*
 * Checks the conversion of gain curves between linear gain and decibels. A line in one unit is a
 * bend in the other, so the converters add points between the input points until straight segments
 * fit or the point budget is spent. The tests compare the result with the true curve tick by tick,
 * and check that input ticks survive and the budget holds. The two error measures used for the
 * comparison are tested last.
 */
#include "app/project/automation/AutomationGainCurves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mirelo
{
namespace
{
using automation_curve::Point;
using Points = std::vector<Point>;

double dbToGain (double db)
{
    // Stands in for the caller's mapping, with -60 dB and below as full silence.
    return db <= -60.0 ? 0.0 : std::pow (10.0, db / 20.0);
}

/** The largest error of the straight segments of a converted curve against the true curve,
    probed at every tick. */
template <typename TrueValue, typename Error>
double largestErrorOver (const Points& source, const Points& converted, TrueValue trueValue, Error error)
{
    // Measures the output between its own points too, where a straight segment strays most from
    // the bent true curve.
    double worst = 0.0;
    for (size_t i = 0; i + 1 < source.size(); ++i)
        for (auto tick = source[i].tick; tick <= source[i + 1].tick; ++tick)
            worst = std::max (worst,
                              error (trueValue (source[i], source[i + 1], tick),
                                     AutomationCurve::valueAt (converted, static_cast<double> (tick), 0.0)));
    return worst;
}

void expectSortedAndKeepingTheInputTicks (const Points& input, const Points& output)
{
    // Strictly less, so two points on one tick also fail.
    for (size_t i = 1; i < output.size(); ++i)
        EXPECT_LT (output[i - 1].tick, output[i].tick);
    for (const auto& p : input)
        EXPECT_TRUE (
            std::any_of (output.begin(), output.end(), [&p] (const Point& q) { return q.tick == p.tick; }));
}

TEST (GainCurveConversionTest, LinearToDecibelsConvertsAndClampsEachPoint)
{
    // Gain 0.5 is about -6.02 dB. Zero, negative and NaN gains land on the -60 floor, and gain 10,
    // which is +20 dB, is cut to the 6 dB ceiling.
    const Points gains { { 0, 1.0 }, { 1, 0.5 }, { 2, 0.0 }, { 3, -1.0 }, { 4, 10.0 }, { 5, std::nan ("") } };
    const auto db = automation_curve::linearGainToDb (gains, -60.0, 6.0, 100);
    ASSERT_EQ (db.size(), gains.size()); // neighbours 1 tick apart are never refined
    EXPECT_DOUBLE_EQ (db[0].value, 0.0);
    EXPECT_NEAR (db[1].value, -6.0206, 1.0e-4);
    EXPECT_EQ (db[2].value, -60.0);
    EXPECT_EQ (db[3].value, -60.0);
    EXPECT_EQ (db[4].value, 6.0);
    EXPECT_EQ (db[5].value, -60.0);

    EXPECT_TRUE (automation_curve::linearGainToDb ({}, -60.0, 6.0, 100).empty());
    // A flat curve needs no extra points however long it is.
    EXPECT_EQ (automation_curve::linearGainToDb ({ { 0, 0.5 }, { 96000, 0.5 } }, -60.0, 6.0, 100).size(), 2u);
}

TEST (GainCurveConversionTest, LinearFadeGetsPointsUntilTheDecibelCurveFits)
{
    const Points fade { { 0, 1.0 }, { 1920, 0.25 } };
    const auto db = automation_curve::linearGainToDb (fade, -60.0, 6.0, 1000);
    ASSERT_GT (db.size(), 2u);
    // Staying under the budget of 1000 shows that refinement ended because the curve fitted.
    ASSERT_LT (db.size(), 1000u);
    expectSortedAndKeepingTheInputTicks (fade, db);

    // Every point lies on the true curve, and the straight decibel segments stay close to it.
    for (const auto& p : db)
        EXPECT_NEAR (p.value, interpolateLinearPoint (fade[0], fade[1], p.tick, -60.0, 6.0), 1.0e-9);
    const auto trueDb = [] (const Point& a, const Point& b, juce::int64 t)
    { return interpolateLinearPoint (a, b, t, -60.0, 6.0); };
    EXPECT_LT (largestErrorOver (fade, db, trueDb, decibelError), 0.15);
}

TEST (GainCurveConversionTest, ExtraPointsStayWithinTheBudget)
{
    const Points fades { { 0, 1.0 }, { 9600, 0.001 }, { 19200, 1.0 } };
    for (const int maxTotal : { 0, 3, 4, 10 })
    {
        const auto db = automation_curve::linearGainToDb (fades, -60.0, 6.0, maxTotal);
        // Input points are never dropped to meet the budget: limits 0 and 3 both give the 3 input
        // points, while 4 and 10 are used up in full.
        EXPECT_EQ (db.size(), std::max<size_t> (3, static_cast<size_t> (maxTotal))) << maxTotal;
        expectSortedAndKeepingTheInputTicks (fades, db);

        const auto gains = automation_curve::dbToLinearGain ({ { 0, 0.0 }, { 9600, -48.0 }, { 19200, 0.0 } },
                                                             maxTotal, dbToGain);
        EXPECT_EQ (gains.size(), std::max<size_t> (3, static_cast<size_t> (maxTotal))) << maxTotal;
    }
}

TEST (GainCurveConversionTest, DecibelsToLinearUsesTheGivenMappingAndFits)
{
    const Points ramp { { 0, 0.0 }, { 3840, -40.0 }, { 3841, -40.0 } };
    const auto gains = automation_curve::dbToLinearGain (ramp, 10000, dbToGain);
    expectSortedAndKeepingTheInputTicks (ramp, gains);
    EXPECT_DOUBLE_EQ (gains.front().value, 1.0);
    // -40 dB is 10^(-40 / 20) = 0.01.
    EXPECT_DOUBLE_EQ (gains.back().value, 0.01);

    const auto trueGain = [] (const Point& a, const Point& b, juce::int64 t)
    { return interpolateMappedPoint (a, b, t, dbToGain); };
    EXPECT_LT (largestErrorOver (ramp, gains, trueGain, linearGainErrorDb), 0.15);

    // Flat in decibels is flat in gain: nothing to add.
    EXPECT_EQ (automation_curve::dbToLinearGain ({ { 0, -6.0 }, { 50000, -6.0 } }, 100, dbToGain).size(), 2u);
}

TEST (GainCurveConversionTest, LinearErrorFloorsQuietGains)
{
    // A factor of two is 20 * log10(2), about 6.02 dB, whichever of the two gains is larger.
    EXPECT_NEAR (linearGainErrorDb (1.0, 0.5), 6.0206, 1.0e-4);
    EXPECT_NEAR (linearGainErrorDb (0.5, 1.0), 6.0206, 1.0e-4);
    // Both gains count as the -60 dB floor (0.0001 alone would be -80 dB), so they do not differ.
    EXPECT_EQ (linearGainErrorDb (0.0, 0.0001), 0.0);
    // 0.01 is -40 dB and the negative gain is raised to the -60 dB floor, hence 20.
    EXPECT_NEAR (linearGainErrorDb (0.01, -1.0), 20.0, 1.0e-9);
    EXPECT_EQ (decibelError (-3.0, 2.0), 5.0);
}
} // namespace
} // namespace mirelo
