/*
 * Feeds steady tones through the drum bus and reads both its output and the state of its stages. A
 * test builds a bus with preparedBus, changes settings through setParameters, then lets run push
 * audio through it, because fades and glides move on as samples are processed. Where a stage must
 * be out of the path the comparison is bit for bit; where a glide is still converging it has a
 * tolerance.
 */
#include "instruments/qdrums/KitBus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane::drums
{
namespace
{
constexpr double rate = 48000.0;

struct Signal
{
    std::vector<float> left, right;
};

// The two channels differ in frequency and phase, so swapped or shared channels would fail a
// comparison.
Signal tone (int n, float level = 0.5f)
{
    Signal s { std::vector<float> ((std::size_t) n), std::vector<float> ((std::size_t) n) };
    for (int i = 0; i < n; ++i)
    {
        s.left[(std::size_t) i] = level * (float) std::sin (i * 0.05);
        s.right[(std::size_t) i] = level * (float) std::sin (i * 0.031 + 1.0);
    }
    return s;
}

// The signal is taken by value: the caller's input stays as it was and can be compared with the
// processed copy.
Signal run (KitBus& bus, Signal s, int block = 512)
{
    for (int done = 0; done < (int) s.left.size(); done += block)
        bus.process (s.left.data() + done, s.right.data() + done,
                     std::min (block, (int) s.left.size() - done));
    return s;
}

// Settings go in ahead of prepare, so the stages start settled at them instead of fading in from
// off.
KitBus preparedBus (const BusSettings& settings = {})
{
    KitBus bus;
    bus.setParameters (settings);
    bus.prepare (rate, 512);
    return bus;
}
} // namespace

TEST (KitBus, AllOffIsBitForBit)
{
    auto bus = preparedBus();
    const auto input = tone (4096);
    const auto output = run (bus, input);
    EXPECT_EQ (output.left, input.left);
    EXPECT_EQ (output.right, input.right);
}

TEST (KitBus, SaturationFadesInAndOutOver480Samples)
{
    auto bus = preparedBus();
    BusSettings on;
    on.satOn = true;
    on.drive = 1.0;
    bus.setParameters (on);
    // At 479 samples the mix must still be short of one; the single sample that follows completes
    // the fade.
    run (bus, tone (479));
    EXPECT_LT (bus.satStage().mix, 1.0);
    run (bus, tone (1));
    EXPECT_DOUBLE_EQ (bus.satStage().mix, 1.0);

    // Fully on, once the drive has glided to its setting: the stage alone, no crossfade left.
    auto reference = preparedBus (on);
    run (bus, tone (48000));
    const auto input = tone (512);
    EXPECT_EQ (run (bus, input).left, run (reference, input).left);

    bus.setParameters ({});
    run (bus, tone (480));
    EXPECT_DOUBLE_EQ (bus.satStage().mix, 0.0);
    // Off and faded out, the bus is transparent again.
    EXPECT_EQ (run (bus, input).left, input.left);
}

TEST (KitBus, OneBandGlidesAndTheUnusedEngineBandsNeverFilter)
{
    BusSettings eq;
    eq.eqOn = true;
    auto bus = preparedBus (eq);
    for (const int band : { 2, 4 })
        EXPECT_FALSE (bus.eqEngine().band (band).enabled) << band;
    const double before = bus.eqEngine().band (1).gain.current;
    eq.bands[1].gain = 9.0;
    bus.setParameters (eq);
    run (bus, tone (480)); // 10 ms: half way into the 20 ms glide, not yet there
    const double during = bus.eqEngine().band (1).gain.current;
    EXPECT_GT (during, before + 1.0);
    EXPECT_LT (during, 9.0 - 0.5);
    run (bus, tone (9600));
    EXPECT_NEAR (bus.eqEngine().band (1).gain.current, 9.0, 0.01);
    EXPECT_NEAR (bus.eqEngine().band (3).gain.current, 0.0, 1e-9);
    for (const int band : { 2, 4 })
        EXPECT_FALSE (bus.eqEngine().band (band).enabled) << band;
}

TEST (KitBus, TheCompressorKeepsItsOwnFieldsAndTakesTheBusValues)
{
    BusSettings comp;
    comp.compOn = true;
    comp.threshold = -30.0;
    comp.ratio = 8.0;
    comp.attack = 2.0;
    comp.release = 200.0;
    comp.makeup = 3.0;
    auto bus = preparedBus (comp);
    // A default parameter set supplies the expected knee, lookahead and mix, so a new engine
    // default needs no change here.
    const dsp::CompressorEngine::Parameters defaults;
    const auto& p = bus.compressorEngine().parameters();
    EXPECT_EQ (p.mode, dsp::CompressorEngine::compressorMode);
    EXPECT_EQ (p.model, dsp::CompressorEngine::cleanModel);
    EXPECT_EQ (p.threshold, -30.0);
    EXPECT_EQ (p.ratio, 8.0);
    EXPECT_EQ (p.attack, 2.0);
    EXPECT_EQ (p.release, 200.0);
    EXPECT_EQ (p.makeup, 3.0);
    EXPECT_EQ (p.knee, defaults.knee);
    EXPECT_EQ (p.lookahead, defaults.lookahead);
    EXPECT_EQ (p.mix, defaults.mix);
    // A 0.9 tone peaks near -1 dB, about 29 dB over the threshold. At 8:1 the static curve would
    // cut such a peak by about 25 dB, so -3 dB leaves ample room for the detector and the attack.
    run (bus, tone (4800, 0.9f));
    EXPECT_LT (bus.compressorEngine().gainReductionDb (0), -3.0);
}

TEST (KitBus, APrepareMidFadeLeavesEachStageFullyOnOrOff)
{
    auto bus = preparedBus();
    BusSettings on;
    on.eqOn = on.satOn = true;
    bus.setParameters (on);
    run (bus, tone (100));
    EXPECT_GT (bus.satStage().mix, 0.0);
    EXPECT_LT (bus.satStage().mix, 1.0);
    // The fade is only 100 samples old here. Preparing again jumps each stage to its target: EQ
    // and saturation to one, the compressor, never turned on, to zero.
    bus.prepare (rate, 512);
    EXPECT_EQ (bus.satStage().mix, 1.0);
    EXPECT_EQ (bus.eqStage().mix, 1.0);
    EXPECT_EQ (bus.compStage().mix, 0.0);
}
} // namespace corvane::drums
