/*
 * Tests the graph's mathematics without drawing anything. The response is compared with sines
 * measured through the actual filter, and at the cutoff with values known in closed form. The
 * axis, meter, readout and text entry functions are checked at their limits and at points between.
 */
#include "effects/filter/display/ResponseGraph.h"
#include "effects/filter/tests/FilterTestSignals.h"

#include <gtest/gtest.h>

namespace corvane::filter
{
namespace
{
TEST (ResponseGraph, TheDrawnCurveAgreesWithTheEngineMeasuredWithSines)
{
    for (const int type : { 0, 1, 2, 3, 4, 5 })
        for (const int slope : { 0, 1 })
            for (const double q : { 0.7, 4.0 })
                for (const double frequency : { 200.0, 1000.0, 2400.0, 6000.0, 15000.0 })
                {
                    const double drawn = responseDb (frequency, 2400.0, q, type, slope);
                    // This leaves out, for example, type 0 with slope 1 at 15 kHz, about -78 dB,
                    // and type 3 at the cutoff, where the drawn value is the floor.
                    if (drawn < -60.0)
                        continue; // below what a short sine measures cleanly
                    SCOPED_TRACE (::testing::Message() << "type " << type << " slope " << slope << " Q " << q
                                                       << " at " << frequency << " Hz");
                    EXPECT_NEAR (test::measuredGainDb (test::filterWith (2400.0, q, type, slope), frequency),
                                 drawn, 0.05);
                }
}

// At the cutoff types 0 and 1 have a magnitude equal to the resonance, so 2 and 0.5 give plus and
// minus 6.0206 dB per stage. Types 2 and 5 are at 0 dB there for either slope.
TEST (ResponseGraph, AtTheCutoff)
{
    for (const int slope : { 0, 1 })
    {
        const double stages = slope + 1.0;
        EXPECT_NEAR (responseDb (1000.0, 1000.0, 2.0, 0, slope), stages * 6.0206, 1e-3);
        EXPECT_NEAR (responseDb (1000.0, 1000.0, 0.5, 1, slope), stages * -6.0206, 1e-3);
        EXPECT_NEAR (responseDb (1000.0, 1000.0, 3.0, 2, slope), 0.0, 1e-9);
        // An exact comparison holds because equal frequencies make the tangent ratio exactly 1,
        // the numerator 0, and the floor decides the result.
        EXPECT_EQ (responseDb (1000.0, 1000.0, 0.7, 3, slope), -120.0);
        EXPECT_NEAR (responseDb (1000.0, 1000.0, 0.7, 5, slope), 0.0, 1e-9);
    }
}

TEST (ResponseGraph, LevelAndFrequencyAxes)
{
    EXPECT_DOUBLE_EQ (dbToGraphY (0.0), 50.0);
    EXPECT_NEAR (dbToGraphY (-120.0), 256.15, 0.01);
    EXPECT_NEAR (dbToGraphY (12.0), 31.04, 0.01);
    EXPECT_NEAR (graphXOf (20.0), 64.0, 1e-9);
    EXPECT_NEAR (graphXOf (20000.0), 502.0, 1e-9);
    EXPECT_NEAR (frequencyAtGraphX (graphXOf (1234.5)), 1234.5, 1e-6);
    // Graph x 0 and 560 lie outside the 64 to 502 span, so these two check the clamping and not
    // the inverse.
    EXPECT_NEAR (frequencyAtGraphX (0.0), 20.0, 1e-9);
    EXPECT_NEAR (frequencyAtGraphX (560.0), 20000.0, 1e-6);
}

TEST (ResponseGraph, MeterFill)
{
    // The value 2.0 is above full scale, 0.0 and -1.0 have no logarithm, and 0.063095734 is -24
    // dB, the middle of the 48 dB range.
    const std::pair<double, double> cases[] = { { 1.0, 1.0 }, { 2.0, 1.0 },  { 0.0039, 0.0 },
                                                { 0.0, 0.0 }, { -1.0, 0.0 }, { 0.063095734, 0.5 } };
    for (const auto& [value, fraction] : cases)
        EXPECT_NEAR (meterFraction (value), fraction, 1e-6) << value;
}

TEST (ResponseGraph, CutoffReadout)
{
    const std::pair<double, const char*> cases[] = {
        { 800.0, "800 Hz" },   { 999.5, "999.5 Hz" },    { 1000.0, "1 kHz" },
        { 2400.0, "2.4 kHz" }, { 12340.0, "12.34 kHz" },
    };
    for (const auto& [hertz, text] : cases)
        EXPECT_EQ (cutoffText (hertz), text) << hertz;
}

TEST (ResponseGraph, ATypedResonanceClampsAndATextWithoutANumberKeepsTheValue)
{
    // Numbers outside the range are pulled to its nearer end, while a lone point counts as no
    // number at all.
    const std::pair<const char*, std::optional<float>> cases[] = {
        { "9", 4.0f },        { "0.2", 0.5f },         { "1.25", 1.25f },
        { "", std::nullopt }, { "abc", std::nullopt }, { ".", std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (typedResonance (text), expected) << '"' << text << '"';
}
} // namespace
} // namespace corvane::filter
