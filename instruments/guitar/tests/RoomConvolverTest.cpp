/*
 * Checks that the partitioned room convolver gives the same sound as a plain convolution, only
 * later by its fixed latency, and that its audio path neither allocates nor locks. makeImpulse()
 * resamples and splits a room, setImpulse() hands it over, and process() takes it up and works in
 * place on both channels. prepare() comes before any of this. The tests vary room length, channel
 * count and block sizes, since each of these changes how work is divided between the two stages.
 */
#include "instruments/guitar/RoomConvolver.h"
#include "testing/AllocationCounter.h"

#include "instruments/guitar/tests/Noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvane::guitar
{
namespace
{
/** Runs the signal through in blocks of the given sizes, in turn. */
void run (RoomConvolver& convolver, std::vector<float>& left, std::vector<float>& right,
          const std::vector<int>& blocks)
{
    // Starts the list of sizes again when it runs out and shortens the last block to what is left,
    // so the whole signal is processed whatever its length.
    size_t done = 0;
    for (size_t b = 0; done < left.size(); ++b)
    {
        const auto n = std::min<size_t> ((size_t) blocks[b % blocks.size()], left.size() - done);
        convolver.process (left.data() + done, right.data() + done, (int) n);
        done += n;
    }
}

TEST (RoomConvolver, EqualsDirectConvolutionDelayed)
{
    struct Case
    {
        const char* name;
        int length;
        int channels;
        std::vector<int> blocks;
    };
    const Case cases[] {
        { "stage A only, mono", 3000, 1, { 64 } },
        { "both stages, stereo, uneven blocks", 20000, 2, { 300, 1, 1024, 4097, 7 } },
        { "a full first stage and one more", 4097, 2, { 512 } },
        { "the long stage's turn spread over small blocks", 13000, 2, { 64, 1, 63 } },
        { "both stages from a one-channel room", 21000, 1, { 64, 512, 1, 4096 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The decay brings the noise down to e^-3, about a twentieth, at the end of the room,
        // whatever its length.
        const auto h0 = noise (c.length, 1, 3.0f / (float) c.length);
        const auto h1 = noise (c.length, 2, 3.0f / (float) c.length);
        const float* channels[] { h0.data(), h1.data() };
        const auto impulse = RoomConvolver::makeImpulse (channels, c.channels, c.length, 48000.0, 48000.0);
        ASSERT_EQ (impulse->length, c.length);

        RoomConvolver convolver;
        convolver.prepare();
        convolver.setImpulse (impulse);
        // The extra 12288 samples let the input run on after the room's full length has come into
        // play.
        const auto frames = c.length + 3 * 4096;
        const auto x0 = noise (frames, 3);
        const auto x1 = noise (frames, 4);
        auto left = x0;
        auto right = x1;
        run (convolver, left, right, c.blocks);

        // A room with one channel serves both sides, so the right input is then checked against
        // the left response.
        const auto& r1 = c.channels == 1 ? h0 : h1;
        double worst = 0.0;
        for (int t = 0; t < frames; ++t)
        {
            double y0 = 0.0, y1 = 0.0;
            // Before the latency has passed u is negative, the sum below is empty and the expected
            // output is silence.
            const auto u = t - RoomConvolver::latency;
            for (int k = std::max (0, u - frames + 1); k <= std::min (u, c.length - 1); ++k)
            {
                y0 += (double) h0[(size_t) k] * x0[(size_t) (u - k)];
                y1 += (double) r1[(size_t) k] * x1[(size_t) (u - k)];
            }
            worst = std::max ({ worst, std::abs (y0 - left[(size_t) t]), std::abs (y1 - right[(size_t) t]) });
        }
        EXPECT_LT (worst, 2e-3);
    }
}

// Uses the longest room allowed, so all its partitions take part. The signals and the block list
// are built before counting starts, and run() itself allocates nothing, so the counts belong to
// process().
TEST (RoomConvolver, AFullLengthRoomPlaysWithoutAllocatingOrLocking)
{
    const auto h = noise (RoomConvolver::maxLength, 6, 3.0f / (float) RoomConvolver::maxLength);
    const float* channels[] { h.data() };
    RoomConvolver convolver;
    convolver.prepare();
    convolver.setImpulse (
        RoomConvolver::makeImpulse (channels, 1, RoomConvolver::maxLength, 48000.0, 48000.0));
    auto left = noise (48000, 7);
    auto right = noise (48000, 8);
    const std::vector<int> blocks { 64, 1, 4096, 300 };
    const testing::CountingScope scope;
    run (convolver, left, right, blocks);
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}

// The length follows the rate: 9000 frames at 96 kHz become 4500 at 48 kHz, and at 24 kHz they
// become 18000. The counts fit four partitions of 1024 samples followed by partitions of 4096,
// rounded up: 9000 - 4096 = 4904 needs two long ones.
TEST (RoomConvolver, PartitionsAndResampling)
{
    const auto h = noise (9000, 5);
    const float* channels[] { h.data() };
    struct Case
    {
        int frames;
        double fileRate;
        int length, countA, countB;
    };
    const Case cases[] {
        { 3000, 48000.0, 3000, 3, 0 },
        { 9000, 96000.0, 4500, 4, 1 },
        { 9000, 48000.0, 9000, 4, 2 },
        { 9000, 24000.0, 18000, 4, 4 },
    };
    for (const auto& c : cases)
    {
        const auto impulse = RoomConvolver::makeImpulse (channels, 1, c.frames, c.fileRate, 48000.0);
        EXPECT_EQ (impulse->length, c.length);
        EXPECT_EQ (impulse->stages[0][0].count, c.countA);
        EXPECT_EQ (impulse->stages[1][1].count, c.countB);
        // Both sides of a one-channel room have equal bins in the second stage, even where that
        // stage has no partitions.
        EXPECT_EQ (impulse->stages[0][1].bins, impulse->stages[1][1].bins);
    }
    // An empty room still gives an impulse object, with length 0, and one that is too long is cut
    // to maxLength.
    EXPECT_EQ (RoomConvolver::makeImpulse (channels, 1, 0, 48000.0, 48000.0)->length, 0);
    std::vector<float> huge (300000, 0.5f);
    const float* hugeChannels[] { huge.data() };
    EXPECT_EQ (RoomConvolver::makeImpulse (hugeChannels, 1, 300000, 48000.0, 48000.0)->length,
               RoomConvolver::maxLength);
}

TEST (RoomConvolver, AdoptsChangesWithoutAllocatingAndSilencesWithNone)
{
    // A unit impulse at 0 passes the input through, delayed.
    std::vector<float> unit (2000, 0.0f);
    unit[0] = 1.0f;
    std::vector<float> half (2000, 0.0f);
    half[0] = 0.5f;
    const float* unitChannels[] { unit.data() };
    const float* halfChannels[] { half.data() };

    RoomConvolver convolver;
    convolver.prepare();
    std::vector<float> left (4096, 0.25f), right (4096, -0.25f);
    // Feeds a constant through 64 samples at a time and looks at two places: sample 100, which
    // lies within the latency, and sample 3000, where the output has settled at the input times
    // the gain.
    const auto expectOutput = [&] (float gain)
    {
        std::fill (left.begin(), left.end(), 0.25f);
        std::fill (right.begin(), right.end(), -0.25f);
        {
            const testing::CountingScope scope;
            for (int i = 0; i < 4096; i += 64)
                convolver.process (left.data() + i, right.data() + i, 64);
            EXPECT_EQ (scope.counts().allocations, 0);
            // Frees count as well, because process() may be the one that swaps impulses and must
            // not release the old one there.
            EXPECT_EQ (scope.counts().frees, 0);
            EXPECT_EQ (scope.counts().locks, 0);
        }
        EXPECT_EQ (left[100], 0.0f); // the tail was cut at the change
        EXPECT_NEAR (left[3000], 0.25f * gain, 1e-5f);
        EXPECT_NEAR (right[3000], -0.25f * gain, 1e-5f);
    };

    // Without an impulse the output is silent; the dry input does not pass through.
    expectOutput (0.0f);
    convolver.setImpulse (RoomConvolver::makeImpulse (unitChannels, 1, 2000, 48000.0, 48000.0));
    expectOutput (1.0f);
    // Replaced twice before the audio side runs: the one in between is released unseen.
    convolver.setImpulse (RoomConvolver::makeImpulse (unitChannels, 1, 2000, 48000.0, 48000.0));
    convolver.setImpulse (RoomConvolver::makeImpulse (halfChannels, 1, 2000, 48000.0, 48000.0));
    expectOutput (0.5f);
    EXPECT_EQ (convolver.currentLength(), 2000);
    convolver.setImpulse (nullptr);
    // The length reads 0 as soon as the impulse is taken away, before process() has run again.
    EXPECT_EQ (convolver.currentLength(), 0);
    expectOutput (0.0f);
}
} // namespace
} // namespace corvane::guitar
