/*
 * Compares the convolver with a direct sum, compares its output with and without the wide kernels,
 * and checks that a new response starts from silence and that playing allocates nothing. Seeded
 * noise supplies the responses and most inputs, so a failing run repeats. Playing prepares a
 * response and a convolver with the same partition size, since setResponse falls back to silence
 * when the two differ. The noise tests process in place, passing each buffer as both input and
 * output.
 */
#include "dsp/convolution/PartitionedConvolver.h"
#include "dsp/simd/WideKernels.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane::dsp
{
namespace
{
// The unsigned arithmetic wraps at 32 bits, so a seed gives the same samples on each call. The
// upper 24 bits, scaled, give values from -0.5 up to but not including 0.5, which a float holds
// exactly.
std::vector<float> noise (int n, std::uint32_t seed)
{
    std::vector<float> samples ((std::size_t) n);
    for (auto& s : samples)
    {
        seed = seed * 1664525u + 1013904223u;
        s = (float) ((double) (seed >> 8) / 16777216.0 - 0.5);
    }
    return samples;
}

/** The linear convolution, term by term, in double. */
std::vector<double> direct (const std::vector<float>& x, const std::vector<float>& h)
{
    // As long as the input, so the tail the response would ring on with is left out, as it is in
    // the convolver's output.
    std::vector<double> y (x.size(), 0.0);
    for (std::size_t t = 0; t < x.size(); ++t)
        for (std::size_t m = 0; m < h.size() && m <= t; ++m)
            y[t] += (double) h[m] * x[t - m];
    return y;
}

/** A convolver playing the response h in partitions of the given size. */
struct Playing
{
    Playing (const std::vector<float>& h, int partition, int maxLength, bool start = true)
    {
        response.prepare (partition, maxLength);
        // Needed only while assign transforms the partitions; the convolver prepares a transform
        // of its own.
        FastFft fft;
        fft.prepare (2 * (std::size_t) partition);
        response.assign (h.data(), (int) h.size(), fft);
        convolver.prepare (partition, maxLength);
        if (start)
            convolver.setResponse (&response);
    }

    // The convolver keeps a pointer to this response, so both must live together, and a copied
    // Playing would still point at the original's response.
    PartitionedResponse response;
    PartitionedConvolver convolver;
};

struct Case
{
    int partition, length, chunk;
};

TEST (PartitionedConvolver, MatchesTheDirectSumFromTheFirstSample)
{
    // Responses shorter than, equal to and across partitions; chunks that split partitions unevenly.
    for (const auto [partition, length, chunk] :
         { Case { 64, 1, 64 }, Case { 64, 64, 64 }, Case { 64, 65, 17 }, Case { 512, 2064, 512 },
           Case { 512, 2064, 100 }, Case { 32, 700, 1 }, Case { 128, 300, 300 } })
    {
        SCOPED_TRACE (::testing::Message() << partition << " " << length << " " << chunk);
        const auto h = noise (length, 7u);
        const auto left = noise (3000, 11u), right = noise (3000, 13u);
        // Room for 4096 samples gives more history slots than the responses need: at partition 512
        // there are 8 slots, while 2064 samples fill 5 partitions, the last with only 16 samples.
        Playing playing (h, partition, 4096);
        auto& convolver = playing.convolver;
        auto outLeft = left, outRight = right;
        for (int start = 0; start < (int) left.size(); start += chunk)
        {
            // The last chunk may be short: 3000 samples in chunks of 64 leave 56.
            const int n = std::min (chunk, (int) left.size() - start);
            convolver.process (outLeft.data() + start, outRight.data() + start, outLeft.data() + start,
                               outRight.data() + start, n);
        }
        const auto wantLeft = direct (left, h), wantRight = direct (right, h);
        double worst = 0.0;
        for (std::size_t i = 0; i < left.size(); ++i)
            worst = std::max (
                { worst, std::abs (outLeft[i] - wantLeft[i]), std::abs (outRight[i] - wantRight[i]) });
        EXPECT_LT (worst, 2e-5);
    }
}

TEST (PartitionedConvolver, TheWideAndBaselineFormsGiveTheSameBits)
{
    // Several older partitions, one of them part-filled, and chunks that split partitions.
    for (const Case test : { Case { 512, 2064, 512 }, Case { 64, 1000, 37 } })
    {
        SCOPED_TRACE (::testing::Message() << test.partition << " " << test.length << " " << test.chunk);
        const auto h = noise (test.length, 9u);
        // Builds a fresh convolver and the same noise on each call, so the two renders can differ
        // only through the kernels in use.
        const auto render = [&]
        {
            Playing playing (h, test.partition, 4096);
            auto left = noise (4000, 21u), right = noise (4000, 23u);
            for (int start = 0; start < (int) left.size(); start += test.chunk)
            {
                const int n = std::min (test.chunk, (int) left.size() - start);
                playing.convolver.process (left.data() + start, right.data() + start, left.data() + start,
                                           right.data() + start, n);
            }
            left.insert (left.end(), right.begin(), right.end());
            return left;
        };
        // Rendered before the baseline scope begins; inside it, both renders would use the same
        // kernels.
        const auto wide = render();
        const simd::ScopedBaselineKernels baseline;
        EXPECT_EQ (render(), wide);
    }
}

TEST (PartitionedConvolver, ANewResponseStartsFromSilenceAndNoneIsSilent)
{
    const auto h = noise (200, 3u);
    Playing playing (h, 64, 1000, false);
    auto& convolver = playing.convolver;
    // The 5.0 fill shows that silence is really written, not merely left over.
    std::vector<float> ones (100, 1.0f), out (100, 5.0f);
    convolver.process (ones.data(), nullptr, out.data(), nullptr, 100);
    EXPECT_EQ (out, std::vector<float> (100, 0.0f));

    // The 100 samples stopped 36 into the second block of 64; clearing also returns the position
    // to 0, so the impulse lands at the start of a block.
    convolver.setResponse (&playing.response);
    // The earlier ones are forgotten: the first output is h[0] times the first new sample.
    std::vector<float> impulse (64, 0.0f);
    impulse[0] = 1.0f;
    convolver.process (impulse.data(), nullptr, out.data(), nullptr, 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR (out[(std::size_t) i], h[(std::size_t) i], 1e-6) << i;
}

TEST (PartitionedConvolver, AllocatesNothingWhilePlaying)
{
    const auto h = noise (2000, 5u);
    Playing playing (h, 256, 4000, false);
    auto left = noise (1024, 1u), right = noise (1024, 2u);
    // Counting starts once the buffers and responses exist, but before setResponse, which must not
    // allocate either.
    const testing::CountingScope counting;
    playing.convolver.setResponse (&playing.response);
    // 8 calls of 1024 samples make 32 blocks of 256, taking the 16 history slots round twice.
    for (int i = 0; i < 8; ++i)
        playing.convolver.process (left.data(), right.data(), left.data(), right.data(), 1024);
    EXPECT_EQ (counting.counts().allocations, 0);
    EXPECT_EQ (counting.counts().frees, 0);
    EXPECT_EQ (counting.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
