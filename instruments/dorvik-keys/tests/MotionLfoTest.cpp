/*
 * Checks an oscillator's phase, waveform values and random draws against figures worked out by
 * hand. Most of the oscillators come from lfoOf, and the tests either read valueAt at a given
 * phase or move the oscillator with advance, step or run and compare where it ends up. The random
 * tests depend on order, since the wraps so far decide which draw is held.
 */
#include "instruments/dorvik-keys/MotionLfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::keys
{
namespace
{
// At the 100 Hz sample rate set here, a free-running step moves the phase by rateHz / 100, so 10
// Hz gives 0.1 a step.
MotionLfo lfoOf (std::int32_t shape, double rateHz = 1.0, double offset = 0.0, bool sync = false,
                 double beats = 1.0)
{
    MotionLfo lfo;
    lfo.prepare (100.0);
    lfo.setSettings ({ shape, sync, rateHz, beats, offset, false });
    return lfo;
}

TEST (MotionLfo, ShapesAtChosenPhases)
{
    struct Case
    {
        std::int32_t shape;
        double phase;
        float value;
    };
    const Case cases[] = {
        { MotionLfo::sine, 0.25, 1.0f },
        { MotionLfo::sine, 0.75, -1.0f },
        { MotionLfo::triangle, 0.0, -1.0f },
        { MotionLfo::triangle, 0.25, 0.0f },
        { MotionLfo::triangle, 0.5, 1.0f },
        { MotionLfo::triangle, 0.75, 0.0f },
        { MotionLfo::risingSaw, 0.0, -1.0f },
        { MotionLfo::risingSaw, 0.75, 0.5f },
        { MotionLfo::fallingSaw, 0.0, 1.0f },
        { MotionLfo::fallingSaw, 0.75, -0.5f },
        { MotionLfo::square, 0.49, 1.0f },
        { MotionLfo::square, 0.5, -1.0f },
        { MotionLfo::randomHold, 0.3, 0.0f },
        { 6, 0.3, 0.0f },
        { -1, 0.3, 0.0f },
    };
    // A fresh oscillator per case means randomHold has not drawn yet and must read 0; the raw
    // shape numbers 6 and -1 are expected to read 0 as well.
    for (const auto& c : cases)
        EXPECT_NEAR (lfoOf (c.shape).valueAt (c.phase), c.value, 1e-6f) << c.shape << " at " << c.phase;
}

TEST (MotionLfo, AdvancesByRateOrTempoAndWrapsWithItsOffset)
{
    auto free = lfoOf (MotionLfo::risingSaw, 10.0, 0.25);
    EXPECT_DOUBLE_EQ (free.phase(), 0.25);
    // Five steps of 0.1 lead from 0.25 to 0.75; the next five reach 1.25, which must come back as
    // 0.25.
    for (int i = 0; i < 5; ++i)
        free.advance();
    EXPECT_NEAR (free.phase(), 0.75, 1e-12);
    for (int i = 0; i < 5; ++i)
        free.advance();
    EXPECT_NEAR (free.phase(), 0.25, 1e-12) << "one cycle in ten samples at 10 Hz and 100 Hz";

    // 120 beats a minute over 2 beats: 1 Hz.
    auto synced = lfoOf (MotionLfo::sine, 50.0, 0.0, true, 2.0);
    // The 50 Hz passed above must be ignored once sync is on: 25 steps of 0.5 would end on phase
    // 0.5, while 25 steps of 0.01 end on 0.25.
    synced.setTempo (120.0);
    for (int i = 0; i < 25; ++i)
        synced.advance();
    EXPECT_NEAR (synced.phase(), 0.25, 1e-12);
}

TEST (MotionLfo, ClampsItsSettings)
{
    auto lfo = lfoOf (MotionLfo::risingSaw, -3.0, 1.75);
    EXPECT_DOUBLE_EQ (lfo.phase(), 0.75) << "the offset is wrapped";
    lfo.advance();
    EXPECT_DOUBLE_EQ (lfo.phase(), 0.75) << "a negative rate stands still";

    MotionLfo unprepared;
    unprepared.prepare (0.0);
    // 441 Hz against the fallback rate is 0.01 cycles a step, so 25 steps make a quarter cycle.
    unprepared.setSettings ({ MotionLfo::sine, false, 441.0, 1.0, 0.0, false });
    for (int i = 0; i < 25; ++i)
        unprepared.advance();
    EXPECT_NEAR (unprepared.phase(), 0.25, 1e-12) << "a rate of 0 runs at 44100 Hz";
}

TEST (MotionLfo, RandomHoldDrawsOnEveryWrap)
{
    // A step is a quarter cycle, which is exact in binary, so the wrap falls on precisely the
    // fourth step and that advance already returns the new draw.
    auto lfo = lfoOf (MotionLfo::randomHold, 25.0);
    // The draws follow state × 1664525 + 1013904223 from 2654435769, scaled from the top 24 bits.
    std::uint32_t state = 2654435769u;
    const auto nextDraw = [&state]
    {
        state = state * 1664525u + 1013904223u;
        // The 24 bits span 0 to 16777215, so the result runs from -1 to just under 1, and a float
        // holds it exactly.
        return (float) ((double) (state >> 8) * (1.0 / 8388608.0) - 1.0);
    };
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        const float expected = nextDraw();
        float held = 0.0f;
        for (int i = 0; i < 4; ++i)
            held = lfo.advance();
        EXPECT_FLOAT_EQ (held, expected) << cycle;
        EXPECT_GE (held, -1.0f);
        EXPECT_LT (held, 1.0f);
    }
    // The expected value is the fourth number of the same sequence, so a reset must not restart
    // the generator.
    lfo.reset();
    EXPECT_DOUBLE_EQ (lfo.phase(), 0.0);
    EXPECT_FLOAT_EQ (lfo.valueAt (0.0), nextDraw()) << "a reset draws afresh";
}

TEST (MotionLfo, ARunOfStepsGivesTheStepsPhasesAndDraws)
{
    struct Case
    {
        double rateHz, offset;
    };
    // At 100 Hz: slow, a wrap every few steps, offsets that wrap the sum, and rates of one cycle a
    // step or more, where one subtraction no longer wraps.
    for (const auto& c : { Case { 0.3, 0.0 }, Case { 30.0, 0.0 }, Case { 30.0, 0.9 }, Case { 100.0, 0.5 },
                           Case { 250.0, 0.25 } })
    {
        auto stepped = lfoOf (MotionLfo::randomHold, c.rateHz, c.offset);
        // The copy takes the generator's state along, so both oscillators must draw the same
        // numbers.
        auto run = stepped;
        double phases[7] {};
        for (int block = 0; block < 6; ++block)
        {
            run.run (phases, 7);
            for (int k = 0; k < 7; ++k)
            {
                stepped.step();
                ASSERT_DOUBLE_EQ (phases[k], stepped.phase()) << c.rateHz << " Hz, " << c.offset;
                // At 250 Hz a step adds 2.5 cycles: from 0.25 the sum is 2.75, and two whole
                // cycles have to go to leave 0.75.
                ASSERT_GE (phases[k], 0.0);
                ASSERT_LT (phases[k], 1.0);
            }
            // run hands back phases only, so the held value is compared at the block's end; one
            // draw too many or too few in the block would shift the sequence and show here.
            ASSERT_EQ (run.valueAt (0.0), stepped.valueAt (0.0)) << c.rateHz << " Hz, block " << block;
        }
    }
}
} // namespace
} // namespace corvane::keys
