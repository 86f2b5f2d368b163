/*
 * Checks the engine's response curve from two directions: against levels computed by a separate
 * reference script, and against the gain measured on sines that really pass through the engine.
 * Both tests walk the same table of cases, which includes settings far outside the usual ranges,
 * and both build their engines through one helper. A change to how settings are limited therefore
 * has to keep the curve, the audio path and the reference in step.
 */
#include "dsp/eq/EqEngine.h"
#include "dsp/eq/tests/EqReference.h"
#include "dsp/eq/tests/EqTestSignals.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace corvane::dsp
{
namespace
{
using namespace eqtest;

const double nan = std::numeric_limits<double>::quiet_NaN();

using BandSetting = ReferenceBand;

struct ResponseCase
{
    const char* what;
    double sampleRate;
    bool analog;
    std::vector<BandSetting> bands;
};

// Settings go in before prepare, so the engine starts settled on them instead of gliding. Bands
// beyond the case's list keep their defaults, which must be flat for a one-band case to match its
// reference.
EqEngine preparedEngine (const ResponseCase& c)
{
    EqEngine engine;
    for (int i = 0; i < static_cast<int> (c.bands.size()); ++i)
    {
        const auto& band = c.bands[static_cast<std::size_t> (i)];
        engine.setBandType (i, band.type);
        engine.setLogFrequency (i, band.frequencyHz);
        engine.setBandGain (i, band.gainDb);
        engine.setBandQ (i, band.q);
    }
    engine.setAnalog (c.analog);
    engine.prepare (c.sampleRate, 512);
    return engine;
}

std::vector<double> curveFrequencies (double sampleRate)
{
    std::vector<double> frequencies;
    // Stops just short of Nyquist: at 48 kHz the 64 points run from 20 Hz to 23040 Hz in equal
    // ratios.
    const double top = 0.48 * sampleRate;
    for (int i = 0; i < 64; ++i)
        frequencies.push_back (20.0 * std::pow (top / 20.0, i / 63.0));
    return frequencies;
}

const std::vector<ResponseCase>& responseCases()
{
    // The out-of-range rows pin down what the engine substitutes for such input, since the
    // reference receives the same raw values.
    static const std::vector<ResponseCase> cases = {
        { "bell", 48000.0, false, { { 0, 1000.0, 6.0, 1.0 } } },
        { "low shelf", 44100.0, false, { { 1, 120.0, -9.0, 0.7 } } },
        { "high shelf beyond +30 dB", 96000.0, false, { { 2, 8000.0, 40.0, 0.7071 } } },
        { "low-pass above 0.495 fs", 44100.0, false, { { 3, 30000.0, 0.0, 0.7071 } } },
        { "high-pass with Q above 40", 48000.0, false, { { 4, 200.0, 0.0, 100.0 } } },
        { "notch", 48000.0, false, { { 5, 3000.0, 0.0, 8.0 } } },
        { "bell at 0 Hz, -50 dB, Q 0", 44100.0, false, { { 0, 0.0, -50.0, 0.0 } } },
        { "low-pass at not-a-number frequency and Q", 48000.0, false, { { 3, nan, nan, nan } } },
        { "shelf at a negative frequency and Q", 96000.0, false, { { 1, -5.0, 8.0, -1.0 } } },
        { "a pass-through type", 48000.0, false, { { 9, 1000.0, 12.0, 1.0 } } },
        { "six bands, analog, above 24 kHz at 96 kHz",
          96000.0,
          true,
          { { 1, 60.0, 4.0, 0.7071 },
            { 0, 250.0, -7.0, 2.0 },
            { 5, 900.0, 0.0, 3.0 },
            { 0, 3000.0, 10.0, 0.8 },
            { 4, 30.0, 0.0, 0.5 },
            { 2, 50000.0, -12.0, 1.2 } } },
        { "analog bell and shelf", 44100.0, true, { { 0, 2000.0, -15.0, 1.5 }, { 2, 5000.0, 6.0, 0.7 } } },
    };
    return cases;
}

TEST (EqEngineResponse, CurveMatchesAnIndependentCookbookReference)
{
    const auto& cases = responseCases();
    std::string failure;
    std::vector<ReferenceCase> references;
    for (const auto& c : cases)
        references.push_back ({ c.sampleRate, c.analog, c.bands, curveFrequencies (c.sampleRate) });
    // The cases go to the reference in one batch, and the results come back in the same order.
    const auto reference = referenceDb (references, failure);
    // Fatal on purpose: the loop below indexes the reference by case number, so a missing or
    // failed script must stop the test here.
    ASSERT_EQ (reference.size(), cases.size())
        << "the reference script (python3 with scipy) said: " << failure;
    for (std::size_t n = 0; n < cases.size(); ++n)
    {
        SCOPED_TRACE (cases[n].what);
        const auto engine = preparedEngine (cases[n]);
        const auto frequencies = curveFrequencies (cases[n].sampleRate);
        std::vector<double> curve (frequencies.size());
        engine.responseCurve (frequencies.data(), (int) frequencies.size(), curve.data(), (int) curve.size());
        ASSERT_EQ (reference[n].size(), curve.size());
        for (std::size_t i = 0; i < curve.size(); ++i)
            EXPECT_NEAR (curve[i], reference[n][i], 0.01) << "at " << frequencies[i] << " Hz";
    }
}

TEST (EqEngineResponse, ASineThroughTheEngineAgreesWithTheCurve)
{
    for (const auto& c : responseCases())
    {
        SCOPED_TRACE (c.what);
        for (double frequency : { 100.0, 1000.0, 3010.0, 9000.0 })
        {
            // A new engine for each frequency keeps the tail of one sine out of the next
            // measurement.
            auto engine = preparedEngine (c);
            double expected = 0.0;
            engine.responseCurve (&frequency, 1, &expected, 1);
            // At -60 dB the output is a thousandth of the input, and 0.02 dB of that is about
            // 2.3e-6 of the input's amplitude, so quieter points are left out.
            if (expected < -60.0)
                continue;
            EXPECT_NEAR (measuredGainDb (engine, frequency, c.sampleRate), expected, 0.02)
                << "at " << frequency << " Hz";
        }
    }
}
} // namespace
} // namespace corvane::dsp
