/*
 * Pins down the design functions of Biquad and the stepping of BiquadState. Some design tests
 * compare two routes to the same coefficients; others put the result through magnitudeAt and
 * compare its gain at chosen frequencies with known values. EXPECT_EQ between coefficient sets
 * demands exact equality, so both routes must round alike, while EXPECT_NEAR leaves room for
 * different arithmetic. The state tests run a filter sample by sample beside a reference, and the
 * last test counts allocations and locks.
 */
#include "dsp/biquad/Biquad.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace corvane::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;
const double nan = std::numeric_limits<double>::quiet_NaN();

/** |H| at f Hz, evaluated directly from the transfer function. */
double magnitudeAt (const BiquadCoefficients& c, double frequencyHz, double sampleRate)
{
    // w is the angle per sample in radians. The coefficients are ordered b0, b1, b2, a1, a2 and
    // already divided by a0, so the denominator starts at 1. At 0 Hz z1 and z2 are both 1; at half
    // the rate they are -1 and 1.
    const double w = 2.0 * pi * frequencyHz / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
    return std::abs ((c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[3] * z1 + c[4] * z2));
}

TEST (Biquad, ClampsFrequencyQAndGainToTheirLimits)
{
    struct Case
    {
        const char* what;
        BiquadSettings settings;
        // These are the values the settings must be held to, with q ahead of gainDb, whereas
        // BiquadSettings lists type, frequency, gain and then Q.
        double rate, frequency, q, gainDb;
    };
    // The upper frequency limit is the lower of 0.495 times the rate and 24 kHz: 0.495 * 44100 =
    // 21829.5, while 0.495 * 96000 = 47520 gives way to 24000. A NaN lands on the lower limit of
    // its range: 10 Hz, Q 0.05 or -30 dB.
    const Case cases[] = {
        { "above 0.495 fs at 44.1 kHz", { 0, 30000.0, 6.0, 1.0 }, 44100.0, 21829.5, 1.0, 6.0 },
        { "above 24 kHz at 96 kHz", { 0, 30000.0, 6.0, 1.0 }, 96000.0, 24000.0, 1.0, 6.0 },
        { "below 10 Hz", { 0, 2.0, 6.0, 1.0 }, 48000.0, 10.0, 1.0, 6.0 },
        { "not-a-number frequency", { 0, nan, 6.0, 1.0 }, 48000.0, 10.0, 1.0, 6.0 },
        { "Q 0", { 0, 1000.0, 6.0, 0.0 }, 48000.0, 1000.0, 0.05, 6.0 },
        { "Q 100", { 0, 1000.0, 6.0, 100.0 }, 48000.0, 1000.0, 40.0, 6.0 },
        { "not-a-number Q", { 0, 1000.0, 6.0, nan }, 48000.0, 1000.0, 0.05, 6.0 },
        { "+40 dB", { 0, 1000.0, 40.0, 1.0 }, 48000.0, 1000.0, 1.0, 30.0 },
        { "-45 dB", { 0, 1000.0, -45.0, 1.0 }, 48000.0, 1000.0, 1.0, -30.0 },
        { "not-a-number gain", { 0, 1000.0, nan, 1.0 }, 48000.0, 1000.0, 1.0, -30.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto p = Biquad::prewarp (c.settings, c.rate);
        // a divides the decibels by 40 rather than 20, so it is the square root of the linear
        // gain: the 30 dB limit gives 10^0.75, about 5.62.
        const double w = 2.0 * pi * c.frequency / c.rate;
        EXPECT_NEAR (p.cosW, std::cos (w), 1e-12);
        EXPECT_NEAR (p.alpha, std::sin (w) / (2.0 * c.q), 1e-12);
        EXPECT_NEAR (p.a, std::pow (10.0, c.gainDb / 40.0), 1e-12);
        for (std::int32_t shape = 0; shape <= 5; ++shape)
        {
            auto settings = c.settings;
            settings.type = shape;
            const auto limited = Biquad::coefficients ({ shape, c.frequency, c.gainDb, c.q }, c.rate);
            const auto designed = Biquad::coefficients (settings, c.rate);
            for (std::size_t i = 0; i < designed.size(); ++i)
                EXPECT_NEAR (designed[i], limited[i], 1e-12) << "shape " << shape << ", coefficient " << i;
        }
    }
}

TEST (Biquad, InvalidRatesShapesAndTypesPassTheSignalThrough)
{
    // Four unusable rates with eight types each, then three types outside 0..5 at a good rate: 35
    // cases. A bad rate wins over a valid type.
    std::vector<std::pair<std::int32_t, double>> cases;
    for (double rate : { 0.0, nan, -48000.0, std::numeric_limits<double>::infinity() })
        for (std::int32_t type = -1; type <= 6; ++type)
            cases.emplace_back (type, rate);
    for (std::int32_t type : { -1, 6, 1000 })
        cases.emplace_back (type, 48000.0);
    for (const auto& [type, rate] : cases)
    {
        SCOPED_TRACE (::testing::Message() << "type " << type << " at " << rate << " Hz");
        const BiquadSettings settings { type, 1000.0, 6.0, 1.0 };
        EXPECT_EQ (Biquad::coefficients (settings, rate), passThroughCoefficients);
        EXPECT_EQ (Biquad::design (settings, rate), passThroughCoefficients);
    }
}

TEST (Biquad, ANotANumberOrZeroA0GivesPassThrough)
{
    EXPECT_EQ (Biquad::normalise (2.0, 3.0, 4.0, 0.0, 5.0, 6.0), passThroughCoefficients);
    EXPECT_EQ (Biquad::normalise (2.0, 3.0, 4.0, nan, 5.0, 6.0), passThroughCoefficients);
    // The fourth argument is a0, the divisor of the other five: with a0 = 2, the values 2, 3, 4,
    // 5, 6 become 1, 1.5, 2, 2.5, 3.
    const auto halved = Biquad::normalise (2.0, 3.0, 4.0, 2.0, 5.0, 6.0);
    EXPECT_EQ (halved, (BiquadCoefficients { 1.0, 1.5, 2.0, 2.5, 3.0 }));
}

TEST (Biquad, PeaksAndShelvesAtZeroDecibelsLeaveTheSignalAlone)
{
    for (double rate : { 44100.0, 96000.0 })
        for (double frequency : { 10.0, 440.0, 15000.0, 40000.0 })
            for (double q : { 0.05, 0.7071, 12.0 })
                for (auto shape : { BiquadShape::peak, BiquadShape::lowShelf, BiquadShape::highShelf })
                {
                    SCOPED_TRACE (::testing::Message() << "shape " << int (shape) << ", " << frequency
                                                       << " Hz, Q " << q << " at " << rate);
                    const auto c = Biquad::coefficients ({ int (shape), frequency, 0.0, q }, rate);
                    // With b0 = 1, b1 = a1 and b2 = a2 the numerator equals the denominator, so
                    // the gain is 1 at every frequency.
                    EXPECT_NEAR (c[0], 1.0, 1e-12);
                    EXPECT_NEAR (c[1], c[3], 1e-12);
                    EXPECT_NEAR (c[2], c[4], 1e-12);
                    EXPECT_TRUE (Biquad::isFlat (c));
                }
    // isFlat judges the coefficients, not the gain setting: 0.1 dB is already too much, and shape
    // 3 is not flat even at 0 dB.
    EXPECT_FALSE (Biquad::isFlat (Biquad::coefficients ({ 0, 1000.0, 0.1, 1.0 }, 48000.0)));
    EXPECT_FALSE (Biquad::isFlat (Biquad::coefficients ({ 3, 20000.0, 0.0, 0.7 }, 48000.0)));
}

TEST (Biquad, EachShapeMeetsItsCookbookLandmark)
{
    const double rate = 48000.0, f0 = 1000.0;
    struct Case
    {
        const char* what;
        BiquadShape shape;
        double gainDb, q, atHz, expectedDb;
    };
    // A shelf reaches half its decibels at its corner, so -12 gives -6. A pass filter's linear
    // gain at its corner is its Q: 4 is about +12.04 dB and 0.5 about -6.02 dB.
    const Case cases[] = {
        { "peak at its centre", BiquadShape::peak, 9.0, 2.0, f0, 9.0 },
        { "peak far away", BiquadShape::peak, 9.0, 2.0, 20.0, 0.0 },
        { "low shelf at DC", BiquadShape::lowShelf, -12.0, 0.7071, 0.0, -12.0 },
        { "low shelf at its corner", BiquadShape::lowShelf, -12.0, 0.7071, f0, -6.0 },
        { "high shelf at Nyquist", BiquadShape::highShelf, 7.0, 0.7071, rate / 2.0, 7.0 },
        { "low-pass at its corner is Q", BiquadShape::lowPass, 0.0, 4.0, f0, 20.0 * std::log10 (4.0) },
        { "low-pass at DC", BiquadShape::lowPass, 0.0, 4.0, 0.0, 0.0 },
        { "high-pass at its corner is Q", BiquadShape::highPass, 0.0, 0.5, f0, 20.0 * std::log10 (0.5) },
        { "high-pass at Nyquist", BiquadShape::highPass, 0.0, 0.5, rate / 2.0, 0.0 },
        { "notch beside its centre", BiquadShape::notch, 0.0, 10.0, 5000.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto coefficients = Biquad::coefficients ({ int (c.shape), f0, c.gainDb, c.q }, rate);
        EXPECT_NEAR (20.0 * std::log10 (magnitudeAt (coefficients, c.atHz, rate)), c.expectedDb, 0.05);
    }
    // The notch's centre is checked as a plain ratio, since its logarithm would run towards minus
    // infinity; 1e-9 is -180 dB.
    const auto notch = Biquad::coefficients ({ int (BiquadShape::notch), f0, 0.0, 10.0 }, rate);
    EXPECT_LT (magnitudeAt (notch, f0, rate), 1e-9);
}

TEST (Biquad, SectionsBuildTheAllPassAndTheBandPassAndHoldTheirFrequencyByTheClampGiven)
{
    const double rate = 48000.0, f0 = 1000.0;
    // The 12 dB passed to the all-pass and the band-pass must have no effect: the first keeps
    // magnitude 1 at each tested frequency, and the second equals a design made with 0 dB.
    const auto allPass = Biquad::section (BiquadShape::allPass, f0, 12.0, 0.6, rate, nyquistClamp);
    for (const double hz : { 20.0, 300.0, f0, 7000.0, 23000.0 })
        EXPECT_NEAR (magnitudeAt (allPass, hz, rate), 1.0, 1e-12) << hz;
    const auto bandPass = Biquad::section (BiquadShape::bandPass, f0, 12.0, 2.0, rate, nyquistClamp);
    EXPECT_NEAR (magnitudeAt (bandPass, f0, rate), 1.0, 1e-12);
    EXPECT_EQ (bandPass, Biquad::design ({ int (BiquadType::bandPass), f0, 0.0, 2.0 }, rate));

    // The EQs' shapes as `coefficients` builds them; the frequency held where the clamp says.
    EXPECT_EQ (Biquad::section (BiquadShape::peak, f0, -4.0, 1.5, rate, {}),
               Biquad::coefficients ({ int (BiquadShape::peak), f0, -4.0, 1.5 }, rate));
    // The fields act as a floor in hertz, a share of the rate and a ceiling in hertz. At 48 kHz
    // the share is 0.45 * 48000 = 21600, so 30000 comes down to it, 21000 stays as it is and 1
    // rises to 5; the infinite ceiling never applies.
    const FrequencyClamp clamp { 5.0, 0.45, std::numeric_limits<double>::infinity() };
    EXPECT_EQ (Biquad::section (BiquadShape::lowPass, 30000.0, 0.0, 0.7, rate, clamp),
               Biquad::section (BiquadShape::lowPass, 21600.0, 0.0, 0.7, rate, clamp));
    EXPECT_NE (Biquad::section (BiquadShape::lowPass, 21000.0, 0.0, 0.7, rate, clamp),
               Biquad::section (BiquadShape::lowPass, 21600.0, 0.0, 0.7, rate, clamp));
    EXPECT_EQ (Biquad::section (BiquadShape::highPass, 1.0, 0.0, 0.7, rate, clamp),
               Biquad::section (BiquadShape::highPass, 5.0, 0.0, 0.7, rate, clamp));
    // 96000 is exactly half of 192000, so a clamp that allows 0.5 of the rate leaves it alone.
    // nyquistClamp must do the same, unlike the 24 kHz limit in Biquad::coefficients.
    EXPECT_EQ (Biquad::section (BiquadShape::highShelf, 96000.0, 3.0, 0.7, 192000.0, nyquistClamp),
               Biquad::section (BiquadShape::highShelf, 96000.0, 3.0, 0.7, 192000.0, { 10.0, 0.5, 1e9 }));
    EXPECT_EQ (Biquad::section (BiquadShape::allPass, f0, 0.0, 0.6, 0.0, clamp), passThroughCoefficients);
    EXPECT_EQ (Biquad::section (BiquadShape::allPass, f0, 0.0, 0.6, nan, clamp), passThroughCoefficients);
}

TEST (Biquad, ShelfSlopeOneIsTheButterworthQAndAGentlerSlopeLowersIt)
{
    // At slope 1 the gain drops out, so the shelf Q is sqrt(0.5) for a cut, a boost or neither.
    for (const double gainDb : { -12.0, 0.0, 6.0 })
        EXPECT_NEAR (Biquad::shelfQ (gainDb, 1.0), std::sqrt (0.5), 1e-15) << gainDb;
    EXPECT_LT (Biquad::shelfQ (6.0, 0.9), std::sqrt (0.5));
    EXPECT_NEAR (Biquad::shelfQ (6.0, 0.9), Biquad::shelfQ (-6.0, 0.9), 1e-15);
}

TEST (Biquad, KWeightingAt48kHzIsTheStandardsTable)
{
    const auto stages = Biquad::kWeighting (48000.0);
    const BiquadCoefficients shelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                                     0.73248077421585 };
    const BiquadCoefficients highPass { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
    // Stage 0 is the shelf and stage 1 the high-pass, whose numerator stays at the unscaled 1, -2,
    // 1; that sums to 0 and so blocks DC.
    for (std::size_t k = 0; k < 5; ++k)
    {
        EXPECT_NEAR (stages[0][k], shelf[k], 1e-8) << k;
        EXPECT_NEAR (stages[1][k], highPass[k], 1e-8) << k;
    }
    // The same analogue curve at another rate: the shelf's +4 dB well above its corner.
    const auto at96 = Biquad::kWeighting (96000.0);
    EXPECT_NEAR (20.0 * std::log10 (magnitudeAt (at96[0], 10000.0, 96000.0)),
                 20.0 * std::log10 (magnitudeAt (stages[0], 10000.0, 48000.0)), 0.05);
}

TEST (Biquad, TheOtherDesignNamesGiveTheSameCoefficients)
{
    for (std::int32_t shape = -1; shape <= 6; ++shape)
    {
        const auto expected = Biquad::coefficients ({ shape, 3300.0, -4.5, 2.5 }, 44100.0);
        EXPECT_EQ (Biquad::designEq (shape, 3300.0, -4.5, 2.5, 44100.0), expected);
        EXPECT_EQ (Biquad::designBand (shape, 3300.0, -4.5, 2.5, 44100.0), expected);
    }
}

TEST (Biquad, AKeptAngleGivesTheSameCoefficientsAsAFreshDesign)
{
    // Gain and Q glide at one frequency, then the frequency moves, the rate changes, and a clamped
    // frequency comes back to the same limit; then Q moves at a kept frequency, clamped, not a number
    // and back.
    const std::vector<std::pair<BiquadSettings, double>> designs {
        { { 0, 1000.0, 6.0, 1.0 }, 48000.0 },   { { 0, 1000.0, 5.5, 1.0 }, 48000.0 },
        { { 1, 1000.0, 5.0, 2.0 }, 48000.0 },   { { 0, 1200.0, 5.0, 2.0 }, 48000.0 },
        { { 0, 1200.0, 5.0, 2.0 }, 44100.0 },   { { 2, 30000.0, -3.0, 0.7 }, 44100.0 },
        { { 2, 40000.0, -2.0, 0.7 }, 44100.0 }, { { 3, nan, 0.0, 0.7 }, 44100.0 },
        { { 0, 1000.0, 6.0, 1.0 }, 48000.0 },   { { 0, 1000.0, 6.0, 50.0 }, 48000.0 },
        { { 0, 1000.0, 3.0, 40.0 }, 48000.0 },  { { 0, 1000.0, 3.0, nan }, 48000.0 },
        { { 0, 1000.0, 3.0, 1.0 }, 48000.0 },
    };
    // One angle is carried through the whole list, so each design meets what the one before it
    // left behind, and the order of the rows is part of the test. From the fourth row to the fifth
    // only the rate changes; 30000 and 40000 Hz then both clamp to 21829.5. A stale value would
    // break the exact match.
    BiquadAngle angle;
    for (const auto& [settings, rate] : designs)
        EXPECT_EQ (Biquad::coefficients (settings, rate, angle), Biquad::coefficients (settings, rate))
            << settings.frequencyHz << " Hz at " << rate;
}

TEST (Biquad, ListeningBandPassHasUnityGainAtItsCentre)
{
    for (auto type : { BiquadType::bandPass, BiquadType::notchBandPass })
    {
        const auto c = Biquad::design ({ int (type), 1000.0, 12.0, 2.0 }, 48000.0);
        EXPECT_EQ (c[1], 0.0);
        EXPECT_NEAR (magnitudeAt (c, 1000.0, 48000.0), 1.0, 1e-12);
        // At Q 2, a tenth of the centre frequency comes out at about 0.050, just under the bound;
        // 10 kHz gives about 0.043, as the bilinear transform squeezes the top of the range.
        EXPECT_LT (magnitudeAt (c, 100.0, 48000.0), 0.06);
        EXPECT_LT (magnitudeAt (c, 10000.0, 48000.0), 0.06);
    }
}

TEST (Biquad, ListeningPassFiltersIgnoreTheGain)
{
    struct Case
    {
        BiquadType type;
        BiquadShape shape;
    };
    // Two types lead to one shape, so type and shape numbers cannot be swapped: design takes the
    // type and coefficients the shape.
    for (const auto& c : { Case { BiquadType::lowPass, BiquadShape::lowPass },
                           Case { BiquadType::highPass, BiquadShape::highPass },
                           Case { BiquadType::lowPassShape, BiquadShape::lowPass },
                           Case { BiquadType::highPassShape, BiquadShape::highPass } })
    {
        SCOPED_TRACE (int (c.type));
        const auto expected = Biquad::coefficients ({ int (c.shape), 800.0, 0.0, 0.9 }, 96000.0);
        EXPECT_EQ (Biquad::design ({ int (c.type), 800.0, 12.0, 0.9 }, 96000.0), expected);
        EXPECT_EQ (Biquad::design ({ int (c.type), 800.0, 0.0, 0.9 }, 96000.0), expected);
    }
}

TEST (Biquad, SmoothingLandsExactlyOnTheTarget)
{
    const BiquadCoefficients target { 0.9, -1.7, 0.8, -1.6, 0.7 };
    auto current = passThroughCoefficients;
    int steps = 0;
    // The cap of 200 turns a run that never lands into a failed check instead of an endless loop.
    // A gap of 1.7 shrinks to 0.75 of itself each step and first drops below 1e-9 at step 74.
    while (current != target && steps < 200)
    {
        const auto before = current;
        Biquad::smoothTowards (current, target, 0.25);
        ++steps;
        for (std::size_t i = 0; i < current.size(); ++i)
        {
            const double expected = before[i] + (target[i] - before[i]) * 0.25;
            // A coefficient that comes within 1e-9 is set to the target itself; without that snap,
            // rounding could leave it slightly off for good and current would never equal target.
            if (std::abs (target[i] - expected) < 1e-9)
                EXPECT_EQ (current[i], target[i]);
            else
                EXPECT_EQ (current[i], expected);
        }
    }
    EXPECT_EQ (current, target);
    EXPECT_GT (steps, 20);

    auto jumped = passThroughCoefficients;
    Biquad::smoothTowards (jumped, target, 1.0);
    EXPECT_EQ (jumped, target);
}

TEST (Biquad, StateRunsTheTransposedDirectFormAndResetKeepsTheCoefficients)
{
    BiquadState filter;
    filter.coefficients = Biquad::coefficients ({ int (BiquadShape::peak), 3000.0, 8.0, 3.0 }, 44100.0);
    const auto& c = filter.coefficients;
    // Direct form I of the same difference equation.
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (int i = 0; i < 300; ++i)
    {
        const double x = std::sin (i * 0.37) + (i == 0 ? 1.0 : 0.0);
        const double expected = c[0] * x + c[1] * x1 + c[2] * x2 - c[3] * y1 - c[4] * y2;
        EXPECT_NEAR (filter.process (x), expected, 1e-12);
        x2 = x1, x1 = x, y2 = y1, y1 = expected;
    }
    // A copy is needed because c refers to the filter's own array: comparing with c after reset
    // would compare the coefficients with themselves.
    const auto kept = filter.coefficients;
    filter.reset();
    EXPECT_EQ (filter.s1, 0.0);
    EXPECT_EQ (filter.s2, 0.0);
    EXPECT_EQ (filter.coefficients, kept);
    EXPECT_EQ (filter.process (0.5), c[0] * 0.5);
}

TEST (Biquad, FlushingRunSetsOnlyTinyStatesToZero)
{
    BiquadState plain, flushing;
    plain.coefficients = flushing.coefficients =
        Biquad::coefficients ({ int (BiquadShape::peak), 80.0, 6.0, 0.7071067811865476 }, 48000.0);
    // An impulse rings down into silence: the same samples until a state first falls below 1e-30,
    // never a state between 0 and 1e-30, and exact silence while the plain run still sinks.
    bool diverged = false;
    int i = 0;
    // Both states start at 0, so without i > 0 the loop would end before the impulse goes in.
    for (; i < 1000000 && !(i > 0 && flushing.s1 == 0.0 && flushing.s2 == 0.0); ++i)
    {
        const double x = i == 0 ? 1.0 : 0.0;
        const double expected = plain.process (x);
        const double y = flushing.processFlushingTiny (x);
        if (!diverged)
        {
            ASSERT_EQ (y, expected) << "sample " << i;
        }
        // Updated after the comparison because a flush changes the state, not the output of the
        // same sample; the two runs may differ from the next sample on.
        diverged = diverged || std::abs (plain.s1) < 1e-30 || std::abs (plain.s2) < 1e-30;
        for (double state : { flushing.s1, flushing.s2 })
            ASSERT_TRUE (state == 0.0 || std::abs (state) >= 1e-30) << "sample " << i;
    }
    EXPECT_TRUE (diverged);
    // Both zeros show that the loop ended by flushing and not at its sample limit. The plain run
    // still holds a nonzero state at that point, so the silence does not come from natural decay.
    EXPECT_EQ (flushing.s1, 0.0);
    EXPECT_EQ (flushing.s2, 0.0);
    EXPECT_TRUE (plain.s1 != 0.0 || plain.s2 != 0.0) << "after " << i << " samples";
}

TEST (Biquad, NothingAllocates)
{
    BiquadCoefficients sink {};
    BiquadState filter;
    // Counting starts once sink and filter exist, so it covers the calls in the loop; types -1 and
    // 6 take it through the pass-through designs too.
    const testing::CountingScope scope;
    for (std::int32_t type = -1; type <= 6; ++type)
    {
        const BiquadSettings settings { type, 1234.0, 5.0, 1.5 };
        sink = Biquad::coefficients (settings, 48000.0);
        Biquad::smoothTowards (sink, Biquad::design (settings, 48000.0), 0.5);
        sink = Biquad::designEq (type, 100.0, 1.0, 1.0, 44100.0);
        sink = Biquad::designBand (type, 100.0, 1.0, 1.0, 44100.0);
        const auto p = Biquad::prewarp (settings, 96000.0);
        sink = Biquad::normalise (p.cosW, p.alpha, p.a, 1.0, 0.0, 0.0);
        filter.coefficients = sink;
        filter.process (0.25);
        filter.reset();
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
    EXPECT_TRUE (Biquad::isFlat (passThroughCoefficients));
}
} // namespace
} // namespace corvane::dsp
