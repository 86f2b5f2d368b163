/*
 * Checks what FdnReverb promises about its behaviour, without recorded data: timing of the first
 * echo, decay, mix, width, reset, clamping of settings and freedom from allocation. Most tests
 * prepare a reverb, run a generated signal through it in place and compare the buffers. Where two
 * runs should agree, the comparison is exact rather than within a tolerance.
 */
#include "dsp/reverb/FdnReverb.h"
#include "dsp/reverb/tests/ReverbTestSignals.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace corvane::dsp
{
namespace
{
using namespace reverbtest;

// Carries a sample rate and a block size; the three rates and three sizes below give nine runs of
// each TEST_P.
class FdnReverbRates : public ::testing::TestWithParam<std::tuple<double, int>>
{
};

TEST_P (FdnReverbRates, OutputDoesNotDependOnTheBlockSize)
{
    const auto [rate, block] = GetParam();
    auto settings = FdnReverb::Settings {};
    settings.preDelayMs = 7.0;
    auto whole = preparedReverb (rate, settings);
    auto inBlocks = preparedReverb (rate, settings);
    auto reference = noise (6000);
    auto blocked = reference;
    processInBlocks (whole, reference, reference.left.size());
    processInBlocks (inBlocks, blocked, (std::size_t) block);
    EXPECT_EQ (reference.left, blocked.left);
    EXPECT_EQ (reference.right, blocked.right);
}

TEST_P (FdnReverbRates, FirstWetSampleComesAfterTheShortestLine)
{
    const auto [rate, block] = GetParam();
    auto reverb = preparedReverb (rate, wetOnly());
    // A tenth of a second leaves ample room after the 29.7 ms line. If no wet sound came at all,
    // the search would stop at the buffer's end and the comparison would fail.
    Stereo audio ((std::size_t) rate / 10);
    audio.left[0] = 1.0;
    processInBlocks (reverb, audio, (std::size_t) block);
    // Line lengths round to the nearest sample: 1309.77 becomes 1310 at 44.1 kHz, and 1425.6
    // becomes 1426 at 48 kHz.
    const auto expected = (std::size_t) std::round (29.7 * rate * 0.001);
    std::size_t first = 0;
    while (first < audio.left.size() && audio.left[first] == 0.0 && audio.right[first] == 0.0)
        ++first;
    EXPECT_EQ (first, expected);
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, FdnReverbRates,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                              ::testing::Values (1, 64, 512)));

TEST (FdnReverb, ImpulseAt48kHzFirstSoundsAfter1426Samples)
{
    auto reverb = preparedReverb (48000.0, wetOnly());
    EXPECT_EQ (reverb.lineLength (0), 1426);
    Stereo audio (2000);
    audio.left[0] = 1.0;
    processInBlocks (reverb, audio, 2000);
    for (std::size_t i = 0; i < 1426; ++i)
        ASSERT_EQ (audio.left[i], 0.0) << i;
    EXPECT_NE (audio.left[1426], 0.0);
}

TEST (FdnReverb, TailFallsAbout60DecibelsOverTheDecayTime)
{
    auto settings = wetOnly();
    settings.decay = 1.0;
    // The top of the damping range, so that loss of high frequencies shortens the measured decay
    // as little as possible.
    settings.damping = 20000.0;
    auto reverb = preparedReverb (48000.0, settings);
    Stereo audio (48000 * 2);
    audio.left[0] = 1.0;
    audio.right[0] = 1.0;
    processInBlocks (reverb, audio, 512);
    const std::size_t window = 2400;
    // The first window starts at 200 ms, after the lines have begun to recirculate. The second
    // lies 48000 samples later, exactly one decay time, so an ideal tail falls by a factor of
    // 1000, or 60 dB.
    const double early = rms (audio.left, 9600, window);
    const double late = rms (audio.left, 9600 + 48000, window);
    const double dropDb = 20.0 * std::log10 (early / late);
    EXPECT_GT (dropDb, 54.0);
    EXPECT_LT (dropDb, 70.0);
}

TEST (FdnReverb, NotANumberInputCountsAsSilence)
{
    auto poisoned = preparedReverb (48000.0, FdnReverb::Settings {});
    auto clean = preparedReverb (48000.0, FdnReverb::Settings {});
    auto withNan = noise (4000);
    auto withZero = withNan;
    // The bad samples sit at different indices on the two sides, so the valid sample beside each
    // one must still count. A NaN left in the output would fail too, since NaN never equals
    // itself.
    withNan.left[10] = std::numeric_limits<double>::quiet_NaN();
    withNan.right[11] = std::numeric_limits<double>::infinity();
    withZero.left[10] = 0.0;
    withZero.right[11] = 0.0;
    processInBlocks (poisoned, withNan, 256);
    processInBlocks (clean, withZero, 256);
    EXPECT_EQ (withNan.left, withZero.left);
    EXPECT_EQ (withNan.right, withZero.right);
}

TEST (FdnReverb, MixZeroReturnsTheDryInput)
{
    auto settings = FdnReverb::Settings {};
    settings.mix = 0.0;
    auto reverb = preparedReverb (48000.0, settings);
    const auto input = noise (5000);
    auto audio = input;
    processInBlocks (reverb, audio, 512);
    // Exact equality requires a dry gain of exactly 1 and a wet share that adds nothing, even
    // though the network is being fed.
    EXPECT_EQ (audio.left, input.left);
    EXPECT_EQ (audio.right, input.right);
}

TEST (FdnReverb, WidthZeroMakesBothWetSidesEqual)
{
    auto settings = wetOnly();
    settings.width = 0.0;
    auto reverb = preparedReverb (48000.0, settings);
    auto audio = noise (6000);
    processInBlocks (reverb, audio, 512);
    EXPECT_EQ (audio.left, audio.right);
    // Guards against passing with two silent sides; the window starts at 3000, well after the
    // first echo at 1426.
    EXPECT_GT (rms (audio.left, 3000, 3000), 0.01);
}

TEST (FdnReverb, SilenceStaysSilentAlsoAfterReset)
{
    auto reverb = preparedReverb (48000.0, wetOnly());
    // 3000 samples exceed the shortest line, so sound is already circulating when reset is called.
    auto loud = noise (3000);
    processInBlocks (reverb, loud, 512);
    reverb.reset();
    Stereo quiet (10000);
    processInBlocks (reverb, quiet, 512);
    EXPECT_EQ (rms (quiet.left, 0, 10000) + rms (quiet.right, 0, 10000), 0.0);
}

TEST (FdnReverb, MonoCallProcessesOnlyItsChannel)
{
    auto reverb = preparedReverb (48000.0, wetOnly());
    std::vector<double> mono (3000, 0.0);
    mono[0] = 1.0;
    // The array has a single entry, so a mono call must not read a second channel pointer.
    double* channels[] = { mono.data() };
    reverb.process (channels, 1, 3000);
    EXPECT_EQ (mono[1425], 0.0);
    EXPECT_NE (mono[1426], 0.0);
}

TEST (FdnReverb, SettingsAreSanitised)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        FdnReverb::Settings given;
        double rate;
        double decay, size, dampingHz;
    };
    const Case cases[] = {
        { "decay not a number", { nan, 1, 6000, 20, 0.3, 1, 1 }, 48000.0, 2.0, 1.0, 6000.0 },
        { "size above range", { 2, 3, 6000, 20, 0.3, 1, 1 }, 48000.0, 2.0, 2.0, 6000.0 },
        { "damping above range", { 2, 1, 50000, 20, 0.3, 1, 1 }, 48000.0, 2.0, 1.0, 20000.0 },
        { "damping above the rate's limit",
          { 2, 1, 50000, 20, 0.3, 1, 1 },
          44100.0,
          2.0,
          1.0,
          0.45 * 44100.0 },
        { "decay below range", { 0.01, 0.1, 10, 20, 0.3, 1, 1 }, 48000.0, 0.1, 0.5, 1000.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto reverb = preparedReverb (c.rate, c.given);
        EXPECT_DOUBLE_EQ (reverb.settings().decay, c.decay);
        EXPECT_DOUBLE_EQ (reverb.settings().size, c.size);
        // The damping limit is checked through the filter coefficient it leads to; 6000 Hz at 48
        // kHz gives about 0.544.
        EXPECT_NEAR (reverb.dampingCoefficient(), 1.0 - std::exp (-2.0 * M_PI * c.dampingHz / c.rate), 1e-12);
        // Shows that the clamped size reaches the lines: size 2 at 48 kHz gives 7651 samples, size
        // 0.5 gives 1913.
        EXPECT_EQ (reverb.lineLength (7), (int) std::max (1.0, std::round (79.7 * c.size * c.rate * 0.001)));
    }
}

TEST (FdnReverb, ProcessAllocatesNothing)
{
    auto reverb = preparedReverb (48000.0, FdnReverb::Settings {});
    auto audio = noise (4096);
    std::vector<float> floats (audio.left.begin(), audio.left.end());
    // Counting starts here, so the reverb and the buffers must be built above. Changing settings
    // and resetting are counted along with processing.
    testing::CountingScope scope;
    processInBlocks (reverb, audio, 512);
    reverb.setParameters (wetOnly());
    reverb.reset();
    processInBlocks (reverb, audio, 512);

    auto flags = FdnReverb::Settings {};
    flags.dryOnly = flags.freeze = flags.longDecay = true;
    reverb.setParameters (flags);
    // A lambda without captures needs no storage of its own, so setting the hook should not
    // allocate either.
    reverb.setOutputHook ([] (void*, FdnReverb::OutputFrame& frame) { frame.wetLeft *= 0.5; }, nullptr);
    const auto halve = [] (void*, std::array<double, FdnReverb::lineCount>& lines)
    {
        for (auto& value : lines)
            value *= 0.5;
    };
    for (std::size_t at = 0; at < 4096; at += 512)
    {
        double* doubles[] = { audio.left.data() + at, audio.right.data() + at };
        reverb.process (doubles, 2, 512, halve, nullptr);
        float* mono[] = { floats.data() + at };
        reverb.process (mono, 1, 512, halve, nullptr);
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
