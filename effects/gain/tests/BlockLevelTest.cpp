/*
 * Compares the block routines that measure, scale and mix samples with a plain loop over the same
 * data. The scaling and mixing routines work in place and report the levels from before and after
 * their change, so both reports are checked against untouched or finished samples.
 */
#include "effects/gain/BlockLevel.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace corvane::gain
{
namespace
{
// The reference result. Squares are summed in double, and a length of 0 returns the level as it
// was constructed.
BlockLevel naive (const float* samples, int numSamples)
{
    BlockLevel level;
    for (int i = 0; i < numSamples; ++i)
    {
        level.peak = std::max (level.peak, std::abs (samples[i]));
        level.sumOfSquares += (double) samples[i] * samples[i];
    }
    return level;
}

// The peak is one of the samples, so it must match exactly. The sum depends on the order of the
// additions, so its tolerance grows with its size: about 0.001 for a sum of 100.
void expectLevel (const BlockLevel& actual, const BlockLevel& expected)
{
    EXPECT_EQ (actual.peak, expected.peak);
    EXPECT_NEAR (actual.sumOfSquares, expected.sumOfSquares, 1e-5 * (1.0 + expected.sumOfSquares));
}

// Values lie between -2 and 2, beyond full scale, and the seed makes each run the same.
std::vector<float> signal (int length, int seed)
{
    juce::Random random (seed);
    std::vector<float> samples ((size_t) length);
    for (auto& x : samples)
        x = random.nextFloat() * 4.0f - 2.0f;
    return samples;
}

// Every start offset and length around the vector width, so the scalar head and tail and the
// vector body all get their turn, with the peak anywhere in the run.
TEST (BlockLevel, MatchesAPlainLoopAtAnyAlignment)
{
    for (int offset = 0; offset < 8; ++offset)
        for (int length = 0; length < 40; ++length)
        {
            SCOPED_TRACE ("offset " + std::to_string (offset) + ", length " + std::to_string (length));
            // Eight spare samples leave room for either channel's start offset. Lengths stay below
            // 40, so adding 50 to the seed gives the right channel a seed no left channel uses.
            auto left = signal (offset + length + 8, offset * 100 + length);
            auto right = signal (offset + length + 8, offset * 100 + length + 50);
            float* l = left.data() + offset;
            float* r = right.data() + (offset + length) % 4; // channels need not share their alignment

            expectLevel (measure (l, length), naive (l, length));

            // The copy is changed while l keeps the input for comparison.
            auto scaled = left;
            float* s = scaled.data() + offset;
            BlockLevel before, after;
            scale (s, length, -0.5f, before, after);
            expectLevel (before, naive (l, length));
            expectLevel (after, naive (s, length));
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (s[i], l[i] * -0.5f);

            // The order is left from left, left from right, right from left, right from right, as
            // the two checks below spell out.
            const StereoMix coefficients { 0.5f, -0.25f, 2.0f, 0.125f };
            auto leftCopy = left, rightCopy = right;
            float* ml = leftCopy.data() + offset;
            float* mr = rightCopy.data() + (offset + length) % 4;
            BlockLevel mixBefore[2], mixAfter[2];
            mix (ml, mr, length, coefficients, mixBefore, mixAfter);
            expectLevel (mixBefore[0], naive (l, length));
            expectLevel (mixBefore[1], naive (r, length));
            for (int i = 0; i < length; ++i)
            {
                ASSERT_FLOAT_EQ (ml[i], 0.5f * l[i] - 0.25f * r[i]);
                ASSERT_FLOAT_EQ (mr[i], 2.0f * l[i] + 0.125f * r[i]);
            }
            expectLevel (mixAfter[0], naive (ml, length));
            expectLevel (mixAfter[1], naive (mr, length));
        }
}
} // namespace
} // namespace corvane::gain
