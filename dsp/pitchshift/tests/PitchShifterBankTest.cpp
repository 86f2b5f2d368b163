#include "dsp/pitchshift/PitchShifterBank.h"
#include "dsp/pitchshift/PitchShifter.h"
#include "dsp/simd/WideKernels.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace corvane::dsp
{
namespace
{
constexpr std::size_t voices = PitchShifterBank::voices;

/** The bank beside eight single shifters given the same shifts and samples. */
struct Pair
{
    PitchShifterBank bank;
    std::array<PitchShifter, voices> singles;

    void prepare (double rate)
    {
        bank.prepare (rate);
        for (auto& single : singles)
            single.prepare (rate);
    }

    void setShift (std::size_t k, double semitones)
    {
        bank.setShift (k, semitones);
        singles[k].setShift (semitones);
    }

    void clear()
    {
        bank.clear();
        for (auto& single : singles)
            single.clear();
    }
};

// Both forms round the same double sums to float, which may differ in the last place of either.
void expectWithinFloatRounding (float bank, float single, const char* form, std::size_t frame, std::size_t k)
{
    const double tolerance = std::numeric_limits<float>::epsilon() * std::abs (single) + 1e-12;
    ASSERT_NEAR (bank, single, tolerance) << form << " frame " << frame << " voice " << k + 1;
}

void runAgainstSingles (const char* form)
{
    auto pair = std::make_unique<Pair>();
    const double shifts[] = { -0.25, 0.25, -0.125, 0.125, -12.0, 7.0, 0.0, 3e-7 };
    for (std::size_t k = 0; k < voices; ++k)
        pair->setShift (k, shifts[k]);
    pair->prepare (44100.0);

    std::mt19937 random (11);
    std::uniform_real_distribution<float> value (-0.8f, 0.8f);
    for (std::size_t i = 0; i < 30000; ++i)
    {
        // Glides both ways, a voice falling silent and one waking, then a clear mid-run.
        if (i == 9000)
            for (std::size_t k = 0; k < voices; ++k)
                pair->setShift (k, -shifts[voices - 1 - k]);
        if (i == 17000)
        {
            pair->setShift (0, 0.0);
            pair->setShift (6, 12.0);
        }
        if (i == 24000)
            pair->clear();

        std::array<float, voices> in {}, out {};
        for (std::size_t k = 0; k < voices; ++k)
            in[k] = value (random) * (float) (k + 1) / (float) voices;
        if (i % 4000 == 123)
        {
            in[i % voices] = std::numeric_limits<float>::quiet_NaN();
            in[(i + 3) % voices] = -std::numeric_limits<float>::infinity();
        }
        pair->bank.process (in.data(), out.data());
        for (std::size_t k = 0; k < voices; ++k)
        {
            expectWithinFloatRounding (out[k], pair->singles[k].processSample (in[k]), form, i, k);
            const auto voice = pair->bank.voice (k);
            ASSERT_NEAR (voice.phase(), pair->singles[k].phase(), 1e-12) << form << " frame " << i;
            ASSERT_NEAR (voice.currentShift(), pair->singles[k].currentShift(), 1e-12)
                << form << " frame " << i;
            ASSERT_NEAR (voice.wetAmount(), pair->singles[k].wetAmount(), 1e-12) << form << " frame " << i;
        }
    }
}

TEST (PitchShifterBank, EachVoiceIsTheSingleShifterWithinFloatRounding)
{
    runAgainstSingles (simd::hasAvx2Fma() ? "wide" : "baseline");
}

TEST (PitchShifterBank, BaselineFormIsTheSingleShifterWithinFloatRounding)
{
    const simd::ScopedBaselineKernels baseline;
    runAgainstSingles ("baseline");
}

TEST (PitchShifterBank, PrepareSizesLikeTheSingleShifterAndShiftsAreClamped)
{
    PitchShifterBank bank;
    PitchShifter single;
    for (const double rate : { std::numeric_limits<double>::quiet_NaN(), 0.0, 44100.0, 1e6 })
    {
        bank.prepare (rate);
        single.prepare (rate);
        EXPECT_EQ (bank.windowLength(), single.windowLength()) << rate;
        EXPECT_EQ (bank.lineLength(), single.lineLength()) << rate;
    }
    const std::pair<double, double> cases[] = { { 20.0, 12.0 }, { -20.0, -12.0 }, { std::nan (""), 0.0 } };
    for (const auto& [given, stored] : cases)
    {
        bank.setShift (3, given);
        EXPECT_EQ (bank.voice (3).targetShift(), stored) << given;
    }
}

TEST (PitchShifterBank, BeforePrepareTheFrameComesBackUnchanged)
{
    PitchShifterBank bank;
    bank.setShift (0, 5.0);
    const std::array<float, voices> in { 0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f, 0.7f, -0.8f };
    std::array<float, voices> out {};
    bank.process (in.data(), out.data());
    EXPECT_EQ (out, in);
}

TEST (PitchShifterBank, FramesAllocateNothing)
{
    PitchShifterBank bank;
    bank.prepare (48000.0);
    std::array<float, voices> in {}, out {};
    float sum = 0.0f;
    testing::CountingScope scope;
    for (int i = 0; i < 4096; ++i)
    {
        for (std::size_t k = 0; k < voices; ++k)
        {
            bank.setShift (k, (double) k - 4.0 + i / 4096.0);
            in[k] = std::sin (0.01f * (float) (i * (int) (k + 1)));
        }
        bank.process (in.data(), out.data());
        sum += out[7];
    }
    bank.clear();
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
    EXPECT_TRUE (std::isfinite (sum));
}
} // namespace
} // namespace corvane::dsp
