/*
 * Checks the tremolo engine on its own: first the functions that compute a shape's value and limit
 * the settings, then blocks of audio run through an engine. The engine tests get their engine from
 * preparedWith, which sets the parameters before preparing, and then read the result from the
 * processed buffers, the phase and step positions or the display values. Feeding a steady 1 makes
 * the output the gain itself, so it can be compared with a figure worked out by hand or by a
 * second calculation. Phase is counted in cycles and moves by frequency over sample rate per
 * sample, which is where expectations such as 480 x 4 / 48000 come from.
 */
#include "effects/tremolo/TremoloEngine.h"

#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace corvane::tremolo
{
namespace
{
constexpr double rate = 48000.0;

// Parameters go in before prepare so that the engine starts at these settings instead of moving
// towards them from the defaults; the tests that compare from the first sample depend on that
// order.
Engine preparedWith (Settings settings, double sampleRate = rate)
{
    Engine engine;
    engine.setParameters (settings);
    engine.prepare (sampleRate);
    return engine;
}

/** A steady 1 on both channels through the engine; returns the left and right outputs. */
std::pair<std::vector<float>, std::vector<float>> steadyThrough (Engine& engine, int count)
{
    // The engine works in place, so the ones are overwritten and what returns is gain, mix and
    // level applied to 1. Calling this again on the same engine carries on from where the last
    // call stopped.
    std::vector<float> left ((size_t) count, 1.0f), right ((size_t) count, 1.0f);
    engine.process (left.data(), right.data(), count, false);
    return { left, right };
}

/** Full depth on a square held high, so that the gain is the step's own. */
Settings heldHigh()
{
    Settings settings;
    settings.depth = 1.0;
    settings.shape = 2;
    // At 0.05 Hz a cycle lasts 20 s, so the 2400 samples the callers run cover 0.0025 of it and
    // never reach the low half of the square.
    settings.rate = 0.05;
    settings.smooth = 0.0;
    settings.mode = 0; // no stereo offset: both channels on the high half
    return settings;
}

TEST (TremoloShape, ValuesOverTheCycle)
{
    struct Case
    {
        int shape;
        double phase, bias, expected;
    };
    // Phase wraps in both directions: 1.25 reads as 0.25 and -0.2 as 0.8. Bias b raises the value
    // to the power 2^(-1.5 b), so 0.5 becomes 0.5^0.3536 = 0.7827 at b = 1 and 0.5^2.828 = 0.141
    // at b = -1. A bias of 1e-7 has to count as none, since bending by it would move 0.5 by about
    // 3.6e-8, far beyond the tolerance. Shape 7 must not be read as random, which gives 0.883 for
    // seed 0.
    const Case cases[] = {
        { 0, 0.0, 0.0, 1.0 },
        { 0, 0.5, 0.0, 0.0 },
        { 0, 1.25, 0.0, 0.5 },
        { 1, 0.0, 0.0, 1.0 },
        { 1, 0.25, 0.0, 0.5 },
        { 1, 0.5, 0.0, 0.0 },
        { 2, 0.25, 0.0, 1.0 },
        { 2, 0.75, 0.0, 0.0 },
        { 3, 0.3, 0.0, 0.3 },
        { 3, -0.2, 0.0, 0.8 },
        { 7, 0.5, 0.0, 0.0 },
        { 3, 0.5, 1.0, 0.7826540273556802 },
        { 3, 0.5, -1.0, std::pow (0.5, std::pow (2.0, 1.5)) },
        { 3, 0.5, 1e-7, 0.5 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (shapeValue (c.phase, 0, c.shape, c.bias), c.expected, 1e-12)
            << "shape " << c.shape << " at " << c.phase << " bias " << c.bias;
}

TEST (TremoloShape, TheSineIsTheCosineOverTheWholeCycle)
{
    // Runs from one cycle before zero to three after it, so wrapping is covered along with the
    // curve.
    for (int i = -1000; i <= 3000; ++i)
    {
        const double phase = i / 1000.0 + 1e-4;
        ASSERT_NEAR (shapeValue (phase, 0, 0, 0.0), 0.5 + 0.5 * std::cos (6.283185307179586 * phase), 1e-14)
            << phase;
    }
}

TEST (TremoloShape, RandomIsOneSplitMixStepOfTheSeed)
{
    // The seed alone decides the value. Phase and bias have no effect, which is what keeps a
    // random level constant for the length of a cycle, while the next seed gives another level.
    EXPECT_DOUBLE_EQ (shapeValue (0.3, 0, 4, 0.0), 0.8833108082136426);
    EXPECT_EQ (shapeValue (0.1, 12345, 4, 0.0), shapeValue (0.9, 12345, 4, 0.5));
    EXPECT_NE (shapeValue (0.1, 1, 4, 0.0), shapeValue (0.1, 2, 4, 0.0));
    for (std::uint64_t seed = 0; seed < 1000; ++seed)
    {
        const double value = shapeValue (0.0, seed, 4, 0.0);
        // Zero is allowed and one is not, so the range is half open.
        ASSERT_GE (value, 0.0);
        ASSERT_LT (value, 1.0);
    }
}

// A NaN compares false with both limits and would slip through a plain clamp, so non-finite fields
// need a test of their own. Finite values go to the nearest limit: depth 3 becomes 1, tempo 10
// becomes 30 and shape 9 becomes 4.
TEST (TremoloSettings, NonFiniteFieldsTakeTheDefaultsAndAllAreClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Settings settings;
    settings.rate = nan;
    settings.depth = 3.0;
    settings.tempo = 10.0;
    // Infinity counts as non-finite, so the level takes its default of 0 dB and not the upper
    // limit.
    settings.outputDb = std::numeric_limits<double>::infinity();
    settings.shape = 9;
    settings.division = -2;
    settings.mode = 5;
    settings.steps[3] = nan;
    settings.steps[4] = -1.0;
    sanitise (settings);
    EXPECT_EQ (settings.rate, 4.0);
    EXPECT_EQ (settings.depth, 1.0);
    EXPECT_EQ (settings.tempo, 30.0);
    EXPECT_EQ (settings.outputDb, 0.0);
    EXPECT_EQ (settings.shape, 4);
    EXPECT_EQ (settings.division, 0);
    EXPECT_EQ (settings.mode, 2);
    EXPECT_EQ (settings.steps[3], 0.5);
    EXPECT_EQ (settings.steps[4], 0.0);
}

TEST (TremoloEngine, DepthZeroLeavesTheSignalButForMixAndLevel)
{
    Settings settings;
    // With the gain at 1 the dry and wet signals are equal, so a mix of 0.4 changes nothing and
    // only the level remains: 10^(-6/20), about 0.501. The check starts at sample 0, so the level
    // may not ramp up after prepare.
    settings.mix = 0.4;
    settings.outputDb = -6.0;
    settings.shape = 4;
    auto engine = preparedWith (settings);
    const auto [left, right] = steadyThrough (engine, 4096);
    const float expected = (float) std::pow (10.0, -6.0 / 20.0);
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_NEAR (left[i], expected, 1e-6f) << i;
        ASSERT_NEAR (right[i], expected, 1e-6f) << i;
    }
}

TEST (TremoloEngine, TheGainFollowsTheBentShapeThroughTheGlide)
{
    struct Case
    {
        int shape;
        double bias;
    };
    for (const auto& c :
         { Case { 0, 0.35 }, Case { 0, -1.0 }, Case { 1, 1.0 }, Case { 3, -0.6 }, Case { 0, 1e-7 } })
        for (const bool baseline : { false, true })
        {
            // Held in an optional so that the choice of kernels covers the engine's whole life in
            // this pass and ends before the next one. Both passes are held to the same reference.
            std::optional<dsp::simd::ScopedBaselineKernels> forced;
            if (baseline)
                forced.emplace();
            Settings settings;
            settings.depth = 1.0;
            settings.shape = c.shape;
            settings.bias = c.bias;
            settings.smooth = 0.0;
            settings.mode = 0;
            settings.rate = 7.0;
            auto engine = preparedWith (settings);
            // With no smoothing the gain still closes in on the shape with a time constant of 1
            // ms. At 48 kHz that is a = 1 - exp(-1/48), about 0.0206 of the remaining distance per
            // sample.
            const double a = 1.0 - std::exp (-1.0 / (0.001 * rate));
            // Several blocks of an odd length, so that runs of samples end anywhere in a block.
            double gain = 1.0, phase = 0.0;
            // The cycle count serves as the random seed. The 40 blocks hold 13320 samples, about
            // 1.94 cycles at 7 Hz, so the wrap below is taken once.
            std::uint64_t cycles = 0;
            for (int block = 0; block < 40; ++block)
            {
                const auto [left, right] = steadyThrough (engine, 333);
                for (size_t i = 0; i < left.size(); ++i)
                {
                    // The gain moves before the phase does, so the first sample is already one
                    // step towards the shape at phase 0. Swapping the two would shift the
                    // reference by a sample.
                    gain += (shapeValue (phase, cycles, c.shape, c.bias) - gain) * a;
                    ASSERT_NEAR (left[i], gain, 1e-6) << "shape " << c.shape << " bias " << c.bias
                                                      << " baseline " << baseline << " at " << i;
                    ASSERT_EQ (right[i], left[i]);
                    phase += 7.0 / rate;
                    if (phase >= 1.0)
                    {
                        ++cycles;
                        phase -= 1.0;
                    }
                }
            }
        }
}

TEST (TremoloEngine, AStepsValueSetsItsGainAtFullDepth)
{
    struct Case
    {
        double step, gain;
    };
    // A step of 0.5 is unity. Above it the gain rises in decibels, 0.75 giving +3 dB and 1 giving
    // +6 dB; below it the gain falls to silence, and not in a straight line, as 0.25 gives 0.25
    // where a line would give 0.5.
    for (const auto& c : { Case { 0.5, 1.0 }, Case { 0.0, 0.0 }, Case { 1.0, std::pow (10.0, 6.0 / 20.0) },
                           Case { 0.25, 0.25 }, Case { 0.75, std::pow (10.0, 3.0 / 20.0) } })
    {
        EXPECT_NEAR (stepGainOf (c.step), c.gain, 1e-12) << c.step;
        auto settings = heldHigh();
        // With the same value in every step it doesn't matter which one the engine is on.
        settings.steps.fill (c.step);
        auto engine = preparedWith (settings);
        const auto [left, right] = steadyThrough (engine, 2400); // 50 ms: the 1 ms glide has settled
        EXPECT_NEAR (left.back(), c.gain, 1e-5) << c.step;
        EXPECT_NEAR (right.back(), c.gain, 1e-5) << c.step;
    }
}

TEST (TremoloEngine, TheFirstBlockAfterPrepareIsModulatedWithinTheBlock)
{
    // Half a cycle in, the sine asks for silence; the gain starts at unity and glides there in
    // the block itself.
    Settings settings;
    settings.depth = 1.0;
    // 512 samples at 4 Hz move the phase from 0.5 to about 0.543, where the sine is still only
    // 0.018. The first sample is one glide step down from unity, about 0.979.
    settings.phase = 180.0;
    settings.smooth = 0.0;
    auto engine = preparedWith (settings);
    const auto [left, right] = steadyThrough (engine, 512);
    EXPECT_GT (left.front(), 0.9f);
    EXPECT_LT (left.back(), 0.05f);
    EXPECT_LT (right.back(), 1.0f); // the right channel is half a cycle on: back near unity, gliding
    EXPECT_NEAR (engine.display().gainLeft, left.back(), 1e-6);
}

/** How many samples each step index lasts over one pass of the pattern, at 8 kHz. */
std::vector<int> stepLengths (Settings settings)
{
    auto engine = preparedWith (settings, 8000.0);
    std::vector<int> lengths (stepCount, 0);
    // A step lasts as long as a cycle at this tempo and division; the free-running rate plays no
    // part. Half a beat at 120 BPM is 2000 samples at 8 kHz.
    const int length = (int) std::lround (8000.0 * beatsPerCycle (settings.division) * 60.0 / settings.tempo);
    float left = 0.0f, right = 0.0f;
    for (int i = 0; i < length * stepCount; ++i)
    {
        // One sample per block, because the display tells only where a block left the pattern. The
        // step is used as an index, so it has to stay below stepCount.
        engine.process (&left, &right, 1, false);
        ++lengths[(size_t) engine.display().currentStep];
    }
    return lengths;
}

TEST (TremoloEngine, FullSwingSplitsEveryPairThreeToOneAtEveryDivision)
{
    // Swing moves time within a pair and leaves the pair's length alone: 2000 samples a step
    // become 3000 and 1000. One sample of tolerance covers the rounding at a step's edges.
    for (int division = 0; division < 5; ++division)
    {
        Settings settings;
        settings.swing = 1.0;
        settings.division = division;
        const double length = 8000.0 * beatsPerCycle (division) * 60.0 / settings.tempo;
        const auto lengths = stepLengths (settings);
        for (int step = 0; step < stepCount; ++step)
            EXPECT_NEAR (lengths[(size_t) step], (step % 2 == 0 ? 1.5 : 0.5) * length, 1.0)
                << "division " << division << ", step " << step;
    }
}

TEST (TremoloEngine, SyncedAndPlayingLocksToTheHostBeat)
{
    Settings settings;
    settings.sync = true;
    settings.division = 1; // "1/8": half a beat per cycle and per step
    auto engine = preparedWith (settings);
    engine.hostPositionValid = true;
    // Beat 0.5 at half a beat per cycle is exactly one cycle, so the phase is 0 and the step,
    // counted from 0, is 1.
    engine.hostPpq = 0.5;
    float left = 0.0f, right = 0.0f;
    engine.process (&left, &right, 1, false);
    EXPECT_EQ (engine.display().currentStep, 1.0);
    EXPECT_NEAR (engine.phasePosition(), 4.0 / rate, 1e-12); // locked at 0, then one sample at 4 Hz

    engine.hostPpq = 7.375; // 14.75 cycles
    // A block of no samples still takes up the host's position but doesn't advance it, so the
    // exact lock can be read: 7.375 / 0.5 = 14.75.
    engine.process (&left, &right, 0, false);
    EXPECT_NEAR (engine.phasePosition(), 0.75, 1e-12);
    EXPECT_NEAR (engine.stepPositionNow(), 14.75, 1e-12);
}

TEST (TremoloEngine, HostPositionIsIgnoredUnlessSyncedAndRunning)
{
    struct Case
    {
        const char* what;
        bool sync, run, valid;
        double expectedPhase;
    };
    const double oneBlockAtTwoHertz = 480.0 * 2.0 / rate;
    const Case cases[] = {
        { "stopped host free-runs at tempo / (b x 60)", true, true, false, 0.25 + oneBlockAtTwoHertz },
        { "sync off runs at the rate", false, true, true, 0.25 + oneBlockAtTwoHertz },
        { "play off holds the phase", true, false, true, 0.25 },
    };
    for (const auto& c : cases)
    {
        Settings settings;
        settings.sync = true;
        settings.division = 2; // one beat a cycle: 2 Hz at 120 BPM, as the free rate is
        settings.rate = 2.0;
        auto engine = preparedWith (settings);
        engine.hostPositionValid = true;
        engine.hostPpq = 0.25;
        float sample = 0.0f;
        engine.process (&sample, nullptr, 0, false); // locks at a quarter cycle
        settings.sync = c.sync;
        settings.run = c.run;
        engine.setParameters (settings);
        engine.hostPositionValid = c.valid;
        // If this position were wrongly taken up the phase would start from 0.3, far enough from
        // the expected 0.27 or 0.25 to fail.
        engine.hostPpq = 3.3;
        std::vector<float> block (480);
        engine.process (block.data(), nullptr, 480, false);
        EXPECT_NEAR (engine.phasePosition(), c.expectedPhase, 1e-4) << c.what;
    }
}

TEST (TremoloEngine, PingPongWithNoWidthSharesThePhaseButReadsTheNextStep)
{
    auto settings = heldHigh();
    settings.mode = 2;
    settings.width = 0.0;
    settings.steps.fill (0.5);
    // Left is on step 0 and silent, right reads step 1 at +6 dB. The other steps are unity, so a
    // wrong index shows up as a gain of 1. The run has to end before the left channel leaves step
    // 0.
    settings.steps[0] = 0.0;
    settings.steps[1] = 1.0;
    auto engine = preparedWith (settings);
    const auto [left, right] = steadyThrough (engine, 2400);
    EXPECT_NEAR (left.back(), 0.0, 1e-5);
    EXPECT_NEAR (right.back(), std::pow (10.0, 6.0 / 20.0), 1e-5);
    EXPECT_EQ (engine.display().phaseLeft, engine.display().phaseRight);
}

TEST (TremoloEngine, MonoNonFiniteInputAndNonFiniteRate)
{
    Settings settings;
    settings.rate = std::numeric_limits<double>::quiet_NaN();
    settings.depth = 1.0;
    auto engine = preparedWith (settings);
    EXPECT_EQ (engine.effectiveRate(), 4.0);
    std::vector<float> left (480, 0.5f);
    // Non-finite samples come out as exactly 0 and must not reach any state kept between samples,
    // or the rest of the block would fail the finite check.
    left[10] = std::numeric_limits<float>::quiet_NaN();
    left[11] = -std::numeric_limits<float>::infinity();
    engine.process (left.data(), nullptr, 480, false);
    EXPECT_EQ (left[10], 0.0f);
    EXPECT_EQ (left[11], 0.0f);
    EXPECT_LT (left.back(), 0.5f);
    EXPECT_NEAR (engine.phasePosition(), 480.0 * 4.0 / rate, 1e-9);
    for (const float x : left)
        ASSERT_TRUE (std::isfinite (x));
}

TEST (TremoloEngine, BypassedBlocksPassTheAudioWhileTheOscillatorRunsOn)
{
    Settings settings;
    settings.depth = 1.0;
    settings.outputDb = -12.0;
    auto engine = preparedWith (settings);
    std::vector<float> left (480, 0.5f), right (480, -0.25f);
    right[3] = std::numeric_limits<float>::quiet_NaN();
    // Bypass skips gain and level, so -12 dB must not show and finite samples come back bit for
    // bit, yet non-finite input is still zeroed. Phase, pattern and gain go on, so the modulation
    // is in its place when bypass ends.
    engine.process (left.data(), right.data(), 480, true);
    EXPECT_EQ (left, std::vector<float> (480, 0.5f));
    EXPECT_EQ (right[3], 0.0f);
    EXPECT_EQ (right[4], -0.25f);
    EXPECT_NEAR (engine.phasePosition(), 480.0 * 4.0 / rate, 1e-9);
    EXPECT_GT (engine.stepPositionNow(), 0.0);
    EXPECT_EQ (engine.display().peakLeft, 0.5);
    // Peaks are absolute values, so -0.25 reads as 0.25, and the NaN sample doesn't count.
    EXPECT_EQ (engine.display().peakRight, 0.25);
    EXPECT_LT (engine.display().gainLeft, 1.0);
}

TEST (TremoloEngine, SampleRatesAreClampedAndNonFiniteIsTheDefault)
{
    // Finite rates are held between 8 and 384 kHz; NaN falls back to 48 kHz, not to a limit.
    const std::pair<double, double> cases[] = { { std::numeric_limits<double>::quiet_NaN(), 48000.0 },
                                                { 1000.0, 8000.0 },
                                                { 1e6, 384000.0 },
                                                { 44100.0, 44100.0 } };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ (preparedWith ({}, given).sampleRate(), expected) << given;
}
} // namespace
} // namespace corvane::tremolo
