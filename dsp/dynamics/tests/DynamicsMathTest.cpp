/*
 * Checks the run, paired and single-value forms of the dynamics maths against the standard library
 * or against each other. Most tests feed the same values at several run lengths and offsets, so
 * that each value meets both the grouped part of a loop and its remainder. Where bits must agree
 * the comparison is by memcmp, and elsewhere a small tolerance is allowed. Some tests also place a
 * marker just behind the output to catch writes past the run.
 */
#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace corvane::dsp
{
namespace
{
TEST (DynamicsMath, RunsOfLogarithmsStayWithinTwoUnitsInTheLastPlace)
{
    // Powers of two and their neighbours, both sides of the sqrt 2 split, tiny and huge values.
    std::vector<double> values { 1.0,
                                 2.0,
                                 0.5,
                                 1.4142135623730950,
                                 1.4142135623730951,
                                 1.4142135623730952,
                                 0.7071067811865475,
                                 0.7071067811865476,
                                 1.0e-12,
                                 3.0e-12,
                                 0.999999999999,
                                 1.000000000001,
                                 123456.789,
                                 1.0e300 };
    // Adds 81 exponents times 6 mantissas, 486 values, so the 14 above bring the run to 500.
    for (int e = -40; e <= 40; ++e)
        for (double m : { 1.0, 1.1, 1.3, 1.5, 1.7, 1.99 })
            values.push_back (std::ldexp (m, e));
    std::vector<double> logs (values.size());
    // The floor of 1e-300 lies below every value here, so it never takes effect, and with 1.0 and
    // 0.0 behind it the result is compared with the plain natural logarithm.
    dynamics::scaledLogs (values.data(), logs.data(), values.size(), 1.0e-300, 1.0, 0.0);
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const double expected = std::log (values[i]);
        // One unit is the gap from |expected| to the next larger double, so the tolerance follows
        // the size of the logarithm. For a value of 1.0 the logarithm is 0 and the tolerance is 0
        // too: the result must be exactly zero.
        const double ulp = std::nextafter (std::abs (expected), INFINITY) - std::abs (expected);
        EXPECT_LE (std::abs (logs[i] - expected), 2.0 * (expected == 0.0 ? 0.0 : ulp)) << values[i];
    }
}

TEST (DynamicsMath, LevelsInDecibelsMatchTheScalarFormWhereverTheyFallInARun)
{
    const std::vector<double> levels { 0.0, 1.0e-9, 1.0e-6, 0.001, 0.25, 1.0, 3.5, -0.5 };
    // Dropping leading levels one at a time shifts the others to new positions and shortens the
    // run from 8 to 1. The level 1.0, for instance, is sixth in the first run and first in the
    // sixth.
    for (std::size_t first = 0; first < levels.size(); ++first)
    {
        SCOPED_TRACE (first);
        const std::vector<double> run (levels.begin() + (std::ptrdiff_t) first, levels.end());
        std::vector<double> db (run.size());
        dynamics::levelsToDb (run.data(), db.data(), run.size());
        for (std::size_t i = 0; i < run.size(); ++i)
            EXPECT_NEAR (db[i], dynamics::levelToDb (run[i]), 1.0e-12) << run[i];
    }
}
TEST (DynamicsMath, FourWideRunsGiveTheBaselineBitsForEveryValueAndRunLength)
{
    // Both sides of the sqrt 2 split and of the clamps, the floor, values that are not numbers.
    std::vector<double> values {
        0.0,   -0.0, 1.0e-300, 1.0e-12, 0.7071067811865476, 1.4142135623730951, -6000, 6000.0, -700.0,
        700.0, NAN,  INFINITY, -1.0
    };
    // Brings the 13 values above to 213, the longest length tried below, with exponents from -40
    // to 19 and every third value negative.
    for (int i = 0; i < 200; ++i)
        values.push_back (std::ldexp (1.0 + i / 200.0, i % 60 - 40) * (i % 3 == 0 ? -1.0 : 1.0));
    const std::function<void (const double*, double*, std::size_t)> runs[] = {
        [] (const double* in, double* out, std::size_t n) { dynamics::levelsToDb (in, out, n); },
        [] (const double* in, double* out, std::size_t n)
        { dynamics::scaledLogs (in, out, n, 1.0e-12, 4.342944819032518, 3.010299956639812); },
        [] (const double* in, double* out, std::size_t n) { dynamics::dbToGains (in, out, n); },
    };
    // Lengths 1 to 3 do not fill a group of four, 4 fills one exactly, and 5, 7 and 213 leave a
    // remainder after whole groups.
    for (std::size_t form = 0; form < std::size (runs); ++form)
        for (std::size_t length : { 1, 2, 3, 4, 5, 7, 64, 213 })
        {
            SCOPED_TRACE (testing::Message() << "form " << form << ", length " << length);
            // Only whole runs are taken: at length 64 they start at 0, 64 and 128, and the last 21
            // values are left out. Lengths 1 and 213 still reach every value.
            for (std::size_t first = 0; first + length <= values.size(); first += length)
            {
                std::vector<double> wide (length), baseline (length);
                runs[form](values.data() + first, wide.data(), length);
                {
                    // The inner braces end this object's life straight after the baseline run.
                    // Without them it would last to the end of the loop body and also cover the
                    // comparison.
                    const simd::ScopedBaselineKernels forced;
                    runs[form](values.data() + first, baseline.data(), length);
                }
                // Compared as bytes because == would fail for NaN against an identical NaN and
                // would let -0.0 pass for 0.0.
                EXPECT_EQ (std::memcmp (wide.data(), baseline.data(), length * sizeof (double)), 0)
                    << "from value " << first;
            }
        }
}
TEST (DynamicsMath, PairedRootsQuotientsAndTheUnitClampGiveTheScalarBits)
{
    const double values[] = {
        0.0,  -0.0,     1.0e-300, 4.9e-324,           1.0e-9, 0.1,     0.19999999999999998,
        0.2,  0.5,      1.0,      1.0000000000000002, 2.0,    1.0e300, INFINITY,
        -1.0, -INFINITY
    };
    // Roots of negative numbers and quotients such as 0 / 0 are NaN, which == never matches; here
    // they must agree even in sign and payload.
    const auto sameBits = [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    for (const double a : values)
    {
        // std::clamp returns -0.0 unchanged, as it is not less than 0.0, so unitClamp has to keep
        // the sign of zero as well.
        EXPECT_TRUE (sameBits (dynamics::unitClamp (a), std::clamp (a, 0.0, 1.0))) << a;
        for (const double b : values)
        {
            const auto [rootA, rootB] = dynamics::squareRoots (a, b);
            EXPECT_TRUE (sameBits (rootA, std::sqrt (a)) && sameBits (rootB, std::sqrt (b))) << a << " " << b;
            // The arguments are the two dividends' pairs in turn: a over b, then b over a. With a
            // = 0.5 and b = 2.0 the results are 0.25 and 4.0.
            const auto [overA, overB] = dynamics::quotients (a, b, b, a);
            EXPECT_TRUE (sameBits (overA, a / b) && sameBits (overB, b / a)) << a << " " << b;
        }
    }
}

TEST (DynamicsMath, RunsOfRootsAndQuotientsGiveTheScalarBitsAtEveryLength)
{
    const double values[] = { 0.0,     -0.0,     4.9e-324, 1.0e-9, 0.1, 0.2, 1.0000000000000002, 2.0, 3.0,
                              1.0e300, INFINITY, -1.0,     7.0,    0.3, 5.5, 1.0e-300,           11.0 };
    constexpr std::size_t size = std::size (values);
    // The outputs have one slot more than the values so that the marker still fits behind a run of
    // full length.
    double by[size], roots[size + 1], over[size + 1];
    // 7 and the 17 values share no factor, so `by` holds each value exactly once in another order:
    // by[0] is values[3], by[1] is values[10]. Zeros, infinity and the negative value thus all
    // serve as divisors.
    for (std::size_t i = 0; i < size; ++i)
        by[i] = values[(i * 7 + 3) % size];
    const auto sameBits = [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    for (std::size_t count = 0; count <= size; ++count)
    {
        // The marker sits on the first slot the run must not touch. A count of 0 is included,
        // where slot 0 itself must stay 42.
        roots[count] = over[count] = 42.0;
        dynamics::squareRoots (values, roots, count);
        dynamics::quotients (values, by, over, count);
        for (std::size_t i = 0; i < count; ++i)
        {
            EXPECT_TRUE (sameBits (roots[i], std::sqrt (values[i]))) << count << " " << i;
            EXPECT_TRUE (sameBits (over[i], values[i] / by[i])) << count << " " << i;
        }
        EXPECT_EQ (roots[count], 42.0) << "nothing past the run";
        EXPECT_EQ (over[count], 42.0) << "nothing past the run";
    }
}

TEST (DynamicsMath, RunsOfFloatSamplesWidenAsTheScalarFormAtEveryLength)
{
    const float values[] = { 0.0f, -0.0f,    1.0e-45f,  -1.0e-38f, 0.25f,    -1.0f,
                             NAN,  INFINITY, -INFINITY, 3.4e38f,   -3.4e38f, 0.1f,
                             -NAN, 7.5f,     1.0e-30f,  -2.0f,     INFINITY, 0.3f };
    constexpr std::size_t size = std::size (values);
    double widened[size + 1];
    const auto sameBits = [] (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    // Goes through every contiguous stretch, empty ones included, so each value is met at each
    // position it can have in a run and the input pointer starts at different alignments.
    for (std::size_t first = 0; first < size; ++first)
        for (std::size_t count = 0; first + count <= size; ++count)
        {
            widened[count] = 42.0;
            // The scalar finiteOrZero is the reference here, so this test ties the two forms
            // together and does not itself fix what a NaN turns into.
            dynamics::finitesOrZero (values + first, widened, count);
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_TRUE (sameBits (widened[i], dynamics::finiteOrZero (values[first + i])))
                    << first << " " << count << " " << i;
            EXPECT_EQ (widened[count], 42.0) << "nothing past the run";
        }
}
TEST (DynamicsMath, SettingsFromOutsideTakeTheFallbackWhenNotFiniteAndAreThenHeld)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan ("");
    struct Case
    {
        double value, fallback, low, high, expected;
    };
    const Case cases[] = {
        { 0.25, 0.5, 0.0, 1.0, 0.25 }, // inside: unchanged
        { -3.0, 0.5, 0.0, 1.0, 0.0 },  // below: the low end
        { 7.0, 0.5, 0.0, 1.0, 1.0 },   // above: the high end
        { nan, 0.5, 0.0, 1.0, 0.5 },   // not a number: the fallback
        { inf, 0.5, 0.0, 1.0, 0.5 },   // infinities take the fallback, not an end
        { -inf, 0.5, 0.0, 1.0, 0.5 },
        { nan, 9.0, 0.0, 1.0, 1.0 }, // a fallback outside the range is held too
        { -24.0, 0.0, -18.0, 12.0, -18.0 },
    };
    for (const auto& c : cases)
    {
        // The fallback is chosen first and the range applied second. That is why NaN with a
        // fallback of 9.0 ends at 1.0.
        EXPECT_EQ (dynamics::sanitised (c.value, c.fallback, { c.low, c.high }), c.expected)
            << c.value << " falling back to " << c.fallback;
        // finiteOr does only the first of the two steps: 7.0 stays 7.0 and the fallback 9.0 comes
        // back as it is, whatever the range.
        if (std::isfinite (c.value))
            EXPECT_EQ (dynamics::finiteOr (c.value, c.fallback), c.value);
        else
            EXPECT_EQ (dynamics::finiteOr (c.value, c.fallback), c.fallback);
    }
}

TEST (DynamicsMath, DecibelsInThePowerFormGiveThePowerBitsAndTheExpFormStaysClose)
{
    for (const double db : { -120.0, -60.5, -24.0, -6.0, -0.1, 0.0, 0.3, 6.0, 12.0, 24.0 })
    {
        EXPECT_EQ (dynamics::dbToGain (db, dynamics::DbForm::pow), std::pow (10.0, db / 20.0)) << db;
        // The tolerance is relative. At -120 dB the gain is 1e-6 and the allowed error 1e-20; a
        // fixed 1e-14 would be far looser there.
        EXPECT_NEAR (dynamics::dbToGain (db), std::pow (10.0, db / 20.0), 1e-14 * std::pow (10.0, db / 20.0))
            << db;
        // The float argument picks the float form, whose reference is worked out in float
        // throughout; going through double could round to other bits.
        const auto f = static_cast<float> (db);
        EXPECT_EQ (dynamics::dbToGain (f, dynamics::DbForm::pow), std::pow (10.0f, f / 20.0f)) << db;
    }
    // Both exponents are whole, 0 and 1, so the power form has to hit these gains exactly.
    EXPECT_EQ (dynamics::dbToGain (0.0, dynamics::DbForm::pow), 1.0);
    EXPECT_EQ (dynamics::dbToGain (20.0, dynamics::DbForm::pow), 10.0);
}
} // namespace
} // namespace corvane::dsp
