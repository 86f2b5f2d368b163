#include "instruments/guitar/CabinetFir.h"
#include "testing/AllocationCounter.h"

#include "instruments/guitar/tests/Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane::guitar
{
namespace
{
/** Σ h·x × 0.841 over the input from its start, the history before it silent. */
float direct (const std::vector<float>& h, const std::vector<float>& x, int t)
{
    double y = 0.0;
    for (int k = 0; k < (int) h.size() && k <= t; ++k)
        y += (double) h[(size_t) k] * x[(size_t) (t - k)];
    return (float) y * CabinetFir::outputGain;
}

TEST (CabinetTaps, CountFollowsTheRateRatio)
{
    const auto samples = noise (10000, 1);
    struct Case
    {
        int frames;
        double fileRate;
        size_t taps;
    };
    const Case cases[] {
        { 513, 48000.0, 512 }, { 10000, 48000.0, 512 }, { 513, 96000.0, 257 },
        { 300, 44100.0, 327 }, { 5, 48000.0, 8 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (cabinetTaps (samples.data(), c.frames, c.fileRate, 48000.0).size(), c.taps) << c.frames;

    // Half the rate: every other tap is a source sample, scaled by the ratio.
    const auto taps = cabinetTaps (samples.data(), 513, 96000.0, 48000.0);
    EXPECT_FLOAT_EQ (taps[10], samples[20] * 0.5f);
    // Same rate: the samples themselves.
    EXPECT_FLOAT_EQ (cabinetTaps (samples.data(), 513, 48000.0, 48000.0)[300], samples[300]);
    EXPECT_TRUE (cabinetTaps (samples.data(), 0, 48000.0, 48000.0).empty());
}

TEST (CabinetFir, FiltersBothChannelsAsADirectSum)
{
    for (const int count : { 512, 100, 8 })
    {
        SCOPED_TRACE (count);
        const auto h = noise (count, 2);
        CabinetFir fir;
        ASSERT_TRUE (fir.write (h));
        EXPECT_EQ (fir.tapCount(), (count + 7) / 8 * 8);
        const auto x0 = noise (3000, 3);
        const auto x1 = noise (3000, 4);
        auto left = x0, right = x1, mono = x0, monoCopy = x0;
        for (int i = 0; i < 3000; i += 250)
            fir.process (left.data() + i, right.data() + i, 250);
        for (int t : { 0, 1, 511, 512, 1000, 2999 })
        {
            EXPECT_NEAR (left[(size_t) t], direct (h, x0, t), 1e-4f) << t;
            EXPECT_NEAR (right[(size_t) t], direct (h, x1, t), 1e-4f) << t;
        }
        // Identical channels, as a mono source gives, come out identical.
        fir.reset();
        fir.process (mono.data(), monoCopy.data(), 3000);
        EXPECT_EQ (mono, monoCopy);
        EXPECT_NEAR (mono[2000], direct (h, x0, 2000), 1e-4f);
    }
}

TEST (CabinetFir, EveryOutputIsTheDirectSumWhateverTheBlocks)
{
    // Tap counts about the directly summed head's end and the partitions' edges, block sizes that
    // cross the filter's own blocks in every phase; halfway the taps change, and from the next
    // block's start on the new ones apply to the whole history. The audio side allocates and
    // locks nothing.
    struct Case
    {
        int taps;
        std::vector<int> blocks;
    };
    const Case cases[] {
        { 8, { 1 } },   { 64, { 7, 64, 3 } }, { 65, { 64 } },      { 128, { 250 } },
        { 200, { 1 } }, { 512, { 64 } },      { 512, { 5, 130 } }, { 300, { 512, 1, 63 } },
    };
    const int n = 3000, change = 1500;
    const auto x0 = noise (n, 7);
    const auto x1 = noise (n, 8);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.taps << " taps, blocks from " << c.blocks.front());
        const auto before = noise (c.taps, 9, 0.01f);
        const auto after = noise (CabinetFir::maxTaps + 1 - c.taps, 10, 0.005f);
        CabinetFir fir;
        ASSERT_TRUE (fir.write (before));
        auto left = x0, right = x1;
        for (int done = 0, b = 0; done < n; ++b)
        {
            if (done == change)
            {
                ASSERT_TRUE (fir.write (after));
            }
            const auto count = std::min (
                { c.blocks[(size_t) b % c.blocks.size()], n - done, done < change ? change - done : n });
            const testing::CountingScope scope;
            fir.process (left.data() + done, right.data() + done, count);
            ASSERT_EQ (scope.counts().allocations, 0);
            ASSERT_EQ (scope.counts().locks, 0);
            done += count;
        }
        for (int t = 0; t < n; ++t)
        {
            if (t >= change && t < change + CabinetFir::blockSize)
                continue;
            const auto& h = t < change ? before : after;
            ASSERT_NEAR (left[(size_t) t], direct (h, x0, t), 1e-4f) << t;
            ASSERT_NEAR (right[(size_t) t], direct (h, x1, t), 1e-4f) << t;
        }
    }
}

TEST (CabinetFir, NoWriteBeforeTheAudioSideTakesUpTheFlip)
{
    std::vector<float> first (8, 0.0f), second (8, 0.0f), third (8, 0.0f);
    first[0] = 1.0f;
    second[0] = 0.5f;
    third[0] = 0.25f;
    CabinetFir fir;
    std::vector<float> left (8192, 1.0f), right (8192, 1.0f);
    const auto gainOfNextBlock = [&]
    {
        std::fill (left.begin(), left.end(), 1.0f);
        std::fill (right.begin(), right.end(), 1.0f);
        const testing::CountingScope scope;
        fir.process (left.data(), right.data(), 8192);
        EXPECT_EQ (scope.counts().allocations, 0);
        EXPECT_EQ (scope.counts().locks, 0);
        return left[8191] / CabinetFir::outputGain;
    };

    ASSERT_TRUE (fir.write (first));
    EXPECT_TRUE (fir.isFlipPending());
    // A second selection before the audio side ran would write the half it may be reading.
    EXPECT_FALSE (fir.write (second));
    EXPECT_FLOAT_EQ (gainOfNextBlock(), 1.0f);
    EXPECT_FALSE (fir.isFlipPending());

    // Two selections while a long block plays: the first goes to the idle half, the second waits.
    ASSERT_TRUE (fir.write (second));
    EXPECT_FALSE (fir.write (third));
    EXPECT_FLOAT_EQ (gainOfNextBlock(), 0.5f);
    ASSERT_TRUE (fir.write (third));
    EXPECT_FLOAT_EQ (gainOfNextBlock(), 0.25f);

    // With the audio side standing still (a prepare), the waiting flip is taken up for it.
    ASSERT_TRUE (fir.write (first));
    fir.settle();
    EXPECT_FALSE (fir.isFlipPending());
    ASSERT_TRUE (fir.write (second));
    EXPECT_FLOAT_EQ (gainOfNextBlock(), 0.5f);
}
} // namespace
} // namespace corvane::guitar
