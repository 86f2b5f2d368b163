/*
 * Drives PitchShifter through its public calls and shifterheads::nextPhase directly, comparing the
 * results with hand-worked numbers, a closed formula or a second shifter fed the same samples. The
 * order of calls matters throughout: a shift set before prepare or clear is in full effect on the
 * next frame, while one set on a running shifter glides in from the old value. Tests of exact
 * steps therefore set the shift first, and tests of spectra discard the glide. Several comparisons
 * are exact to the bit, so a reordered sum in one processing path but not in its twin makes them
 * fail.
 */
#include "dsp/pitchshift/PitchShifter.h"
#include "dsp/pitchshift/ShifterHeads.h"
#include "dsp/spectrum/Fft.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

namespace corvane::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The same seed gives the same samples again, so a failing frame can be reproduced; tests that
// need independent channels pass different seeds.
std::vector<float> noise (std::size_t count, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-0.5f, 0.5f);
    std::vector<float> samples (count);
    for (auto& x : samples)
        x = value (random);
    return samples;
}

TEST (PitchShifter, PrepareSizesTheWindowAndLinesForTheRate)
{
    struct Case
    {
        double rate;
        double window;
    };
    // The window is 40 ms of a rate held within limits: 320 samples is 40 ms at 8 kHz and 15360 is
    // 40 ms at 384 kHz, so 4000 and 1000000 land on the ends. A rate that is not finite gives the
    // 48 kHz window, 1920, even for negative infinity, whereas finite zero and negative rates go
    // to the lower end.
    const Case cases[] = { { nan, 1920 },        { infinity, 1920 }, { -infinity, 1920 },
                           { 0.0, 320 },         { -1.0, 320 },      { 4000.0, 320 },
                           { 1000000.0, 15360 }, { 44100.0, 1764 },  { 48000.0, 1920 } };
    for (const auto& c : cases)
    {
        PitchShifter shifter;
        shifter.prepare (c.rate);
        EXPECT_EQ (shifter.windowLength(), c.window) << c.rate;
        // The window, 10 ms a landing head may stand past its place and 10 ms it is compared over.
        EXPECT_EQ (shifter.lineLength(), (std::size_t) c.window + 4 + 2 * (std::size_t) (c.window / 4))
            << c.rate;
    }
}

TEST (PitchShifter, ShiftIsClampedAndNonFiniteShiftsAreZero)
{
    // Infinity must become 0, not the nearest end of the range: finiteness is tested before the
    // clamp.
    const std::pair<double, double> cases[] = { { 20.0, 12.0 },    { -20.0, -12.0 },   { nan, 0.0 },
                                                { infinity, 0.0 }, { -infinity, 0.0 }, { 7.5, 7.5 } };
    for (const auto& [given, stored] : cases)
    {
        PitchShifter shifter;
        shifter.setShift (given);
        EXPECT_EQ (shifter.targetShift(), stored) << given;
        shifter.setSemitones (given);
        EXPECT_EQ (shifter.targetShift(), stored) << given;
    }
}

TEST (PitchShifter, BeforePrepareAFrameComesBackUnchanged)
{
    PitchShifter shifter;
    shifter.setShift (12.0);
    const float quietNan = std::numeric_limits<float>::quiet_NaN();
    // The NaN goes in on purpose: an unprepared shifter hands its input back untouched, while a
    // prepared one turns the same sample into 0.
    const auto frame = shifter.processSample (0.25f, quietNan);
    EXPECT_EQ (frame.left, 0.25f);
    EXPECT_TRUE (std::isnan (frame.right));
    EXPECT_EQ (shifter.processSample (-0.5f), -0.5f);
    // Setting a shift moves just the target here. The phase still stands at startPhase, and the
    // wet amount and current shift have not begun to follow.
    EXPECT_EQ (shifter.phase(), 0.25);
    EXPECT_EQ (shifter.wetAmount(), 0.0);
    EXPECT_EQ (shifter.currentShift(), 0.0);
    EXPECT_EQ (shifter.headWeight(), 0.0);
}

TEST (PitchShifter, AtNoShiftTheOutputIsTheInputAndNonFiniteInputIsZero)
{
    // 1e-6 is silentShift itself, and wetTarget asks for more than that, so the bound counts as no
    // shift on either side of zero.
    for (const double shift : { 0.0, 1e-6, -1e-6 })
    {
        PitchShifter shifter;
        shifter.setShift (shift);
        shifter.prepare (48000.0);
        EXPECT_EQ (shifter.wetAmount(), 0.0);
        auto input = noise (4000, 3);
        // Samples are taken in pairs, so 10 and 11 are the left and right of one frame, and both
        // channels are cleaned at once.
        input[10] = std::numeric_limits<float>::infinity();
        input[11] = std::numeric_limits<float>::quiet_NaN();
        for (std::size_t i = 0; i < input.size(); i += 2)
        {
            const auto out = shifter.processSample (input[i], input[i + 1]);
            EXPECT_EQ (out.left, std::isfinite (input[i]) ? input[i] : 0.0f) << i;
            EXPECT_EQ (out.right, std::isfinite (input[i + 1]) ? input[i + 1] : 0.0f) << i;
        }
    }
}

TEST (PitchShifter, AfterAClearAtAnOctaveUpThereIsNoDryShareFromTheFirstFrame)
{
    PitchShifter shifter;
    shifter.prepare (48000.0);
    shifter.setShift (12.0);
    // The shift was set after prepare, so the wet amount would still be gliding up from 0 and let
    // some of the 0.5 input through. Clearing puts shift and wet amount at their targets at once.
    shifter.clear();
    // The nearest head stands a quarter window back and closes in one sample per frame, so for
    // the first hundred frames it reads only the cleared line.
    for (int i = 0; i < 100; ++i)
    {
        const auto out = shifter.processSample (0.5f, -0.5f);
        ASSERT_EQ (out.left, 0.0f) << i;
        ASSERT_EQ (out.right, 0.0f) << i;
    }
    EXPECT_EQ (shifter.wetAmount(), 1.0);
}

TEST (PitchShifter, FirstFrameAfterAClearWeighsBothHeadsEqually)
{
    PitchShifter shifter;
    shifter.prepare (44100.0);
    shifter.setShift (5.0);
    // These frames carry the phase away from 0.25, so the equal weight below has to come from the
    // clear: 0.5 - 0.5 × cos(2π × 0.25) = 0.5.
    for (int i = 0; i < 500; ++i)
        shifter.processSample (0.1f, 0.1f);
    shifter.clear();
    shifter.processSample (0.1f, 0.1f);
    EXPECT_DOUBLE_EQ (shifter.headWeight(), 0.5);
}

TEST (PitchShifter, HeadWeightIsTheRaisedCosineOfThePhase)
{
    PitchShifter shifter;
    shifter.setShift (-5.0);
    shifter.prepare (48000.0);
    for (int i = 0; i < 20000; ++i)
    {
        // From -5 to 11 semitones the step changes sign, so the weight is checked with the phase
        // running both ways.
        if (i == 10000)
            shifter.setShift (11.0);
        // Read before the step, because a frame is weighed at the phase it starts with and the
        // phase moves on afterwards.
        const double phase = shifter.phase();
        shifter.processSample (0.0f, 0.0f);
        ASSERT_NEAR (shifter.headWeight(), 0.5 - 0.5 * std::cos (2.0 * pi * phase), 1e-15) << phase;
    }
}

TEST (PitchShifter, PhaseMovesByOneMinusTheRatioOverTheWindowPerFrame)
{
    struct Case
    {
        double shift, ratio, stepPerFrame;
    };
    // An octave up reads at twice the speed, so 1 - 2 = -1 sample per frame; an octave down gives
    // 1 - 0.5 = 0.5. Both are divided by the 1920 sample window.
    for (const auto& c : { Case { 12.0, 2.0, -1.0 / 1920.0 }, Case { -12.0, 0.5, 0.5 / 1920.0 } })
    {
        PitchShifter shifter;
        shifter.setShift (c.shift);
        shifter.prepare (48000.0);
        double before = shifter.phase();
        for (int i = 0; i < 5000; ++i)
        {
            shifter.processSample (0.0f, 0.0f);
            double step = shifter.phase() - before;
            // Going from 0 to 1919/1920 looks like a step of +0.9995; taking off its nearest whole
            // number, 1, leaves the true -1/1920.
            step -= std::round (step); // across the wrap
            ASSERT_NEAR (step, c.stepPerFrame, 1e-12) << c.shift << " frame " << i;
            before = shifter.phase();
        }
        EXPECT_EQ (shifter.readRatio(), c.ratio);
    }
}

/** The magnitudes of the Hann-windowed spectrum of the shifter's settled output for a sine in, bin k
    at k × 48000 / 16384 Hz. */
std::vector<double> steadySpectrum (double shift, double frequency)
{
    constexpr double rate = 48000.0;
    constexpr std::size_t size = 16384;
    PitchShifter shifter;
    shifter.prepare (rate);
    shifter.setShift (shift);
    std::vector<std::complex<double>> spectrum (size);
    for (std::size_t i = 0; i < 24000 + size; ++i)
    {
        const auto x = (float) (0.5 * std::sin (2.0 * pi * frequency * (double) i / rate));
        const float y = shifter.processSample (x, x).left;
        // The first 24000 frames, half a second or 25 times the 20 ms glide constant, are dropped
        // so the glide from no shift has died away before the spectrum is taken.
        if (i >= 24000)
        {
            const auto j = i - 24000;
            spectrum[j] = 0.5 - 0.5 * std::cos (2.0 * pi * (double) j / (double) size);
            spectrum[j] *= y;
        }
    }
    Fft fft;
    fft.prepare (size);
    fft.forward (spectrum.data(), size);
    std::vector<double> magnitudes (size / 2);
    for (std::size_t k = 0; k < size / 2; ++k)
        magnitudes[k] = std::abs (spectrum[k]);
    return magnitudes;
}

TEST (PitchShifter, ASteadyToneComesOutAtTheSetRatio)
{
    // Heads that jumped blindly put the tone on a comb of lines |1 - ratio| × rate / window apart,
    // which at an octave missed the octave itself (220 Hz up gave 420 and 470 Hz).
    const double binWidth = 48000.0 / 16384.0;
    for (const double shift : { 12.0, -12.0, 7.0, -5.0, 3.0 })
        for (const double frequency : { 110.0, 220.0, 440.0 })
        {
            const double target = frequency * std::pow (2.0, shift / 12.0);
            const auto magnitudes = steadySpectrum (shift, frequency);
            // Bin 0 is skipped, so an offset cannot win, but the distance is still counted from
            // begin() to keep the result a bin number.
            const auto loudest = (std::size_t) (std::max_element (magnitudes.begin() + 1, magnitudes.end()) -
                                                magnitudes.begin());
            // Bins are about 2.93 Hz apart, so for low targets one bin is the finest answer
            // possible: 1% of 55 Hz would be just 0.55 Hz.
            EXPECT_NEAR ((double) loudest * binWidth, target, std::max (target * 0.01, binWidth))
                << shift << " on " << frequency;
            // Every other line up to two octaves above the target at least 20 dB under it, beyond the
            // window's own spread of four bins.
            double other = 0.0;
            // For a 440 Hz target the excluded band is 13.2 Hz either side, so lines at 420 and
            // 470 Hz still count against it.
            for (std::size_t k = 1; (double) k * binWidth < 4.0 * target; ++k)
                if (std::abs ((double) k * binWidth - target) > std::max (0.03 * target, 4.0 * binWidth))
                    other = std::max (other, magnitudes[k]);
            EXPECT_LT (20.0 * std::log10 (other / magnitudes[loudest]), -20.0)
                << shift << " on " << frequency;
        }
}

TEST (PitchShifter, MonoStepMatchesTheLeftOfTheStereoStep)
{
    PitchShifter stereo, mono;
    for (auto* shifter : { &stereo, &mono })
    {
        shifter->setShift (0.3);
        shifter->prepare (48000.0);
    }
    // The right channel is unrelated noise, so the match holds only if nothing from it reaches the
    // left, including the choice of where a jumping head lands once the shift is -9.
    const auto left = noise (20000, 5), right = noise (20000, 6);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        if (i == 7000 || i == 15000)
            for (auto* shifter : { &stereo, &mono })
                shifter->setShift (i == 7000 ? -9.0 : 0.0);
        ASSERT_EQ (mono.processSample (left[i]), stereo.processSample (left[i], right[i]).left) << i;
    }
}

TEST (PitchShifter, NextPhaseWrapsAsItsFloorWould)
{
    const double tiny = std::numeric_limits<double>::denorm_min();
    // In double, 1 - 1e-17 rounds to 1 itself, a phase outside the range, while 1 - 1e-16 becomes
    // the largest value below 1.
    const double phases[] = { 0.0, 0.25, 0.5, 1.0 - 1e-17, 1.0 - 1e-16, 0.999999, 1e-300, tiny };
    const double steps[] = {
        0.0, 1e-12, -1e-12, 0.3, -0.3, 1e-16, -1e-16, -tiny, tiny, -0.25, 0.75, 2.5, -1.0
    };
    for (const double phase : phases)
        for (const double step : steps)
        {
            double wrapped = phase + step;
            wrapped -= std::floor (wrapped);
            // From phase 0 a step of -tiny has floor -1, and -tiny + 1 rounds to exactly 1, which
            // must come back as 0.
            wrapped = wrapped >= 1.0 ? 0.0 : wrapped;
            const double next = shifterheads::nextPhase (phase, step);
            EXPECT_EQ (next, wrapped) << phase << " + " << step;
            // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign is compared separately.
            EXPECT_EQ (std::signbit (next), std::signbit (wrapped)) << phase << " + " << step;
        }
}

TEST (PitchShifter, BlocksGiveWhatFrameStepsGive)
{
    struct Case
    {
        const char* what;
        double first, second; // shifts before and after frame 6000
    };
    const Case cases[] = {
        { "resting throughout", 0.0, 0.0 },
        { "a negative zero", -0.0, -0.0 },
        { "a shift too small to hear", 1e-7, -1e-7 },
        { "waking", 0.0, 7.0 },
        { "falling asleep", -5.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PitchShifter framed, blocked;
        for (auto* shifter : { &framed, &blocked })
        {
            shifter->setShift (c.first);
            shifter->prepare (48000.0);
        }
        auto left = noise (12000, 11), right = noise (12000, 12);
        left[100] = std::numeric_limits<float>::quiet_NaN();
        right[3001] = -std::numeric_limits<float>::infinity();
        // Copied after the bad samples are planted, since blocks are processed in place and both
        // shifters must start from the same input.
        auto blockLeft = left, blockRight = right;
        // Block sizes that cross the lines' end at different points.
        const int sizes[] = { 1, 500, 1923, 64, 2000, 777 };
        std::size_t start = 0;
        for (int n = 0; start < left.size(); ++n)
        {
            const auto count = std::min ((std::size_t) sizes[n % 6], left.size() - start);
            // The new shift goes in ahead of the whole block that holds frame 6000, which with
            // these sizes starts at 5766, so both shifters begin their glide on the same frame.
            if (start <= 6000 && 6000 < start + count)
                for (auto* shifter : { &framed, &blocked })
                    shifter->setShift (c.second);
            blocked.processBlock (blockLeft.data() + start, blockRight.data() + start, (int) count);
            for (auto i = start; i < start + count; ++i)
            {
                const auto frame = framed.processSample (left[i], right[i]);
                left[i] = frame.left;
                right[i] = frame.right;
            }
            ASSERT_EQ (blocked.phase(), framed.phase()) << start;
            ASSERT_EQ (blocked.currentShift(), framed.currentShift()) << start;
            start += count;
        }
        // A NaN is unequal to itself, so this also fails if the planted bad samples reach either
        // output.
        EXPECT_EQ (blockLeft, left);
        EXPECT_EQ (blockRight, right);
    }
}

TEST (PitchShifter, FrameStepsAllocateNothing)
{
    PitchShifter shifter;
    shifter.prepare (48000.0);
    shifter.setShift (7.0);
    const auto input = noise (4096, 9);
    float sum = 0.0f;
    // Counting starts once prepare and the noise vector have done their allocating; the blocks,
    // the shift change and the reset below are all counted.
    testing::CountingScope scope;
    for (const float x : input)
    {
        sum += shifter.processSample (x, -x).left;
        sum += shifter.processSample (x);
    }
    float left[64] = {}, right[64] = {};
    shifter.processBlock (left, right, 64);
    shifter.setSemitones (-3.0);
    shifter.reset();
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
    EXPECT_TRUE (std::isfinite (sum));
}
} // namespace
} // namespace corvane::dsp
