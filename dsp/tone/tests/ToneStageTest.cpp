/*
 * Tests the tone stage from its response down to its glide steps. Settled responses are measured
 * by FFT and compared with those of a reference script; the glides are compared with the closed
 * form of an exponential approach; the other cases compare two runs bit for bit or look at the
 * flags. Most cases start from preparedStage, which returns a stage already at its settings, so a
 * glide appears only after a further setParameters. The noise is seeded, so runs that should agree
 * receive identical input.
 */
#include "dsp/tone/ToneStage.h"
#include "dsp/spectrum/Fft.h"
#include "testing/AllocationCounter.h"
#include "testing/ReferenceScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace corvane::dsp
{
namespace
{
using Settings = ToneStage::Settings;

// The settings go in before prepare, whose reset puts the glides at their targets; in the opposite
// order the stage would start out gliding.
ToneStage preparedStage (double rate, const Settings& settings)
{
    ToneStage stage;
    stage.setParameters (settings);
    stage.prepare (rate, 512);
    return stage;
}

// The same seed gives the same samples, so separate runs can be compared exactly.
std::vector<float> noise (std::size_t frames, unsigned seed = 3)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-0.5f, 0.5f);
    std::vector<float> samples (frames);
    for (auto& sample : samples)
        sample = value (random);
    return samples;
}

/** Runs both channels through the stage in blocks of `block`. */
void processInBlocks (ToneStage& stage, std::vector<float>& left, std::vector<float>& right,
                      std::size_t block)
{
    for (std::size_t at = 0; at < left.size(); at += block)
        stage.process (left.data() + at, right.data() + at, (int) std::min (block, left.size() - at));
}

/** Noise through the stage comes out bit for bit as it went in. */
void expectPassesUntouched (ToneStage& stage, std::size_t frames, std::size_t block)
{
    // Different seeds per channel, so that swapped or mixed channels would show.
    auto left = noise (frames, 1), right = noise (frames, 2);
    const auto dryLeft = left, dryRight = right;
    processInBlocks (stage, left, right, block);
    EXPECT_EQ (left, dryLeft);
    EXPECT_EQ (right, dryRight);
}

// The stage's mapping from resonance to Q, repeated here for the reference: 0.3 gives 9.4 x 0.09 +
// 0.6 = 1.446.
double q (double resonance)
{
    return 9.4 * resonance * resonance + 0.6;
}

// One setting of the stage and the chain of reference filters that should have the same response.
struct ResponseCase
{
    const char* name;
    Settings settings;
    /** The reference's stages, as the script reads them. */
    std::vector<std::string> stages;
};

// The pure tilt cases reach a filter that is off in two ways: mode 3 has none, and a low-pass at
// 20000 Hz counts as open. The pure filter cases hold the amount at 0.5, which is 0 dB.
std::vector<ResponseCase> responseCases()
{
    return {
        { "low-pass", { 0.5, 0, 1000.0, 0.0 }, { "lowpass 1000 " + std::to_string (q (0.0)) } },
        { "resonant low-pass", { 0.5, 0, 1000.0, 1.0 }, { "lowpass 1000 10" } },
        { "high-pass", { 0.5, 1, 200.0, 0.3 }, { "highpass 200 " + std::to_string (q (0.3)) } },
        { "band-pass", { 0.5, 2, 2000.0, 0.5 }, { "bandpass 2000 " + std::to_string (q (0.5)) } },
        { "tilt up", { 1.0, 3, 20000.0, 0.0 }, { "tilt 6" } },
        { "tilt down", { 0.0, 0, 20000.0, 0.0 }, { "tilt -6" } },
        { "tilt and low-pass",
          { 0.75, 0, 5000.0, 0.2 },
          { "tilt 3", "lowpass 5000 " + std::to_string (q (0.2)) } },
    };
}

// Both the length of the recorded impulse response and the FFT size, so bins are 48000 / 16384,
// about 2.93 Hz, apart at 48 kHz.
constexpr std::size_t responseLength = 16384;
const double probesHz[] = { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 15000.0 };

/** The probes moved onto the FFT's bins, so the measured and the reference frequency agree. */
std::vector<double> binFrequencies (double rate)
{
    // At 48 kHz, 50 Hz falls at bin 17.07 and is moved to bin 17, which is 49.80 Hz.
    std::vector<double> frequencies;
    for (const double hz : probesHz)
        frequencies.push_back (std::round (hz * (double) responseLength / rate) * rate /
                               (double) responseLength);
    return frequencies;
}

/** The settled stage's impulse response, measured by FFT, in dB at the frequencies. */
std::vector<double> measuredDb (const Settings& settings, double rate, const std::vector<double>& frequencies)
{
    auto stage = preparedStage (rate, settings);
    std::vector<float> left (responseLength, 0.0f), right (responseLength, 0.0f);
    // A unit impulse has magnitude 1 in every bin, so the output's spectrum is the response itself
    // and needs no division by the input's.
    left[0] = right[0] = 1.0f;
    processInBlocks (stage, left, right, 512);
    // Equal input must give equal output, after which measuring the left channel is enough.
    EXPECT_EQ (left, right);

    Fft fft;
    fft.prepare (responseLength);
    std::vector<std::complex<double>> spectrum (left.begin(), left.end());
    fft.forward (spectrum.data(), spectrum.size());
    std::vector<double> db;
    for (const double hz : frequencies)
        db.push_back (
            20.0 * std::log10 (std::abs (spectrum[(std::size_t) std::round (hz * responseLength / rate)])));
    return db;
}

// Carries nothing but the sample rate that each run of the test takes as its parameter.
class ToneStageRates : public ::testing::TestWithParam<double>
{
};

// All cases of a rate go to the script in one input, and its results are read back in the same
// order.
TEST_P (ToneStageRates, SettledResponsesMatchTheCookbookFiltersAndTheTilt)
{
    const double rate = GetParam();
    const auto frequencies = binFrequencies (rate);
    const auto cases = responseCases();
    std::ostringstream input;
    // 17 significant digits carry a double through text unchanged, so both sides use the same
    // frequencies.
    input.precision (17);
    for (const auto& c : cases)
    {
        input << "case " << rate << '\n';
        for (const auto& stage : c.stages)
            input << "stage " << stage << '\n';
        input << "freqs";
        for (const double hz : frequencies)
            input << ' ' << hz;
        input << "\nend\n";
    }
    std::string failure;
    const auto reference = testing::runReferenceScript (testing::scriptBeside (__FILE__, "tone_reference.py"),
                                                        input.str(), failure);
    // Stops before the rows are indexed if their number is wrong, and prints the failure text.
    ASSERT_EQ (reference.size(), cases.size()) << failure;

    for (std::size_t c = 0; c < cases.size(); ++c)
    {
        const auto measured = measuredDb (cases[c].settings, rate, frequencies);
        ASSERT_EQ (reference[c].size(), frequencies.size()) << cases[c].name;
        for (std::size_t f = 0; f < frequencies.size(); ++f)
            EXPECT_NEAR (measured[f], reference[c][f], 0.02)
                << cases[c].name << " at " << frequencies[f] << " Hz";
    }
}

// The highest probe, 15000 Hz, stays below half of even the lowest rate.
INSTANTIATE_TEST_SUITE_P (Rates, ToneStageRates, ::testing::Values (44100.0, 48000.0, 96000.0));

TEST (ToneStage, AFlatOpenStageIsOffAndLeavesTheSignalAsItIs)
{
    // 20000 Hz lies past the 19999.5 Hz at which a low-pass stops being wanted, and 0.5 is a tilt
    // of 0 dB.
    auto stage = preparedStage (48000.0, { 0.5, 0, 20000.0, 0.0 });
    EXPECT_FALSE (stage.tiltActive());
    EXPECT_FALSE (stage.filterActive());
    expectPassesUntouched (stage, 4096, 512);
}

TEST (ToneStage, SilenceStaysSilentWithBothHalvesOn)
{
    // Band-pass with a tilt of (0.9 - 0.5) x 12 = 4.8 dB, so both halves really compute; from zero
    // states and zero input the result must be exactly zero.
    auto stage = preparedStage (48000.0, { 0.9, 2, 700.0, 0.8 });
    ASSERT_TRUE (stage.tiltActive());
    ASSERT_TRUE (stage.filterActive());
    std::vector<float> left (4096, 0.0f), right (4096, 0.0f);
    processInBlocks (stage, left, right, 512);
    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE (left[i] == 0.0f && right[i] == 0.0f) << i;
}

TEST (ToneStage, TheTiltGlidesToSixDecibelsInAbout20MillisecondsAtEvery16thSample)
{
    const double rate = 48000.0;
    // Default settings are flat, so the tilt is off and starts its glide from 0 dB.
    auto stage = preparedStage (rate, {});
    stage.setParameters ({ 1.0, 0, 20000.0, 0.0 });
    EXPECT_TRUE (stage.tiltActive());
    // setParameters moves the target only; the current value waits for process.
    EXPECT_EQ (stage.currentTiltDb(), 0.0);

    // One glide step at each 16-sample boundary of a call: 0, 16 and 32 of these 48 samples.
    const double keep = std::exp (-16.0 / (0.02 * rate));
    std::vector<float> left (48, 0.25f), right (48, 0.25f);
    stage.process (left.data(), right.data(), 48);
    // keep is exp(-1 / 60), so three steps reach 6 x (1 - exp(-0.05)), about 0.29 dB.
    EXPECT_NEAR (stage.currentTiltDb(), 6.0 * (1.0 - std::pow (keep, 3)), 1e-12);

    // 960 samples in all (20 ms) are 60 steps: most of the way.
    std::vector<float> more (912, 0.25f), moreRight (912, 0.25f);
    processInBlocks (stage, more, moreRight, 16);
    EXPECT_NEAR (stage.currentTiltDb(), 6.0 * (1.0 - std::pow (keep, 60)), 1e-12);
    // Sixty steps are one time constant, about 3.79 dB of the 6.
    EXPECT_NEAR (stage.currentTiltDb(), 6.0 * (1.0 - std::exp (-1.0)), 0.01);

    // 100 ms on it is there.
    std::vector<float> rest (3840, 0.25f), restRight (3840, 0.25f);
    processInBlocks (stage, rest, restRight, 512);
    // By now 4800 samples, or 300 steps, have run, which leaves 6 x exp(-5), about 0.04 dB, to go.
    EXPECT_NEAR (stage.currentTiltDb(), 6.0, 0.05);
    // A tilt that has arrived stays on, since its target is not flat.
    EXPECT_TRUE (stage.tiltActive());
}

TEST (ToneStage, CoefficientsMoveOnlyAt16SampleBoundaries)
{
    // A gliding filter in one call of 64 works as four calls of 16, not as eight of 8.
    const auto run = [] (std::size_t block)
    {
        // Starts settled at 500 Hz and flat, so the next call sets both the cutoff and the tilt
        // gliding.
        auto stage = preparedStage (48000.0, { 0.5, 0, 500.0, 0.4 });
        stage.setParameters ({ 1.0, 0, 8000.0, 0.4 });
        auto left = noise (64, 1), right = noise (64, 2);
        processInBlocks (stage, left, right, block);
        return left;
    };
    const auto whole = run (64);
    EXPECT_EQ (whole, run (16));
    // Each call begins with a glide step, so blocks of 8 take eight steps over the 64 samples
    // instead of four.
    EXPECT_NE (whole, run (8));
}

TEST (ToneStage, AnOpeningLowPassGlidesOpenAndSwitchesOffPast0Point4365TimesTheRate)
{
    const double rate = 48000.0;
    auto stage = preparedStage (rate, { 0.5, 0, 500.0, 0.0 });
    ASSERT_TRUE (stage.filterActive());
    EXPECT_EQ (stage.currentCutoff(), 500.0);
    // At 20000 Hz the filter is no longer wanted, so it heads for the open cutoff, 0.45 x 48000 =
    // 21600 Hz, and not for 20000.
    stage.setParameters ({ 0.5, 0, 20000.0, 0.0 });

    const double keep = std::exp (-16.0 / (0.02 * rate)), open = 0.45 * rate;
    int steps = 0;
    // The step limit ends the loop if the filter never switches off; the glide needs about 209
    // steps.
    while (stage.filterActive() && steps < 10000)
    {
        std::vector<float> left (16, 0.1f), right (16, 0.1f);
        stage.process (left.data(), right.data(), 16);
        ++steps;
        // The distance to the open cutoff, 21100 Hz at first, shrinks by the factor keep in each
        // step.
        const double expected = open - (open - 500.0) * std::pow (keep, steps);
        EXPECT_NEAR (stage.currentCutoff(), expected, 1e-6 * open) << steps;
        // The flag falls within the very step that carries the cutoff past 0.4365 x rate, or 20952
        // Hz.
        EXPECT_EQ (stage.filterActive(), expected <= 0.4365 * rate) << steps;
    }
    EXPECT_GT (stage.currentCutoff(), 0.4365 * rate);
    EXPECT_LT (steps, 10000);
    expectPassesUntouched (stage, 1024, 256);
}

TEST (ToneStage, AnOpeningHighPassGlidesDownAndSwitchesOffBelow7Hertz)
{
    const double rate = 48000.0;
    auto stage = preparedStage (rate, { 0.5, 1, 1000.0, 0.0 });
    // 20 Hz is below the 20.5 Hz at which a high-pass starts to be wanted, so the target becomes 5
    // Hz.
    stage.setParameters ({ 0.5, 1, 20.0, 0.0 });
    int steps = 0;
    for (; stage.filterActive() && steps < 10000; ++steps)
    {
        std::vector<float> left (16, 0.1f), right (16, 0.1f);
        stage.process (left.data(), right.data(), 16);
        EXPECT_EQ (stage.filterActive(), stage.currentCutoff() >= 7.0) << steps;
    }
    EXPECT_LT (stage.currentCutoff(), 7.0);
    // The glide comes from above and stops in the first step below 7 Hz, so it does not get down
    // to 5.
    EXPECT_GT (stage.currentCutoff(), 5.0);
}

TEST (ToneStage, AModeWithoutAFilterLetsARunningFilterGlideOpenRatherThanFallSilent)
{
    auto stage = preparedStage (48000.0, { 0.5, 0, 500.0, 0.0 });
    // Mode 7 leaves the low-pass weights in place, so the output stays the low-pass while its
    // cutoff rises.
    stage.setParameters ({ 0.5, 7, 500.0, 0.0 });
    EXPECT_TRUE (stage.filterActive());
    // One second is 3000 glide steps, far more than the opening needs.
    std::vector<float> left (48000, 0.5f), right (48000, 0.5f);
    processInBlocks (stage, left, right, 512);
    // A constant passes a low-pass whole all the way open.
    EXPECT_NEAR (left[512], 0.5f, 1e-3f);
    EXPECT_FALSE (stage.filterActive());

    // From off, such a mode never starts the filter.
    auto off = preparedStage (48000.0, { 0.5, -1, 500.0, 0.0 });
    EXPECT_FALSE (off.filterActive());
}

TEST (ToneStage, SettingsAreHeldToTheirRanges)
{
    // Settled output for the settings, from the same noise each time, so that equal settings give
    // equal vectors.
    const auto output = [] (const Settings& settings)
    {
        auto stage = preparedStage (48000.0, settings);
        auto left = noise (2048, 1), right = noise (2048, 2);
        processInBlocks (stage, left, right, 512);
        return left;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // Each row pairs settings outside the ranges with the ones they should be held to, and the
    // outputs must match bit for bit.
    const struct
    {
        const char* name;
        Settings given, held;
    } cases[] = {
        { "cutoff 10 Hz", { 0.5, 0, 10.0, 0.5 }, { 0.5, 0, 20.0, 0.5 } },
        { "resonance 2", { 0.5, 0, 1000.0, 2.0 }, { 0.5, 0, 1000.0, 1.0 } },
        { "amount 3", { 3.0, 0, 20000.0, 0.0 }, { 1.0, 0, 20000.0, 0.0 } },
        { "amount -1", { -1.0, 2, 300.0, 0.0 }, { 0.0, 2, 300.0, 0.0 } },
        { "cutoff 90 kHz", { 0.5, 1, 90000.0, 0.0 }, { 0.5, 1, 20000.0, 0.0 } },
        { "not numbers", { nan, 2, nan, nan }, { 0.5, 2, 20000.0, 0.0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (output (c.given), output (c.held)) << c.name;

    // Resonance 1 is Q 10.
    EXPECT_DOUBLE_EQ (preparedStage (48000.0, { 0.5, 0, 1000.0, 2.0 }).damping(), 0.1);
}

TEST (ToneStage, RatesThatAreNotPositivePrepareAt48000)
{
    const auto output = [] (double rate)
    {
        auto stage = preparedStage (rate, { 0.8, 1, 300.0, 0.5 });
        // The substitute rate is checked directly as well as through the sound.
        EXPECT_EQ (stage.sampleRate(), 48000.0) << rate;
        auto left = noise (1024, 1), right = noise (1024, 2);
        processInBlocks (stage, left, right, 512);
        return left;
    };
    const auto at48k = output (48000.0);
    for (const double rate :
         { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        EXPECT_EQ (output (rate), at48k) << rate;
}

TEST (ToneStage, ResetClearsTheStatesAndLandsTheGlides)
{
    const Settings settings { 0.2, 0, 900.0, 0.7 };
    // Running noise through a band-pass first leaves filter states and a cutoff that reset has to
    // get rid of.
    auto used = preparedStage (48000.0, { 0.5, 2, 3000.0, 0.0 });
    auto left = noise (3000, 1), right = noise (3000, 2);
    processInBlocks (used, left, right, 512);
    used.setParameters (settings);
    used.reset();
    EXPECT_EQ (used.currentCutoff(), 900.0);
    // (0.2 - 0.5) x 12 = -3.6 dB, reached without a sample being processed.
    EXPECT_DOUBLE_EQ (used.currentTiltDb(), -3.6);

    auto fresh = preparedStage (48000.0, settings);
    auto a = noise (2048, 5), b = a;
    auto aRight = noise (2048, 6), bRight = aRight;
    processInBlocks (used, a, aRight, 512);
    processInBlocks (fresh, b, bRight, 512);
    // Bit equality with a stage that never ran shows that nothing of the earlier signal is left.
    EXPECT_EQ (a, b);
    EXPECT_EQ (aRight, bRight);
}

TEST (ToneStage, OneChannelRunsAsTheLeftOfTwo)
{
    auto mono = preparedStage (48000.0, { 0.9, 0, 2000.0, 0.6 });
    auto stereo = preparedStage (48000.0, { 0.9, 0, 2000.0, 0.6 });
    // The copy is taken before the stereo run overwrites left in place.
    auto left = noise (1024, 1), right = noise (1024, 2), alone = left;
    processInBlocks (stereo, left, right, 256);
    // The same block size as the stereo run, so the glide steps fall on the same samples.
    for (std::size_t at = 0; at < alone.size(); at += 256)
        mono.process (alone.data() + at, nullptr, 256);
    EXPECT_EQ (alone, left);
}

TEST (ToneStage, ProcessAndSetParametersAllocateNothing)
{
    auto stage = preparedStage (48000.0, {});
    auto left = noise (512, 1), right = noise (512, 2);
    // Counting starts after the stage and buffers exist, so their own allocations are left out.
    const testing::CountingScope counting;
    for (int block = 0; block < 50; ++block)
    {
        // The amount flips and the cutoff rises with every block, so no call is taken as a repeat.
        // The modes cycle through 0, 1 and 2, and the cutoff runs from 300 to 5200 Hz.
        stage.setParameters ({ block % 2 == 0 ? 0.9 : 0.1, block % 3, 300.0 + 100.0 * block, 0.5 });
        stage.process (left.data(), right.data(), 512);
    }
    EXPECT_EQ (counting.counts().allocations, 0);
    EXPECT_EQ (counting.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
