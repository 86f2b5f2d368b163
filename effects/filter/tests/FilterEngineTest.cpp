/*
 * Checks the filter engine by measuring its output and reading its state, with no processor or
 * host around it. Steady gains go through with() and gainDb(), which hand a FilterSettings and a
 * test frequency to the shared measuring helper. Tests of smoothing and modulation drive one
 * engine through time instead: prepare() starts it at the given settings, setSettings() gives it a
 * new target, and runConstant() or process() moves it on before cutoffHz(), typeWeights() or
 * smoothedSlope() is read. Engines are local to their tests, so no filter state passes from one
 * test to another.
 */
#include "effects/filter/FilterEngine.h"
#include "effects/filter/tests/FilterTestSignals.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace corvane::filter
{
namespace
{
using test::amplitudeAt;
using test::decibels;
using test::sine;

// Tests prepared at this rate count time in samples: 48 are 1 ms, 480 are 10 ms and 48000 are one
// second.
constexpr double rate = 48000.0;

// The order matters: these values go into FilterSettings::type and also index typeWeights(), so
// they must follow the engine's own numbering from 0 to 5.
enum Type
{
    lowPass,
    highPass,
    bandPass,
    notch,
    peak,
    allPass
};

FilterSettings with (double cutoff, double q, int type, int slope)
{
    return test::filterWith (cutoff, q, type, slope);
}

double gainDb (const FilterSettings& settings, double frequency)
{
    return test::measuredGainDb (settings, frequency);
}

/** Runs count samples of one constant value through the engine, in blocks of 64. */
void runConstant (FilterEngine& engine, float value, int count)
{
    std::vector<float> block (64);
    for (int done = 0; done < count; done += 64)
    {
        // process() works in place, so the block holds filtered output after each call and has to
        // be filled again. A count of 480 runs as seven blocks of 64 and one of 32.
        std::fill (block.begin(), block.end(), value);
        engine.process (block.data(), nullptr, std::min (64, count - done));
    }
}

TEST (FilterEngine, TheDefaultsPassALowSineAndCutAHighOne)
{
    EXPECT_NEAR (gainDb ({}, 100.0), 0.0, 0.01);
    // 19 kHz is about three octaves above the default 2400 Hz, so 24 dB/oct takes off some 72 dB.
    // A single 12 dB/oct stage, at about 36 dB, would not reach this limit.
    EXPECT_LT (gainDb ({}, 19000.0), -60.0);
}

TEST (FilterEngine, EveryTypeHasItsGainAtTheCutoffWhateverTheResonance)
{
    // The peak's boost is 10^0.3 a stage, a gain of 6.00 dB.
    const double boostDb = 6.0;
    struct Case
    {
        int type, slope;
        double expectedDb; // NaN: 20 log10 Q per stage
    };
    // NaN marks the rows whose gain depends on Q. It compares unequal to itself, so the loop has
    // to look for it with std::isnan.
    const double perStage = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { peak, 0, boostDb },      { peak, 1, 2.0 * boostDb }, { bandPass, 0, 0.0 },
        { bandPass, 1, 0.0 },      { lowPass, 0, perStage },   { lowPass, 1, perStage },
        { highPass, 0, perStage }, { highPass, 1, perStage },
    };
    for (const double q : { 0.5, 0.7, 4.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << "Q " << q << " type " << c.type << " slope " << c.slope);
            // Slope 0 is one stage and slope 1 is two, and gains in decibels add up: Q 0.5 gives
            // -6.02 dB for one stage and -12.04 dB for two, Q 4 gives 12.04 and 24.08.
            const double expected = std::isnan (c.expectedDb) ? (c.slope + 1) * decibels (q) : c.expectedDb;
            EXPECT_NEAR (gainDb (with (2400.0, q, c.type, c.slope), 2400.0), expected, 0.01);
        }
    // The notch has no finite gain to compare with at its cutoff, so it gets an upper limit
    // instead of a row in the table.
    for (const double q : { 0.5, 0.7, 4.0 })
        for (const int slope : { 0, 1 })
            EXPECT_LT (gainDb (with (2400.0, q, notch, slope), 2400.0), -60.0) << q;
}

TEST (FilterEngine, TheAllPassKeepsUnityMagnitudeOverTheAudioBand)
{
    for (const double frequency : { 20.0, 100.0, 1000.0, 2400.0, 8000.0, 20000.0 })
        for (const int slope : { 0, 1 })
            EXPECT_NEAR (gainDb (with (2400.0, 4.0, allPass, slope), frequency), 0.0, 0.01)
                << frequency << " Hz, slope " << slope;
}

TEST (FilterEngine, TypeAndSlopeChangesBlendWithATenMillisecondTimeConstant)
{
    FilterEngine engine;
    // Prepared with the defaults, the engine starts settled on the low pass at slope 1, so both
    // blends below start from a known end.
    engine.prepare (rate, {});
    auto s = with (2400.0, 0.7, highPass, 0);
    engine.setSettings (s);
    runConstant (engine, 0.1f, 480); // 10 ms
    // After one time constant a step has gone 1 - 1/e of its way, about 0.632. The high pass has
    // risen to that, while the low pass weight and the slope, both falling from 1 to 0, still
    // stand at 0.368.
    const double expected = 1.0 - std::exp (-1.0);
    EXPECT_NEAR (engine.typeWeights()[highPass], expected, 0.002);
    EXPECT_NEAR (engine.typeWeights()[lowPass], 1.0 - expected, 0.002);
    EXPECT_NEAR (engine.smoothedSlope(), 1.0 - expected, 0.002);
    // With the first 480 samples this makes eleven time constants, and e^-11 is about 0.00002,
    // inside the 0.0001 allowed.
    runConstant (engine, 0.1f, 4800);
    EXPECT_NEAR (engine.typeWeights()[highPass], 1.0, 1e-4);
    EXPECT_NEAR (engine.smoothedSlope(), 0.0, 1e-4);
}

TEST (FilterEngine, SlopeTwelveAfterTheBlendIsStageOneAlone)
{
    // A second stage left in the sum would double the low pass's resonant gain.
    EXPECT_NEAR (gainDb (with (1000.0, 4.0, lowPass, 0), 1000.0), decibels (4.0), 0.01);
}

TEST (FilterEngine, BypassFadesTheFilteredPartOutInBothRoutings)
{
    for (const int routing : { 0, 1 })
    {
        SCOPED_TRACE (routing);
        FilterEngine engine;
        auto s = with (300.0, 0.7, lowPass, 1);
        s.routing = routing;
        engine.prepare (rate, s);
        auto x = sine (2000.0, rate, 24000 + 2400);
        // The engine overwrites x, so the input is kept for comparing sample by sample.
        const auto dry = x;
        engine.process (x.data(), nullptr, 24000);
        // In Main the filtered signal takes the place of the dry one, so the part to fade is the
        // difference of their amplitudes. In Parallel the dry amplitude itself sets the scale. The
        // 2400 samples measured are 100 whole periods of 2 kHz, taken late enough for the start to
        // have died away.
        const double filteredPart = amplitudeAt (dry, 2000.0, rate, 21600, 24000) -
                                    (routing == 0 ? amplitudeAt (x, 2000.0, rate, 21600, 24000) : 0.0);
        s.bypass = true;
        engine.setSettings (s);
        engine.process (x.data() + 24000, nullptr, 2400); // 50 ms
        double residual = 0.0;
        // The last 48 samples are two periods of 2 kHz, so the largest difference is caught
        // whatever its phase.
        for (int i = 26400 - 48; i < 26400; ++i)
            residual = std::max (residual, (double) std::abs (x[(size_t) i] - dry[(size_t) i]));
        EXPECT_LT (residual, 0.01 * std::abs (filteredPart) + 1e-6);
        // A low pass lets a constant through, so in Parallel a filtered part still present would
        // lift the output from 0.25 towards 0.5.
        std::vector<float> more (4800, 0.25f);
        engine.process (more.data(), nullptr, (int) more.size());
        EXPECT_NEAR (more.back(), 0.25f, 1e-4);
    }
}

TEST (FilterEngine, ParallelAtFullMixAddsTheLowPassToTheDrySignal)
{
    auto s = with (2400.0, 0.7, lowPass, 1);
    s.routing = 1;
    // Far below the cutoff the low pass is nearly in phase with the dry signal.
    EXPECT_NEAR (gainDb (s, 40.0), 6.0206, 0.02);
}

TEST (FilterEngine, TheLfoSweepsFourOctavesEachWayWithTheDivisionsPeriod)
{
    FilterEngine engine;
    auto s = with (1000.0, 0.7, lowPass, 1);
    s.modulation = 1;
    s.depth = 1.0;
    s.division = 2;
    engine.prepare (rate, s);
    // Blocks of one sample let cutoffHz() be read after every sample, which the timing check below
    // needs.
    std::vector<float> block (1, 0.0f);
    std::vector<double> cutoffs;
    for (int i = 0; i < 48000; ++i)
    {
        engine.process (block.data(), nullptr, 1);
        cutoffs.push_back (engine.cutoffHz());
    }
    // Division 2 is a quarter note, 0.5 s or 24000 samples at 120 BPM. Skipping the first half
    // second leaves the smoothing time to settle and keeps exactly one period, with one highest
    // and one lowest point.
    const auto [low, high] = std::minmax_element (cutoffs.begin() + 24000, cutoffs.end());
    // The 10 ms and 5 ms smoothing take off a little of the swing.
    EXPECT_NEAR (*high, 16000.0, 16000.0 * 0.03);
    // Four octaves down from 1000 Hz is 1000 / 16 = 62.5 Hz, as four up is 16000 Hz.
    EXPECT_NEAR (*low, 62.5, 62.5 * 0.03);
    EXPECT_LE (*high, 16000.0);
    EXPECT_NEAR (std::abs (std::distance (high, low)), 12000, 48); // half of 0.5 s
}

TEST (FilterEngine, TheEnvelopeTriggerFiresOnceAndRearmsOnlyBelowItsThreshold)
{
    FilterEngine engine;
    auto s = with (200.0, 0.7, lowPass, 1);
    s.modulation = 2;
    s.depth = 1.0;
    s.division = 0; // 0.125 s at 120 BPM
    engine.prepare (rate, s);
    // cutoffHz() tells only the present value, so the peak of a short envelope is found by reading
    // it every 16 samples. The engine is captured by reference and keeps its state from one call
    // to the next, which makes the order of the calls below part of the test.
    const auto peakCutoff = [&engine] (float value, int count)
    {
        double highest = 0.0;
        for (int done = 0; done < count; done += 16)
        {
            runConstant (engine, value, 16);
            highest = std::max (highest, engine.cutoffHz());
        }
        return highest;
    };
    // Eight times the base is three octaves up, out of the four that full depth gives.
    EXPECT_GT (peakCutoff (0.5f, 4800), 200.0 * 8.0);   // fired by the step
    runConstant (engine, 0.5f, 48000);                  // let it decay
    EXPECT_LT (peakCutoff (0.5f, 48000), 200.0 * 1.01); // and no second one while it holds
    runConstant (engine, 0.0f, 4800);                   // 0.1 s of silence: still above 0.015
    EXPECT_LT (peakCutoff (0.5f, 9600), 200.0 * 1.01);
    runConstant (engine, 0.0f, 48000); // a second of silence re-arms it
    EXPECT_GT (peakCutoff (0.5f, 4800), 200.0 * 8.0);
}

TEST (FilterEngine, TheFollowerAtAQuarterRaisesTheCutoffByFourOctavesTimesDepth)
{
    for (const double depth : { 0.5, 1.0 })
    {
        FilterEngine engine;
        auto s = with (500.0, 0.7, lowPass, 1);
        s.modulation = 3;
        s.depth = depth;
        engine.prepare (rate, s);
        runConstant (engine, 0.25f, 48000);
        // Depth 0.5 gives two octaves, 500 to 2000 Hz, and depth 1 gives four, 500 to 8000 Hz. The
        // tolerance is 5 Hz in both cases.
        EXPECT_NEAR (engine.cutoffHz(), 500.0 * std::pow (2.0, 4.0 * depth), 500.0 * 0.01) << depth;
    }
}

TEST (FilterEngine, SettingsAreSanitised)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        double engineRate;
        FilterSettings in;
        // A pointer to member lets each row name the one field that is read back from settings().
        double FilterSettings::*field;
        double expected;
    };
    FilterSettings highCutoff, highQ, lowQ, nanCutoff, nanBpm, nanMix;
    highCutoff.cutoff = 5000.0;
    highQ.resonance = 10.0;
    lowQ.resonance = 0.1;
    nanCutoff.cutoff = nan;
    nanBpm.bpm = nan;
    nanMix.mix = nan;
    // Numbers out of range move to the nearest limit, while NaN, which has no nearest limit, falls
    // back to the default. The cutoff's limit depends on the sample rate: at 8 kHz it is 3600 Hz,
    // so 5000 comes down to that.
    const Case cases[] = {
        { "cutoff at 8 kHz", 8000.0, highCutoff, &FilterSettings::cutoff, 3600.0 },
        { "Q 10", rate, highQ, &FilterSettings::resonance, 4.0 },
        { "Q 0.1", rate, lowQ, &FilterSettings::resonance, 0.5 },
        { "NaN cutoff", rate, nanCutoff, &FilterSettings::cutoff, 2400.0 },
        { "NaN bpm", rate, nanBpm, &FilterSettings::bpm, 120.0 },
        { "NaN mix", rate, nanMix, &FilterSettings::mix, 1.0 },
    };
    for (const auto& c : cases)
    {
        FilterEngine engine;
        engine.prepare (c.engineRate, c.in);
        EXPECT_EQ (engine.settings().*c.field, c.expected) << c.what;
    }
    // Choices are clamped to their first or last index, so -3 becomes 0 and 99 becomes 4, rather
    // than going back to the default.
    FilterSettings wild;
    wild.type = 9;
    wild.slope = -3;
    wild.modulation = 7;
    wild.division = 99;
    wild.routing = 5;
    FilterEngine engine;
    engine.prepare (rate, wild);
    EXPECT_EQ (engine.settings().type, 5);
    EXPECT_EQ (engine.settings().slope, 0);
    EXPECT_EQ (engine.settings().modulation, 3);
    EXPECT_EQ (engine.settings().division, 4);
    EXPECT_EQ (engine.settings().routing, 1);
}

TEST (FilterEngine, AtEightKilohertzTheModulatedCutoffStopsAtItsLimit)
{
    FilterEngine engine;
    auto s = with (3000.0, 0.7, lowPass, 1);
    s.modulation = 1;
    s.depth = 1.0;
    // Four octaves above 3000 Hz would be 48000 Hz, far over what an 8 kHz rate can carry, so the
    // sweep has to run into the limit.
    engine.prepare (8000.0, s);
    double highest = 0.0;
    for (int i = 0; i < 8000; ++i)
    {
        runConstant (engine, 0.0f, 1);
        highest = std::max (highest, engine.cutoffHz());
    }
    // The tiny margin allows for rounding. The lower check proves that the sweep really got to the
    // limit and did not just stay below it.
    EXPECT_LE (highest, 3600.0 * (1.0 + 1e-9));
    EXPECT_GT (highest, 3590.0);
}

TEST (FilterEngine, NonFiniteInputIsSilenceAndTheOutputStaysFinite)
{
    FilterEngine engine;
    engine.prepare (rate, with (2400.0, 4.0, peak, 1));
    auto x = sine (1000.0, rate, 4800);
    x[100] = std::numeric_limits<float>::quiet_NaN();
    x[200] = std::numeric_limits<float>::infinity();
    // The right channel gets nothing but infinities. If each one counts as silence, its filter is
    // never stirred, and so the last sample can be compared with exactly zero.
    std::vector<float> right (x.size(), -std::numeric_limits<float>::infinity());
    engine.process (x.data(), right.data(), (int) x.size());
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_TRUE (std::isfinite (x[i]) && std::isfinite (right[i])) << i;
    EXPECT_EQ (right.back(), 0.0f);
}

TEST (FilterEngine, AMonoCallLeavesTheRightChannelsStateAlone)
{
    // Run mono, then stereo on identical channels: a right state stirred by the mono run would
    // make the two channels differ.
    FilterEngine engine;
    engine.prepare (rate, with (800.0, 4.0, lowPass, 1));
    auto left = sine (300.0, rate, 4800);
    engine.process (left.data(), nullptr, (int) left.size());
    std::vector<float> a (4800, 0.0f), b (4800, 0.0f);
    engine.process (a.data(), b.data(), (int) a.size());
    // Silence goes into both channels. The left still rings from the mono run, while the right
    // starts from zeros and must give exactly zero.
    EXPECT_NE (a[10], 0.0f);
    EXPECT_EQ (b[10], 0.0f);
}

TEST (FilterEngine, ProcessingAllocatesAndLocksNothing)
{
    FilterEngine engine;
    auto s = with (1000.0, 2.0, bandPass, 1);
    s.modulation = 1;
    s.depth = 1.0;
    engine.prepare (rate, s);
    auto left = sine (300.0, rate, 512);
    auto right = left;
    // Counting starts after the engine is prepared and the vectors are built, since those may
    // allocate. setSettings() is inside the scope, so changing modulation and type must be free of
    // allocations and locks too.
    testing::CountingScope scope;
    for (int mode = 0; mode < 4; ++mode)
    {
        s.modulation = mode;
        s.type = mode;
        engine.setSettings (s);
        engine.process (left.data(), right.data(), 512);
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::filter
