/*
 * Checks one layer's tone stage by its sound: signals with a known answer run through it in
 * blocks, and the result is held against a formula, an untouched input or another rendering.
 * preparedTone hands out a stage that is already set and prepared; a test that wants a glide calls
 * setParameters again afterwards and measures once it has settled. What a knob does depends on the
 * layer: the second is body on layer 0 but auto-pan on layer 1, so it rests at 0.5 on one and at
 * 0.0 on the other. Processing is in place, so input levels are taken before the run.
 */
#include "instruments/qkeys/audio/LayerTone.h"
#include "instruments/qkeys/audio/tests/StereoSignals.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <complex>
#include <memory>

namespace corvane::qkeys
{
namespace
{
using namespace signals;

LayerTone preparedTone (int layer, double k0, double k1, double k2, double k3, double wheel = 0.0)
{
    LayerTone tone (layer);
    tone.setParameters (k0, k1, k2, k3, wheel);
    tone.prepare (rate, 512);
    return tone;
}

/** The gain in dB at hz of the one-pole shelf at cornerHz: the low band lifted by g (low) or the
    rest of the signal lifted by g. */
double onePoleShelfDb (double cornerHz, double shelfDb, double hz, bool low)
{
    // c is the coefficient of a one-pole low-pass and h its complex response at hz. At 0 Hz h is
    // 1, so the low shelf gives g and the other gives 1; far above the corner h shrinks and the
    // two swap roles. For 180 Hz at a rate of 48000, c is 1 - exp (-0.02356), about 0.0233.
    const auto c = 1.0 - std::exp (-twoPi * cornerHz / rate);
    const auto h = c / (1.0 - (1.0 - c) * std::polar (1.0, -twoPi * hz / rate));
    const auto g = std::pow (10.0, shelfDb / 20.0);
    return db (std::abs (low ? 1.0 + (g - 1.0) * h : g + (1.0 - g) * h));
}

/** The level change in dB of a sine through layer A, measured once the shelf has settled. */
double layerAGainDb (double body, double hz)
{
    auto tone = preparedTone (0, 0.5, 0.5, 0.0, 0.0);
    // The body moves only after prepare, so the shelf has to glide there from neutral; that is why
    // only the second half of the two seconds is measured.
    tone.setParameters (0.5, body, 0.0, 0.0, 0.0);
    auto s = sine (hz, 0.25, 96000);
    const auto in = rms (s.left, 48000, 96000);
    runBlocks (tone, s, 512);
    return db (rms (s.left, 48000, 96000) / in);
}

TEST (LayerToneTest, NeutralKnobsLeaveEitherLayerUntouchedAndReturnAtOnce)
{
    for (const int layer : { 0, 1 })
    {
        auto tone = preparedTone (layer, 0.5, layer == 0 ? 0.5 : 0.0, 0.0, 0.0);
        EXPECT_TRUE (tone.idle()) << layer;

        EXPECT_TRUE (passesUnchanged (tone, noise (0.5, 4096))) << layer;
    }
}

TEST (LayerToneTest, BodyLiftsOrCutsTheLowsBelow180HzByFiveDecibels)
{
    // At 20 Hz the shelf is not quite fully open: the formula gives about 4.96 dB and -4.89 dB,
    // hence the tolerance of 0.15.
    EXPECT_NEAR (layerAGainDb (1.0, 20.0), 5.0, 0.15);
    EXPECT_NEAR (layerAGainDb (0.0, 20.0), -5.0, 0.15);
    EXPECT_NEAR (layerAGainDb (0.5, 20.0), 0.0, 1e-9);
    for (const double hz : { 20.0, 180.0, 1000.0, 8000.0 })
    {
        EXPECT_NEAR (layerAGainDb (1.0, hz), onePoleShelfDb (180.0, 5.0, hz, true), 0.02) << hz;
        EXPECT_NEAR (layerAGainDb (0.0, hz), onePoleShelfDb (180.0, -5.0, hz, true), 0.02) << hz;
    }
}

TEST (LayerToneTest, ShineLiftsTheHighsOfLayerBAndReturnsToIdle)
{
    auto tone = preparedTone (1, 0.5, 0.0, 0.0, 1.0);
    auto high = sine (16000.0, 0.25, 96000);
    auto low = sine (50.0, 0.25, 96000);
    const auto in = rms (high.left, 48000, 96000);
    runBlocks (tone, high, 512);
    EXPECT_NEAR (db (rms (high.left, 48000, 96000) / in), onePoleShelfDb (5000.0, 6.0, 16000.0, false), 0.02);
    tone.reset();
    runBlocks (tone, low, 512);
    // The level of the high sine serves for the low one too, as both have amplitude 0.25 and fit
    // whole cycles into the measured second.
    EXPECT_NEAR (db (rms (low.left, 48000, 96000) / in), 0.0, 0.1);

    tone.setParameters (0.5, 0.0, 0.0, 0.0, 0.0);
    Stereo settle (48000, 0.1f);
    runBlocks (tone, settle, 512);
    EXPECT_TRUE (tone.idle());
}

TEST (LayerToneTest, HammerTriplesTheOnsetAndFallsBackWithFifteenMilliseconds)
{
    auto tone = preparedTone (0, 0.5, 0.5, 1.0, 0.0);
    EXPECT_TRUE (tone.idle()); // no note yet

    tone.noteStarted();
    Stereo s (4800, 0.1f);
    runBlocks (tone, s, 512);

    // The gain n samples after the note is 1 + 2 x hammer x exp (-n / 720), as 15 ms are 720
    // samples at 48000. A constant input of 0.1 shows it directly: 0.3 at n = 0 and about 0.1736
    // at n = 720.
    EXPECT_NEAR (s.left[0], 0.3f, 1e-6);
    EXPECT_NEAR (s.right[0], 0.3f, 1e-6);
    EXPECT_NEAR (s.left[720] / 0.1, 1.0 + 2.0 * std::exp (-1.0), 1e-3); // 15 ms later
    EXPECT_NEAR (s.left[4799] / 0.1, 1.0 + 2.0 * std::exp (-4799.0 / 720.0), 1e-4);
    EXPECT_FALSE (tone.idle()); // the accent is still falling
    Stereo after (4800, 0.1f);
    runBlocks (tone, after, 512);
    // About 0.0026 of the lift is left after 4800 samples and 3e-6 after 9600, so the cut to idle
    // lies somewhere between.
    EXPECT_TRUE (tone.idle());

    // Half a hammer lifts half as much.
    auto half = preparedTone (0, 0.5, 0.5, 0.5, 0.0);
    half.noteStarted();
    Stereo h (16, 0.1f);
    runBlocks (half, h, 16);
    EXPECT_NEAR (h.left[0], 0.2f, 1e-6);
}

TEST (LayerToneTest, TheWheelAutoPansLayerBAtDepth035And035Hz)
{
    auto tone = preparedTone (1, 0.5, 0.0, 0.0, 0.0, 0.0);
    tone.setParameters (0.5, 0.0, 0.0, 0.0, 1.0);
    Stereo s (3 * 48000, 0.5f);
    runBlocks (tone, s, 512);

    EXPECT_NEAR (tone.motionDepth(), 0.35, 1e-6);
    // Half a second lets the depth glide reach 0.35, and the three seconds hold just over one full
    // sweep of 2.86 s.
    for (size_t i = 24000; i < s.size(); i += 997)
    {
        // The phase steps before it is used, so the first sample is already one step in. It runs
        // from that sample on, even while the depth is still rising.
        const auto swing = std::sin (twoPi * 0.35 * (double) (i + 1) / rate) * 0.35;
        EXPECT_NEAR (s.left[i] / 0.5, 1.0 + swing, 1e-4) << i;
        EXPECT_NEAR (s.right[i] / 0.5, 1.0 - swing, 1e-4) << i;
    }

    // Knob 1 alone does the same; layer A ignores both.
    auto knob = preparedTone (1, 0.5, 1.0, 0.0, 0.0);
    EXPECT_FALSE (knob.idle());
    auto layerA = preparedTone (0, 0.5, 0.5, 0.0, 0.0, 1.0);
    EXPECT_TRUE (layerA.idle());
}

TEST (LayerToneTest, SpaceAddsARoomBesideTheDrySignal)
{
    auto tone = preparedTone (0, 0.5, 0.5, 0.0, 1.0);
    EXPECT_TRUE (tone.roomStage().reverbActive());

    Stereo s (48000);
    s.left[0] = s.right[0] = 1.0f;
    runBlocks (tone, s, 512);
    // The impulse must leave in sample 0 nearly whole, so the dry path is neither delayed nor
    // turned down. The room is looked for 0.1 to 0.5 s later, when no dry sound is left.
    EXPECT_NEAR (s.left[0], 1.0f, 0.05f);
    EXPECT_GT (rms (s.left, 4800, 24000), 1e-4); // the tail
}

TEST (LayerToneTest, TheOutputDoesNotDependOnTheBlockSize)
{
    for (const int layer : { 0, 1 })
    {
        const auto make = [layer] (int blockSize)
        {
            auto tone = std::make_unique<LayerTone> (layer);
            tone->prepare (layer == 0 ? rate : 0.0, blockSize); // a rate not above 0 runs as 48000
            return tone;
        };
        // Counts the calls of set so that the note falls only at the start of a rendering. It must
        // go back to 0 before each one, or the later renderings would lack the hammer and differ
        // from the reference.
        int blocks = 0;
        const auto set = [&blocks] (LayerTone& tone)
        {
            tone.setParameters (0.8, 1.0, 1.0, 0.6, 0.7);
            if (blocks++ == 0)
                tone.noteStarted();
        };
        // The length matters for the short last blocks as well: 24000 leaves 448 samples after
        // blocks of 512 and 3520 after blocks of 4096, which are 28 and 220 whole steps of 16.
        const auto input = noise (0.4, 24000);
        const auto reference = renderInBlocks (make, set, input, 480);
        // The tilt glides in steps of 16 samples counted from each call, so blocks are multiples of 16.
        for (const int blockSize : { 16, 64, 512, 4096 })
        {
            blocks = 0;
            EXPECT_LT (largestDifference (renderInBlocks (make, set, input, blockSize), reference), 1e-6)
                << layer << " " << blockSize;
        }
    }
}

TEST (LayerToneTest, ProcessAllocatesNothingWithEveryPartOn)
{
    for (const int layer : { 0, 1 })
    {
        auto tone = preparedTone (layer, 0.9, 1.0, 1.0, 1.0, 1.0);
        auto s = noise (0.3, 4096);
        // Counting begins only here, after the stage and the noise have taken their memory. The
        // first and fourth knobs then move in every block, so the work that follows a change is
        // counted too.
        testing::CountingScope scope;
        for (int block = 0; block < 8; ++block)
        {
            tone.noteStarted();
            tone.setParameters (0.1 * block, 1.0, 1.0, 1.0 - 0.1 * block, 0.5);
            tone.process (s.left.data(), s.right.data(), 4096); // longer than the block: in pieces
        }
        EXPECT_EQ (scope.counts().allocations, 0) << layer;
        EXPECT_EQ (scope.counts().locks, 0) << layer;
    }
}
} // namespace
} // namespace corvane::qkeys
