/*
 * Plays a sum of sines through the hosted plug-in and compares the gain at each frequency with a
 * reference computed by a Python script. cases() lists the settings, the script answers for all of
 * them in one call, and measuredDb then sets, renders and measures them one at a time. Results are
 * matched by index, so the references must be in the order of cases().
 */
#include "dsp/eq/tests/EqReference.h"
#include "effects/eq/tests/HostedEq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace corvane::eq::testing
{
namespace
{
using corvane::dsp::eqtest::ReferenceCase;

// Multiples of 10 Hz, so a window of a tenth of a second holds whole cycles of each and the
// components do not leak into one another's measurement.
const std::vector<double> probes { 250.0, 500.0, 700.0, 1000.0, 1400.0, 2000.0, 4000.0, 9000.0 };
// Peak of each single probe; the eight together stay within 8 * 0.04 = 0.32 before any gain.
constexpr double amplitude = 0.04;

struct Case
{
    double sampleRate;
    int type;
    double gainDb, q;
};

// 2 rates, 6 types, 2 gains and 3 Q values make 72 cases, 36 for each rate.
std::vector<Case> cases()
{
    std::vector<Case> all;
    for (double rate : { 44100.0, 48000.0 })
        for (int type = 0; type < 6; ++type)
            for (double gain : { -12.0, 12.0 })
                for (double q : { 0.3, 1.0, 8.0 })
                    all.push_back ({ rate, type, gain, q });
    return all;
}

/** dB of each probe through the bundle once the band has settled (one second), band 3 at 1 kHz
    and every other band flat. */
std::vector<double> measuredDb (juce::AudioPluginInstance& eq, const Case& c)
{
    // Sets all four values every time, because the same instance serves one case after another and
    // would otherwise keep those of the last.
    apply (eq, { { "band3_type", (float) c.type },
                 { "band3_freq", 1000.0f },
                 { "band3_gain", (float) c.gainDb },
                 { "band3_q", (float) c.q } });
    // At 44100 Hz this is 44100 samples to settle and 4410 to measure, in which 250 Hz completes
    // 25 cycles. The settling second also lets the sound of the previous case die away.
    const int settle = (int) c.sampleRate, window = (int) c.sampleRate / 10;
    std::vector<float> left ((size_t) (settle + window)), right;
    for (size_t i = 0; i < left.size(); ++i)
    {
        double x = 0.0;
        for (double f : probes)
            x += amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * f * (double) i / c.sampleRate);
        left[i] = (float) x;
    }
    right = left;
    render (eq, left, right, 512);

    std::vector<double> db;
    for (double f : probes)
    {
        // Correlates the window with one frequency. A sine of peak A gives a sum of magnitude A *
        // window / 2, hence the factor 2 / window below. The magnitude drops the phase, so a shift
        // in time does not matter. An output peak of 0.08 reads 20 * log10 (0.08 / 0.04) = 6.02
        // dB.
        std::complex<double> sum;
        for (int i = settle; i < settle + window; ++i)
            sum += (double) left[(size_t) i] *
                   std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f * i / c.sampleRate);
        db.push_back (20.0 * std::log10 (2.0 * std::abs (sum) / window / amplitude));
    }
    return db;
}

TEST (EqHostedResponse, ASineThroughTheBundleAgreesWithTheCookbookReference)
{
    const auto all = cases();
    std::vector<ReferenceCase> references;
    for (const auto& c : all)
        references.push_back ({ c.sampleRate, false, { { c.type, 1000.0, c.gainDb, c.q } }, probes });
    std::string failure;
    const auto reference = corvane::dsp::eqtest::referenceDb (references, failure);
    ASSERT_EQ (reference.size(), all.size()) << "the reference script (python3 with scipy) said: " << failure;

    // Loads the plug-in once per rate, as the rate is fixed at loading, and skips the cases of the
    // other one. n still counts through all cases to stay in step with the references.
    for (double rate : { 44100.0, 48000.0 })
    {
        auto eq = loadEq (rate, 512);
        ASSERT_NE (eq, nullptr);
        for (size_t n = 0; n < all.size(); ++n)
        {
            const auto& c = all[n];
            if (c.sampleRate != rate)
                continue;
            SCOPED_TRACE ("type " + std::to_string (c.type) + ", " + std::to_string (c.gainDb) + " dB, Q " +
                          std::to_string (c.q) + " at " + std::to_string (rate));
            const auto measured = measuredDb (*eq, c);
            for (size_t i = 0; i < probes.size(); ++i)
            {
                // Deeper than -60 dB, the float samples measure noise.
                const bool audible = reference[n][i] > -60.0;
                EXPECT_TRUE (!audible || std::abs (measured[i] - reference[n][i]) < 0.05)
                    << "at " << probes[i] << " Hz: " << measured[i] << " dB, the reference "
                    << reference[n][i];
            }
        }
    }
}
} // namespace
} // namespace corvane::eq::testing
