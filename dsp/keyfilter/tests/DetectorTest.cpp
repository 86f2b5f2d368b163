/*
 * Checks the key filter by its coefficients, its measured frequency response and its
 * sample-by-sample output. Most tests get a configured detector from one helper, while those for
 * the one-pole pair set the fields directly. Several compare two detectors for exact equality,
 * which works because both run the same arithmetic on the same numbers.
 */
#include "dsp/keyfilter/Detector.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvane::deesser
{
namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

Detector designed (int type, double frequency, double q, double rate = 48000.0)
{
    Detector detector;
    // The rate has to be in place first, because both the frequency cap and the coefficients are
    // worked out from it.
    detector.sampleRate = rate;
    detector.bandCoefficients (type, frequency, q);
    return detector;
}

TEST (KeyFilter, FrequencyAndQAreLimitedAndDefaulted)
{
    struct Case
    {
        const char* name;
        int type;
        double rate, frequency, q;
        // In-range values that must give the same coefficients as the inputs above. At 8 kHz a NaN
        // frequency maps to 3600, since 0.45 x 8000 is below the 6200 default.
        double sameAsFrequency, sameAsQ;
    };
    const Case cases[] = {
        { "no frequency at 48 kHz", 1, 48000.0, nan, 3.0, 6200.0, 3.0 },
        { "endless frequency", 2, 48000.0, inf, 3.0, 6200.0, 3.0 },
        { "no frequency at 8 kHz", 1, 8000.0, nan, 3.0, 3600.0, 3.0 },
        { "above 0.45 of the rate", 1, 48000.0, 30000.0, 3.0, 21600.0, 3.0 },
        { "high-pass above 0.45 of the rate", 2, 48000.0, 30000.0, 3.0, 21600.0, 3.0 },
        { "below 20 Hz", 1, 48000.0, 5.0, 3.0, 20.0, 3.0 },
        { "no q", 1, 48000.0, 5000.0, nan, 5000.0, 3.0 },
        { "q 50", 1, 48000.0, 5000.0, 50.0, 5000.0, 10.0 },
        { "q 0.1", 1, 48000.0, 5000.0, 0.1, 5000.0, 0.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto limited = designed (c.type, c.frequency, c.q, c.rate);
        const auto reference = designed (c.type, c.sameAsFrequency, c.sameAsQ, c.rate);
        EXPECT_EQ (limited.coefficients, reference.coefficients);
        EXPECT_EQ (limited.type, c.type);
    }
    // Guards the comparisons above: if frequency or q had no influence on the coefficients, every
    // row would match without proving any limit.
    EXPECT_NE (designed (1, 6200.0, 3.0).coefficients, designed (1, 6300.0, 3.0).coefficients);
    EXPECT_NE (designed (1, 5000.0, 3.0).coefficients, designed (1, 5000.0, 4.0).coefficients);
}

/** |H| at bin frequency k x rate / size, from the left channel's impulse response through JUCE's FFT. */
double measuredGain (Detector detector, int bin)
{
    constexpr int order = 14, size = 1 << order;
    // JUCE's frequency-only transform works in place and needs twice the transform size, although
    // only the first half holds the impulse response.
    std::vector<float> data (2 * size, 0.0f);
    for (int i = 0; i < size; ++i)
        data[(std::size_t) i] = detector.process (i == 0 ? 1.0f : 0.0f, 0.0f).first;
    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());
    return data[(std::size_t) bin];
}

class KeyFilterRates : public ::testing::TestWithParam<double>
{
};

TEST_P (KeyFilterRates, BandPassPeaksAt0dBAndHighPassIsDown3dBAtTheFrequency)
{
    const double rate = GetParam();
    constexpr int size = 1 << 14;
    // Frequencies are taken from whole bins so the response is read exactly there, with no
    // interpolation. At 48 kHz, bin 2048 of 16384 is 6000 Hz.
    for (const int bin : { 300, 2048 })
    {
        const double frequency = bin * rate / size;
        SCOPED_TRACE (::testing::Message() << frequency << " Hz at " << rate << " Hz");
        const auto toDb = [] (double gain) { return 20.0 * std::log10 (gain); };
        const auto band = designed (1, frequency, 3.0, rate);
        EXPECT_NEAR (toDb (measuredGain (band, bin)), 0.0, 0.01);
        // An octave off centre, a band-pass with q 3 is down by roughly 13 dB, so -6 leaves a wide
        // margin.
        EXPECT_LT (toDb (measuredGain (band, bin / 2)), -6.0);
        EXPECT_LT (toDb (measuredGain (band, bin * 2)), -6.0);
        const auto high = designed (2, frequency, 3.0, rate);
        // The corner gain is 1 / sqrt (2), which is -3.0103 dB; prewarping puts it on the
        // requested frequency at every rate.
        EXPECT_NEAR (toDb (measuredGain (high, bin)), -3.0103, 0.01);
        // Three octaves down, a first-order slope loses about 18 dB.
        EXPECT_LT (toDb (measuredGain (high, bin / 8)), -15.0);
        // The last bin below half the rate, where the bilinear high-pass reaches unity gain.
        EXPECT_NEAR (toDb (measuredGain (high, size / 2 - 1)), 0.0, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, KeyFilterRates, ::testing::Values (44100.0, 48000.0, 96000.0));

TEST (KeyFilter, ATypeChangeClearsTheStateAndTheSameTypeKeepsIt)
{
    auto detector = designed (1, 6000.0, 3.0);
    for (int i = 0; i < 10; ++i)
        detector.process (0.5f, -0.5f);
    const auto history = detector.left.filter.s1;
    // The history must be non-zero, or the checks for keeping and clearing it would say nothing.
    ASSERT_NE (history, 0.0);
    // No sample is processed between the calls, so the state must be exactly equal even though
    // frequency and q changed.
    detector.bandCoefficients (1, 3000.0, 2.0);
    EXPECT_EQ (detector.left.filter.s1, history);
    EXPECT_NE (detector.right.filter.s2, 0.0);
    detector.bandCoefficients (2, 3000.0, 2.0);
    EXPECT_EQ (detector.left.filter.s1, 0.0);
    EXPECT_EQ (detector.left.filter.s2, 0.0);
    EXPECT_EQ (detector.right.filter.s1, 0.0);
    EXPECT_EQ (detector.right.filter.s2, 0.0);
}

TEST (KeyFilter, OnePolePairStagesFilterOrStepAside)
{
    // Type 0 with both coefficients at 0 skips both stages, and a float taken to double and back
    // is unchanged, hence exact equality.
    Detector bare;
    const auto passed = bare.process (0.3f, -0.7f);
    EXPECT_EQ (passed.first, 0.3f);
    EXPECT_EQ (passed.second, -0.7f);

    struct Case
    {
        const char* name;
        double highPass, lowPass;
        float settlesTo;
    };
    // With 0.01 the one-pole state closes 1% of the gap per sample, so after 5000 samples
    // 0.99^5000 of it is left, far below the tolerance. The -1.0 row shows that a negative
    // coefficient also switches a stage off.
    for (const auto& c : { Case { "high-pass removes a constant", 0.01, 0.0, 0.0f },
                           Case { "low-pass keeps a constant", -1.0, 0.01, 0.5f },
                           Case { "both remove a constant", 0.01, 0.2, 0.0f } })
    {
        SCOPED_TRACE (c.name);
        Detector detector;
        detector.highPassCoefficient = c.highPass;
        detector.lowPassCoefficient = c.lowPass;
        std::pair<float, float> out;
        for (int i = 0; i < 5000; ++i)
            out = detector.process (0.5f, 0.5f);
        EXPECT_NEAR (out.first, c.settlesTo, 1e-6);
        EXPECT_EQ (out.first, out.second);
    }

    // Switching a stage off forgets its history, so switching it on again starts from silence.
    Detector detector;
    detector.lowPassCoefficient = 0.1;
    detector.process (1.0f, 1.0f);
    detector.lowPassCoefficient = 0.0;
    EXPECT_EQ (detector.process (0.25f, 0.25f).first, 0.25f);
    detector.lowPassCoefficient = 0.1;
    // From a cleared state the step gives 0 + (1 - 0) x 0.1 = 0.1; had the earlier 0.1 been kept,
    // the result would be 0.19.
    EXPECT_FLOAT_EQ (detector.process (1.0f, 1.0f).first, 0.1f);
}

TEST (KeyFilter, NonFiniteInputCountsAsSilence)
{
    for (const int type : { 0, 1, 2 })
    {
        SCOPED_TRACE (type);
        auto detector = designed (type, 5000.0, 3.0);
        // Only type 0 reads these two; types 1 and 2 run on the designed coefficients and ignore
        // them.
        detector.highPassCoefficient = 0.05;
        detector.lowPassCoefficient = 0.3;
        // Copied once fully configured, so the two differ only in the bad samples fed to one of
        // them.
        auto reference = detector;
        detector.process (0.5f, 0.5f);
        reference.process (0.5f, 0.5f);
        const auto bad = detector.process (std::numeric_limits<float>::quiet_NaN(),
                                           -std::numeric_limits<float>::infinity());
        const auto zero = reference.process (0.0f, 0.0f);
        EXPECT_EQ (bad, zero);
        // A NaN that reached a recursive state would stay there, so the following samples are
        // compared too, not just the first output.
        for (int i = 0; i < 20; ++i)
        {
            const auto out = detector.process (0.1f, -0.1f);
            ASSERT_TRUE (std::isfinite (out.first) && std::isfinite (out.second));
            ASSERT_EQ (out, reference.process (0.1f, -0.1f));
        }
    }
}

TEST (KeyFilter, NothingAllocates)
{
    Detector detector;
    detector.sampleRate = 48000.0;
    testing::CountingScope scope;
    // Starting from type 0, each entry is a change of type, so every pass also covers the clearing
    // of the states.
    for (const int type : { 1, 2, 1 })
    {
        detector.bandCoefficients (type, 6000.0, 3.0);
        for (int i = 0; i < 512; ++i)
            detector.process ((float) i * 0.001f, 0.2f);
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::deesser
