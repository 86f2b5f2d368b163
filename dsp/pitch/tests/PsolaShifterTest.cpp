/*
 * Drives a PsolaShifter with noise, sines, sawtooths and scripted pitches and checks its derived
 * sizes, refusals, delay, output pitch and level, and the smoothness of its mix. Several tests go
 * through shift(), which calls setPitch at the start of a hop and then process on pieces of it, so
 * a pitch change falls on the same sample whatever the piece size and outputs can be compared
 * exactly. The shifter carries state between calls, so a test that needs a clean start takes a new
 * one from preparedShifter().
 */
#include "dsp/pitch/PsolaShifter.h"

#include "dsp/pitch/tests/PitchSignals.h"
#include "dsp/pitch/tests/Refusal.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>

namespace corvane::dsp
{
namespace
{
constexpr double rate = 48000.0;
constexpr std::size_t hop = 128;

// The last setting is the fade in milliseconds: 8.0 at 48 kHz is 384 samples, hence the expected
// fadeStep of 1 / 384. The default range gives periods of 48000 / 1000 = 48 to 48000 / 60 = 800
// samples.
PsolaShifter preparedShifter (double minHz = 60.0, double maxHz = 1000.0)
{
    PsolaShifter shifter;
    shifter.prepare ({ rate, minHz, maxHz, 8.0 });
    return shifter;
}

/** What the shifter is told at the start of hop h. */
using PitchPlan = std::function<std::pair<double, double> (std::size_t h)>;

/** Runs `input` through the shifter hop by hop, telling it the plan's pitch at each hop and
    cutting each hop into calls of at most `block` samples; `inPlace` hands it one buffer. */
std::vector<float> shift (PsolaShifter& shifter, const std::vector<float>& input, PitchPlan plan,
                          std::size_t block, bool inPlace = false)
{
    // In place, both pointers go into one copy of the input, so process reads samples it is about
    // to overwrite.
    std::vector<float> output (inPlace ? input : std::vector<float> (input.size()));
    const float* from = inPlace ? output.data() : input.data();
    for (std::size_t start = 0, h = 0; start < input.size(); start += hop, ++h)
    {
        if (plan != nullptr)
        {
            const auto [detected, target] = plan (h);
            shifter.setPitch (detected, target);
        }
        // The last hop may be short. A block longer than the hop is cut to it, so 777 hands over
        // whole hops, while 100 gives calls of 100 and 28.
        const std::size_t end = std::min (input.size(), start + hop);
        for (std::size_t at = start; at < end; at += block)
            shifter.process (from + at, output.data() + at, std::min (block, end - at));
    }
    return output;
}

double decibels (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

TEST (PsolaShifter, PeriodsLatencyAndRingsFollowFromTheRange)
{
    const auto shifter = preparedShifter();
    EXPECT_EQ (shifter.minPeriod(), 48u);
    EXPECT_EQ (shifter.maxPeriod(), 800u);
    EXPECT_EQ (shifter.latency(), 2264u);
    EXPECT_EQ (shifter.ringSize(), 16384u);
    EXPECT_DOUBLE_EQ (shifter.fadeStep(), 1.0 / 384.0);
}

TEST (PsolaShifter, RefusalsGiveTheirTexts)
{
    struct Case
    {
        PsolaShifter::Settings settings;
        const char* text;
    };
    // The first row has an empty range as well as a zero rate and must still name the rate, which
    // fixes the order of the checks. Equal limits count as empty.
    const Case cases[] = {
        { { 0.0, 0.0, 0.0, 8.0 }, "PsolaShifter::prepare: sample rate must be positive" },
        { { -48000.0, 60.0, 1000.0, 8.0 }, "PsolaShifter::prepare: sample rate must be positive" },
        { { 48000.0, 0.0, 1000.0, 8.0 }, "PsolaShifter::prepare: frequency range is empty" },
        { { 48000.0, 1000.0, 1000.0, 8.0 }, "PsolaShifter::prepare: frequency range is empty" },
        { { 48000.0, 1200.0, 80.0, 8.0 }, "PsolaShifter::prepare: frequency range is empty" },
    };
    auto shifter = preparedShifter();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (pitch_test::refusal ([&] { shifter.prepare (c.settings); }), c.text);
        EXPECT_EQ (shifter.latency(), 2264u);
    }
}

TEST (PsolaShifter, BeforeAnyPitchTheOutputIsTheInputDelayedByTheLatency)
{
    auto shifter = preparedShifter();
    std::mt19937 generator (3);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<float> input (10000);
    for (auto& x : input)
        x = value (generator);
    const auto output = shift (shifter, input, nullptr, 777);
    const std::size_t latency = shifter.latency();
    // Equality is exact because samples must pass unaltered while no pitch has been set; the first
    // 2264 have no input behind them and must be zero.
    for (std::size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ (output[i], i < latency ? 0.0f : input[i - latency]) << "sample " << i;
}

TEST (PsolaShifter, EqualDetectedAndTargetKeepPitchAndLevel)
{
    // The 1000 Hz tone runs long enough to overwrite the mark ring several times.
    for (const auto& [hz, seconds] : { std::pair { 200.0, 1.0 }, { 1000.0, 3.0 } })
    {
        SCOPED_TRACE (hz);
        auto shifter = preparedShifter();
        const auto input = pitch_test::sine (rate / hz, (std::size_t) (rate * seconds));
        const auto output = shift (
            shifter, input,
            [hz = hz] (std::size_t) {
                return std::pair { hz, hz };
            },
            hop);
        // The last 16384 samples lie long after the delay and the fade. Both levels use the same
        // indices although the output lags, since a steady sine has much the same level wherever
        // the window lies.
        const std::size_t end = input.size() - 16384;
        EXPECT_NEAR (pitch_test::peakFrequency (output, end, 16384, rate), hz, 1.0);
        const double level = pitch_test::rms (output, end, 16384) / pitch_test::rms (input, end, 16384);
        EXPECT_NEAR (decibels (level), 0.0, 0.5);
    }
}

TEST (PsolaShifter, AnOctaveUpDoublesThePitch)
{
    // A sawtooth, not a sine: grains of two periods keep the input's spectral envelope, and a
    // sine's envelope, the spectrum of one grain, is zero at twice its frequency.
    auto shifter = preparedShifter();
    const auto input = pitch_test::sawtooth (rate / 100.0, 48000);
    const auto output = shift (
        shifter, input,
        [] (std::size_t) {
            return std::pair { 100.0, 200.0 };
        },
        hop);
    EXPECT_DOUBLE_EQ (shifter.analysisPeriod(), 480.0);
    EXPECT_DOUBLE_EQ (shifter.synthesisPeriod(), 240.0);
    // Starting 4096 samples after the latency keeps the silent start and the fade-in out of the
    // measurement.
    EXPECT_NEAR (pitch_test::peakFrequency (output, shifter.latency() + 4096, 16384, rate), 200.0, 1.0);
}

TEST (PsolaShifter, PeriodsBeyondTheLimitsAreClamped)
{
    struct Case
    {
        double detectedHz, targetHz, analysisPeriod, synthesisPeriod;
    };
    // In samples, 48000 / 100000 = 0.48 is raised to 48 / 2 = 24 and 48000 / 10 = 4800 is cut to 2
    // * 800 = 1600; for the analysis, 9.6 is raised to 48 and 2400 cut to 800.
    const Case cases[] = {
        { 100.0, 100000.0, 480.0, 24.0 }, // synthesis no shorter than half the shortest period
        { 100.0, 10.0, 480.0, 1600.0 },   // nor longer than twice the longest
        { 5000.0, 200.0, 48.0, 240.0 },   // analysis within the shortest ...
        { 20.0, 200.0, 800.0, 240.0 },    // ... and the longest period
        { 96000.0, 0.001, 48.0, 1600.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.detectedHz) + " to " + std::to_string (c.targetHz));
        auto shifter = preparedShifter();
        shifter.setPitch (c.detectedHz, c.targetHz);
        EXPECT_TRUE (shifter.isVoiced());
        EXPECT_DOUBLE_EQ (shifter.analysisPeriod(), c.analysisPeriod);
        EXPECT_DOUBLE_EQ (shifter.synthesisPeriod(), c.synthesisPeriod);
    }
    auto shifter = preparedShifter();
    shifter.setPitch (100.0, 150.0);
    for (const auto& [detected, target] :
         { std::pair { 0.0, 150.0 }, { 100.0, -1.0 }, { std::nan (""), 150.0 } })
    {
        // Starts each case voiced. A bad value then makes the shifter unvoiced but leaves the
        // synthesis period at 48000 / 150 = 320, even where the target itself is the bad one.
        shifter.setPitch (100.0, 150.0);
        shifter.setPitch (detected, target);
        EXPECT_FALSE (shifter.isVoiced());
        EXPECT_DOUBLE_EQ (shifter.synthesisPeriod(), 320.0);
    }
}

// A stretch lasts 5 hops, or 640 samples, and the six repeat after 30 hops. Case 2 also moves the
// detected pitch from 180 to 184 Hz within its stretch; case 3 has a usable target but no detected
// pitch.
std::pair<double, double> changingPitch (std::size_t h)
{
    // Voiced and unvoiced stretches, shifted up, down and not at all.
    switch ((h / 5) % 6)
    {
        case 0:
            return { 0.0, 0.0 };
        case 1:
            return { 180.0, 240.0 };
        case 2:
            return { 180.0 + (double) (h % 5), 130.0 };
        case 3:
            return { -1.0, 200.0 };
        case 4:
            return { 180.0, 180.0 };
        default:
            return { 170.0, 400.0 };
    }
}

TEST (PsolaShifter, OutputDoesNotDependOnTheBlockSizeOrOnWorkingInPlace)
{
    const auto input = pitch_test::sawtooth (rate / 180.0, 30000);
    auto reference = preparedShifter();
    const auto whole = shift (reference, input, changingPitch, hop);
    // With hops of 128, a block of 63 gives calls of 63, 63 and 2, and 65 gives 65 and 63, so
    // calls end at many different places.
    for (const std::size_t block : { 1u, 63u, 64u, 65u, 1000u })
    {
        SCOPED_TRACE (block);
        auto shifter = preparedShifter();
        const auto output = shift (shifter, input, changingPitch, block);
        for (std::size_t i = 0; i < output.size(); ++i)
            ASSERT_EQ (output[i], whole[i]) << "sample " << i;
    }
    auto shifter = preparedShifter();
    EXPECT_EQ (shift (shifter, input, changingPitch, 100, true), whole) << "in place";
}

TEST (PsolaShifter, GrainsKeepTheirSamplesBitForBit)
{
    // An FNV-1a hash of every output sample's bits under voiced, unvoiced and changing periods at
    // three ranges, so that a faster grain loop must give exactly the samples it gave before.
    const auto input = pitch_test::sawtooth (rate / 180.0, 30000);
    const std::pair<double, double> ranges[] = { { 60.0, 1000.0 }, { 40.0, 1200.0 }, { 80.0, 400.0 } };
    // The hash runs on through all three ranges, so their order counts. The expected value also
    // rests on the sawtooth, changingPitch and the hop length: changing one of those alters it
    // with the shifter untouched.
    std::uint64_t hash = 1469598103934665603ull;
    for (const auto& [low, high] : ranges)
    {
        auto shifter = preparedShifter (low, high);
        for (const float sample : shift (shifter, input, changingPitch, 100))
        {
            // Bits, unlike ==, tell 0.0 from -0.0. Each step takes in all 32 at once, not byte by
            // byte.
            std::uint32_t bits = 0;
            std::memcpy (&bits, &sample, sizeof (bits));
            hash = (hash ^ bits) * 1099511628211ull;
        }
    }
    EXPECT_EQ (hash, 9789599540079373305ull);
}

TEST (PsolaShifter, TheMixNeverStepsByMoreThanTheFade)
{
    auto shifter = preparedShifter();
    const auto input = pitch_test::sawtooth (rate / 180.0, 20000);
    const double step = shifter.fadeStep();
    double previous = shifter.mix();
    double highest = 0.0;
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        // Voiced and unvoiced hops in turn.
        if (i % hop == 0)
            shifter.setPitch ((i / hop) % 2 == 0 ? 180.0 : 0.0, 220.0);
        float out = 0.0f;
        shifter.process (input.data() + i, &out, 1);
        ASSERT_LE (std::abs (shifter.mix() - previous), step * (1.0 + 1e-12)) << "sample " << i;
        previous = shifter.mix();
        highest = std::max (highest, previous);
    }
    // A mix that never moved would pass the loop. One voiced hop can raise it by at most 128 / 384
    // = 0.333, so 0.3 is near what a single hop can reach.
    EXPECT_GT (highest, 0.3);
}

TEST (PsolaShifter, SetPitchAndProcessAllocateNothing)
{
    auto shifter = preparedShifter (55.0, 1200.0);
    const auto input = pitch_test::sawtooth (rate / 220.0, 20000);
    std::vector<float> output (input.size());
    // Counting starts once the buffers exist. The loop is written out because shift() would
    // allocate its own output.
    testing::CountingScope scope;
    for (std::size_t start = 0, h = 0; start < input.size(); start += hop, ++h)
    {
        const auto [detected, target] = changingPitch (h);
        shifter.setPitch (detected, target);
        shifter.process (input.data() + start, output.data() + start, std::min (hop, input.size() - start));
    }
    shifter.reset();
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
