/*
 * Checks bandMagnitudeDb, which turns a band's five coefficients into a level in dB at one
 * frequency. One test compares it with an external Python reference over a grid of bands and
 * frequencies, the other covers its floor and unusable sample rates. Both feed it coefficients
 * from dsp::Biquad::designBand, so an error in the design would show here as well.
 */
#include "dsp/biquad/Biquad.h"
#include "dsp/eq/tests/EqReference.h"
#include "effects/eq/BandMagnitude.h"

#include <gtest/gtest.h>

namespace corvane::eq
{
namespace
{
using dsp::eqtest::ReferenceCase;

TEST (EqBandMagnitude, MatchesTheCookbookReferenceForEveryBandType)
{
    std::vector<double> frequencies;
    // 40 points spaced evenly on a logarithmic scale, each about 1.19 times the one before.
    for (int i = 0; i < 40; ++i)
        frequencies.push_back (20.0 * std::pow (1000.0, i / 39.0)); // 20 Hz to 20 kHz
    struct Band
    {
        double sampleRate;
        int type;
        double gainDb, q;
    };
    // Both lists grow together, so index n means the same band in each: 2 rates * 6 types * 2
    // gains * 3 Qs = 72 cases. They go to the reference in a single call.
    std::vector<Band> bands;
    std::vector<ReferenceCase> references;
    for (double rate : { 44100.0, 48000.0 })
        for (int type = 0; type < 6; ++type)
            for (double gain : { -12.0, 12.0 })
                for (double q : { 0.3, 1.0, 8.0 })
                {
                    bands.push_back ({ rate, type, gain, q });
                    references.push_back ({ rate, false, { { type, 1000.0, gain, q } }, frequencies });
                }
    std::string failure;
    const auto reference = dsp::eqtest::referenceDb (references, failure);
    // Has to end the test on a mismatch, because the loop below indexes reference by band.
    ASSERT_EQ (reference.size(), bands.size())
        << "the reference script (python3 with scipy) said: " << failure;

    for (size_t n = 0; n < bands.size(); ++n)
    {
        const auto& b = bands[n];
        SCOPED_TRACE ("type " + std::to_string (b.type) + ", " + std::to_string (b.gainDb) + " dB, Q " +
                      std::to_string (b.q) + " at " + std::to_string (b.sampleRate));
        const auto coefficients = dsp::Biquad::designBand (b.type, 1000.0, b.gainDb, b.q, b.sampleRate);
        for (size_t i = 0; i < frequencies.size(); ++i)
            EXPECT_NEAR (bandMagnitudeDb (coefficients, frequencies[i], b.sampleRate), reference[n][i], 0.01)
                << "at " << frequencies[i] << " Hz";
    }
}

TEST (EqBandMagnitude, EdgesOfTheArithmetic)
{
    const auto notch = dsp::Biquad::designBand (5, 1000.0, 0.0, 1.0, 48000.0);
    // A notch has no output at its centre, so the logarithm would head for minus infinity.
    // Rounding may leave a tiny rest, hence a range here, while all-zero coefficients give exactly
    // the floor of -300.
    EXPECT_LT (bandMagnitudeDb (notch, 1000.0, 48000.0), -100.0);
    EXPECT_GE (bandMagnitudeDb (notch, 1000.0, 48000.0), -300.0);
    EXPECT_EQ (bandMagnitudeDb ({ 0.0, 0.0, 0.0, 0.0, 0.0 }, 1000.0, 48000.0), -300.0);

    // Without a rate the frequency counts as 0 Hz: a low shelf's own gain.
    const auto shelf = dsp::Biquad::designBand (1, 200.0, 6.0, 0.7071, 48000.0);
    // With a usable rate, 5000 Hz lies far above the 200 Hz shelf, where its gain is close to 0
    // dB. Reading the full 6 dB shows that 0 Hz was used.
    EXPECT_NEAR (bandMagnitudeDb (shelf, 5000.0, 0.0), 6.0, 1e-9);
    EXPECT_NEAR (bandMagnitudeDb (shelf, 5000.0, -1.0), 6.0, 1e-9);
}
} // namespace
} // namespace corvane::eq
