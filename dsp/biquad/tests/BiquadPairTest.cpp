/*
 * Checks that two channels stepped together in one BiquadPair give exactly the values that two
 * BiquadState filters give on their own, through load, processFlushingTiny and store.
 */
#include "dsp/biquad/BiquadPair.h"

#include <gtest/gtest.h>

#include <cmath>

#if defined(__SSE2__)
namespace corvane::dsp
{
namespace
{
TEST (BiquadPair, EachLaneStepsAsItsChannelAlone)
{
    // A resonant peak, fed a tone that stops, so the states also ring down through the flush.
    const auto c = Biquad::section (BiquadShape::peak, 2000.0, 9.0, 4.0, 48000.0, nyquistClamp);
    BiquadState left, right, pairedLeft, pairedRight;
    left.coefficients = right.coefficients = pairedLeft.coefficients = pairedRight.coefficients = c;
    auto pair = BiquadPair::load (pairedLeft, pairedRight);
    for (int i = 0; i < 200000; ++i)
    {
        // The right tone stops 500 samples before the left, so for a while one lane decays while
        // the other is still driven.
        const double a = i < 1000 ? std::sin (0.3 * i) : 0.0, b = i < 500 ? 0.7 * std::cos (0.05 * i) : 0.0;
        const double wantLeft = left.processFlushingTiny (a), wantRight = right.processFlushingTiny (b);
        alignas (16) double got[2];
        // _mm_set_pd takes the high lane first, so a lands in got[0].
        _mm_store_pd (got, pair.processFlushingTiny (_mm_set_pd (b, a)));
        ASSERT_EQ (got[0], wantLeft) << i;
        ASSERT_EQ (got[1], wantRight) << i;
    }
    pair.store (pairedLeft, pairedRight);
    EXPECT_EQ (pairedLeft.s1, left.s1);
    EXPECT_EQ (pairedRight.s2, right.s2);
    EXPECT_EQ (left.s1, 0.0) << "rung down and flushed";
}
} // namespace
} // namespace corvane::dsp
#endif
