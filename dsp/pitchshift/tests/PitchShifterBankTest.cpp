#include "dsp/pitchshift/PitchShifterBank.h"
#include "dsp/pitchshift/PitchShifter.h"
#include "dsp/simd/WideKernels.h"
#include "dsp/spectrum/Fft.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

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

/** How far a voice may stand from the single shifter's double sums. The baseline form rounds the
    same sums to float, so only the last place of either may differ; the wide form reads, blends and
    weighs in float, a few roundings of values within full scale, so it stays within 1e-6 (-120 dB). */
double toleranceFor (bool wide, float single)
{
    return wide ? 1e-6 : std::numeric_limits<float>::epsilon() * std::abs (single) + 1e-12;
}

using Shifts = std::array<double, voices>;

// Every voice its own shift, neighbours sharing one, and all at one as a reverb's pairs are: the
// later glides then leave voices with one target at different shifts.
const Shifts ownShifts { -0.25, 0.25, -0.125, 0.125, -12.0, 7.0, 0.0, 3e-7 };
const Shifts sharedShifts { 7.0, 7.0, 7.0, -3.0, -3.0, 12.0, -5.0, -5.0 };
const Shifts oneShift { 7.0, 7.0, 7.0, 7.0, 7.0, 7.0, 7.0, 7.0 };
const Shifts restingShifts {}; // until one of the upper four glides away alone
const std::pair<const char*, const Shifts*> shiftTables[] { { "own shifts", &ownShifts },
                                                            { "shared shifts", &sharedShifts },
                                                            { "one shift", &oneShift },
                                                            { "resting shifts", &restingShifts } };

/** The bank fed in blocks of the given sizes in turn, against single shifters stepped frame by frame. */
void runAgainstSingles (bool wide, const Shifts& shifts, std::initializer_list<int> blockSizes)
{
    const char* form = wide ? "wide" : "baseline";
    auto pair = std::make_unique<Pair>();
    for (std::size_t k = 0; k < voices; ++k)
        pair->setShift (k, shifts[k]);
    pair->prepare (44100.0);

    std::mt19937 random (11);
    std::uniform_real_distribution<float> value (-0.8f, 0.8f);
    constexpr std::size_t frames = 30000;
    std::vector<std::array<float, voices>> in (frames), out (frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        for (std::size_t k = 0; k < voices; ++k)
            in[i][k] = value (random) * (float) (k + 1) / (float) voices;
        if (i % 4000 == 123)
        {
            in[i][i % voices] = std::numeric_limits<float>::quiet_NaN();
            in[i][(i + 3) % voices] = -std::numeric_limits<float>::infinity();
        }
    }
    const std::vector<int> sizes (blockSizes);
    for (std::size_t i = 0, block = 0; i < frames; ++block)
    {
        // Glides both ways, a voice falling silent and one waking, then a clear mid-run.
        if (i >= 9000 && i < 9000 + 400 && block % 2 == 0)
            for (std::size_t k = 0; k < voices; ++k)
                pair->setShift (k, -shifts[voices - 1 - k]);
        if (i >= 17000 && i < 17000 + 400)
        {
            pair->setShift (0, 0.0);
            pair->setShift (6, 12.0);
        }
        if (i >= 24000 && i < 24000 + 400)
            pair->clear();

        const auto count = std::min ((std::size_t) sizes[block % sizes.size()], frames - i);
        pair->bank.processBlock (in[i].data(), out[i].data(), (int) count);
        for (std::size_t end = i + count; i < end; ++i)
            for (std::size_t k = 0; k < voices; ++k)
            {
                const float single = pair->singles[k].processSample (in[i][k]);
                ASSERT_NEAR (out[i][k], single, toleranceFor (wide, single))
                    << form << " frame " << i << " voice " << k + 1;
            }
        for (std::size_t k = 0; k < voices; ++k)
        {
            const auto voice = pair->bank.voice (k);
            ASSERT_NEAR (voice.phase(), pair->singles[k].phase(), 1e-12) << form << " frame " << i;
            ASSERT_NEAR (voice.currentShift(), pair->singles[k].currentShift(), 1e-12)
                << form << " frame " << i;
            ASSERT_NEAR (voice.wetAmount(), pair->singles[k].wetAmount(), 1e-12) << form << " frame " << i;
        }
    }
}

TEST (PitchShifterBank, EachVoiceIsTheSingleShifterWithinItsTolerance)
{
    for (const auto& [name, shifts] : shiftTables)
    {
        SCOPED_TRACE (name);
        runAgainstSingles (simd::hasAvx2Fma(), *shifts, { 1, 7, 48, 49, 333, 2, 96 });
    }
}

TEST (PitchShifterBank, BaselineFormIsTheSingleShifterWithinFloatRounding)
{
    const simd::ScopedBaselineKernels baseline;
    for (const auto& [name, shifts] : shiftTables)
    {
        SCOPED_TRACE (name);
        runAgainstSingles (false, *shifts, { 1, 64, 5 });
    }
}

TEST (PitchShifterBank, AnOctaveUpMovesASteadyToneToTwiceItsFrequency)
{
    // As a reverb's pairs use it: every voice an octave up, each its own share of one 220 Hz tone.
    constexpr double rate = 48000.0, pi = 3.14159265358979323846;
    constexpr std::size_t size = 16384, settle = 24000;
    PitchShifterBank bank;
    bank.setShifts (12.0);
    bank.prepare (rate);
    std::vector<std::array<float, voices>> in (settle + size), out (settle + size);
    for (std::size_t i = 0; i < in.size(); ++i)
        for (std::size_t k = 0; k < voices; ++k)
            in[i][k] = (float) ((0.2 + 0.05 * (double) k) *
                                std::sin (2.0 * pi * 220.0 * (double) i / rate + (double) k));
    bank.processBlock (in[0].data(), out[0].data(), (int) in.size());

    const double binWidth = rate / (double) size;
    const auto bin = [&] (double hz) { return (std::size_t) std::lround (hz / binWidth); };
    Fft fft;
    fft.prepare (size);
    for (const std::size_t k : { (std::size_t) 0, voices - 1 })
    {
        std::vector<std::complex<double>> spectrum (size);
        for (std::size_t j = 0; j < size; ++j)
            spectrum[j] = (0.5 - 0.5 * std::cos (2.0 * pi * (double) j / (double) size)) * out[settle + j][k];
        fft.forward (spectrum.data(), size);
        std::size_t loudest = 1;
        for (std::size_t b = 1; b < size / 2; ++b)
            if (std::abs (spectrum[b]) > std::abs (spectrum[loudest]))
                loudest = b;
        EXPECT_NEAR ((double) loudest * binWidth, 440.0, 4.4) << "voice " << k + 1;
        for (const double hz : { 420.0, 470.0 }) // where blindly jumping heads put it
            EXPECT_LT (20.0 * std::log10 (std::abs (spectrum[bin (hz)]) / std::abs (spectrum[loudest])),
                       -20.0)
                << hz << " Hz, voice " << k + 1;
    }
}

TEST (PitchShifterBank, LinkedPairsAreStereoShiftersInBothForms)
{
    // As a reverb's pairs use it: voices k and k + 4 the left and right of one stereo shifter, all
    // at one shift (the uniform run, heads landing apart) or each pair at its own.
    for (const bool wide : { simd::hasAvx2Fma(), false })
        for (const Shifts* shifts : { &oneShift, &sharedShifts })
        {
            std::optional<simd::ScopedBaselineKernels> baseline;
            if (!wide)
                baseline.emplace();
            PitchShifterBank bank;
            std::array<PitchShifter, voices / 2> stereo;
            bank.linkPairs (true);
            for (std::size_t k = 0; k < voices / 2; ++k)
            {
                bank.setShift (k, (*shifts)[k]);
                bank.setShift (k + voices / 2, (*shifts)[k]);
                stereo[k].setShift ((*shifts)[k]);
                stereo[k].prepare (44100.0);
            }
            bank.prepare (44100.0);
            std::mt19937 random (5);
            std::uniform_real_distribution<float> value (-0.8f, 0.8f);
            constexpr std::size_t frames = 12000;
            std::vector<std::array<float, voices>> in (frames), out (frames);
            for (auto& frame : in)
                for (auto& sample : frame)
                    sample = value (random);
            for (std::size_t i = 0; i < frames; i += 77)
                bank.processBlock (in[i].data(), out[i].data(), (int) std::min<std::size_t> (77, frames - i));
            for (std::size_t i = 0; i < frames; ++i)
                for (std::size_t k = 0; k < voices / 2; ++k)
                {
                    const auto frame = stereo[k].processSample (in[i][k], in[i][k + voices / 2]);
                    ASSERT_NEAR (out[i][k], frame.left, toleranceFor (wide, frame.left))
                        << (wide ? "wide" : "baseline") << " frame " << i << " pair " << k + 1;
                    ASSERT_NEAR (out[i][k + voices / 2], frame.right, toleranceFor (wide, frame.right))
                        << (wide ? "wide" : "baseline") << " frame " << i << " pair " << k + 1;
                }
        }
}

TEST (PitchShifterBank, SettingEveryShiftAtOnceIsSettingEachInTurn)
{
    PitchShifterBank together, inTurn;
    together.prepare (48000.0);
    inTurn.prepare (48000.0);
    std::array<float, voices * 64> in {}, outTogether {}, outInTurn {};
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin (0.05f * (float) i);
    // From rest to a glide, a target held, one beyond the clamp, and one that is not a number; a
    // second apart, so each glide has settled and only the new target can start the next.
    for (const double shift : { 5.0, 5.0, -20.0, std::nan ("") })
    {
        together.setShifts (shift);
        for (std::size_t k = 0; k < voices; ++k)
            inTurn.setShift (k, shift);
        for (int block = 0; block < 750; ++block)
        {
            together.processBlock (in.data(), outTogether.data(), 64);
            inTurn.processBlock (in.data(), outInTurn.data(), 64);
            ASSERT_EQ (outTogether, outInTurn) << shift << " block " << block;
        }
        for (std::size_t k = 0; k < voices; ++k)
        {
            EXPECT_EQ (together.voice (k).targetShift(), inTurn.voice (k).targetShift()) << shift;
            EXPECT_EQ (together.voice (k).currentShift(), inTurn.voice (k).currentShift()) << shift;
        }
    }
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
    std::array<float, voices * 100> block {}, blockOut {};
    for (int i = 0; i < 8; ++i)
        bank.processBlock (block.data(), blockOut.data(), 100);
    bank.clear();
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
    EXPECT_TRUE (std::isfinite (sum));
}
} // namespace
} // namespace corvane::dsp
