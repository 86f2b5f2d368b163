/*
 * Feeds known signals through pushSamples and checks what computeMagnitudes returns, both as band
 * levels and, through lastWindow, as the exact samples it transformed. Most tests run on one
 * thread in a fixed order: construct, prepare, push at least a window, read. Sines are placed on
 * bin centres so that the expected levels follow by hand, and an elapsed time of 0 keeps the
 * falling display out of the result. The last test runs a pushing thread against a reader and uses
 * a counting ramp as the signal, so that a torn or mixed window shows as a jump.
 */
#include "dsp/spectrum/SpectrumAnalyser.h"
#include "dsp/simd/WideKernels.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace corvane::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;
// The ends are a factor of 1000 apart, which is where the log (1000) in the band centre formula
// further down comes from.
constexpr SpectrumAnalyser::Range audible { 20.0, 20000.0 };

// The phase starts at 0 and each sample is computed in double from its index, so no error builds
// up along the signal.
std::vector<float> sine (double frequency, double rate, std::size_t count, double amplitude = 1.0)
{
    std::vector<float> samples (count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = (float) (amplitude * std::sin (2.0 * pi * frequency * (double) i / rate));
    return samples;
}

// The last block takes what is left: 4096 samples go in as eight blocks of 480 and one of 256.
void pushMono (SpectrumAnalyser& analyser, const std::vector<float>& samples, std::size_t block = 480)
{
    for (std::size_t at = 0; at < samples.size(); at += block)
    {
        const float* channels[] = { samples.data() + at };
        analyser.pushSamples (channels, 1, (int) std::min (block, samples.size() - at));
    }
}

/** The frequency of bin k's centre. */
double binCentre (double rate, std::uint64_t size, int k)
{
    // Bin 100 at 48000 Hz and size 4096 is 1171.875 Hz, a sine that completes exactly 100 cycles
    // in a window.
    return k * rate / (double) size;
}

TEST (SpectrumAnalyser, SizeIsTheNextPowerOfTwoOfAtLeastTwo)
{
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {
        { 4096, 4096 }, { 3000, 4096 }, { 1, 2 }, { 0, 2 }
    };
    for (const auto& [requested, size] : cases)
    {
        const SpectrumAnalyser analyser (requested);
        EXPECT_EQ (analyser.size(), size) << requested;
        // The bin buffer has its full length before the first read: 2049 entries for size 4096, 2
        // for size 2.
        EXPECT_EQ (analyser.magnitudes().size(), size / 2 + 1) << requested;
    }
}

TEST (SpectrumAnalyser, ReadsNothingUntilAWholeWindowHasArrivedAfterPrepare)
{
    SpectrumAnalyser analyser (4096);
    analyser.prepare (48000.0);
    // The value 7 is one no reading can produce here, so it reveals whether a refused call wrote
    // to the output.
    std::vector<float> bands (64, 7.0f);
    const auto loud = sine (binCentre (48000.0, 4096, 100), 48000.0, 4096);
    // One sample short of the window, 4095 of 4096, must still be refused; the single sample
    // pushed next completes it.
    pushMono (analyser, std::vector<float> (loud.begin(), loud.end() - 1));
    EXPECT_FALSE (analyser.computeMagnitudes (bands.data(), bands.size(), audible, 0.1));
    EXPECT_EQ (bands, std::vector<float> (64, 7.0f));
    pushMono (analyser, { loud.back() });
    EXPECT_TRUE (analyser.computeMagnitudes (bands.data(), bands.size(), audible, 0.1));
    EXPECT_GT (*std::max_element (bands.begin(), bands.end()), -1.0f);

    // After a new prepare the loud display is forgotten: silence with no time elapsed reads the floor.
    analyser.prepare (48000.0);
    // The 4096 samples from before the prepare are still recent, yet they no longer count towards
    // a window.
    EXPECT_FALSE (analyser.computeMagnitudes (bands.data(), bands.size(), audible, 0.0));
    pushMono (analyser, std::vector<float> (4096, 0.0f));
    // With no time elapsed a band cannot fall, so reaching the floor shows that the old peak was
    // dropped and not merely decayed.
    ASSERT_TRUE (analyser.computeMagnitudes (bands.data(), bands.size(), audible, 0.0));
    EXPECT_EQ (bands, std::vector<float> (64, -120.0f));
}

TEST (SpectrumAnalyser, UnitSineOnABinCentreReadsZeroDecibels)
{
    struct Case
    {
        double preparedWith, rate; // a rate not above 0 counts as 44100
        std::uint64_t size;
        int bin;
    };
    const Case cases[] = { { 48000.0, 48000.0, 4096, 100 },
                           { 44100.0, 44100.0, 4096, 1500 },
                           { 96000.0, 96000.0, 1024, 7 },
                           { 0.0, 44100.0, 4096, 300 },
                           { -96000.0, 44100.0, 4096, 300 } };
    for (const auto& c : cases)
    {
        SpectrumAnalyser analyser (c.size);
        analyser.prepare (c.preparedWith);
        // The sine is built at the rate that should be in force. For the last two cases that is
        // 44100, so the narrow band finds bin 300 only if prepare fell back to it.
        const double frequency = binCentre (c.rate, c.size, c.bin);
        // Three windows overrun the ring of two, so the window that is read lies beyond the first
        // wrap.
        pushMono (analyser, sine (frequency, c.rate, 3 * c.size));
        float band = 0.0f;
        // The limits lie one percent either side of the sine, so the band's logarithmic middle is
        // the sine's own frequency.
        ASSERT_TRUE (analyser.computeMagnitudes (&band, 1, { frequency / 1.01, frequency * 1.01 }, 0.0));
        EXPECT_NEAR (band, 0.0, 0.1) << c.preparedWith << " " << c.bin;
        // The bin holds the amplitude itself: a unit sine reads 1, with the window's loss and the
        // transform's length already divided out.
        EXPECT_NEAR (analyser.magnitudes()[(std::size_t) c.bin], 1.0, 1e-6);
    }
}

TEST (SpectrumAnalyser, ChannelsAreAveragedAndANullChannelIsSilence)
{
    const auto left = sine (binCentre (48000.0, 4096, 200), 48000.0, 4096);
    std::vector<float> inverted (left.size());
    std::transform (left.begin(), left.end(), inverted.begin(), [] (float x) { return -x; });
    struct Case
    {
        const char* name;
        const float* right;
        float expectedDb;
    };
    // A missing channel still counts in the divisor, so one sine of two channels halves to 20 *
    // log10 (0.5) = -6.02 dB. The inverted pair cancels to zero and reads the floor.
    const Case cases[] = {
        { "both the same", left.data(), 0.0f },
        { "right missing", nullptr, -6.02f },
        { "right inverted", inverted.data(), -120.0f },
    };
    for (const auto& c : cases)
    {
        SpectrumAnalyser analyser (4096);
        analyser.prepare (48000.0);
        const float* channels[] = { left.data(), c.right };
        analyser.pushSamples (channels, 2, (int) left.size());
        float band = 0.0f;
        const double f = binCentre (48000.0, 4096, 200);
        ASSERT_TRUE (analyser.computeMagnitudes (&band, 1, { f / 1.01, f * 1.01 }, 0.0));
        EXPECT_NEAR (band, c.expectedDb, 0.05) << c.name;
    }
}

TEST (SpectrumAnalyser, TheWindowHoldsTheNewestSamplesWhereverBlocksWrapTheRing)
{
    // Blocks of uneven sizes cross the ring's end at every offset; one longer than the ring keeps
    // only its newest part.
    std::mt19937 random (5);
    std::uniform_real_distribution<float> amplitude (-1.0f, 1.0f);
    // The lengths add up to 400 and end at positions 7, 37, 101, 102, 135, 235 and 400. The 64
    // equals the ring's length, and 100 and 165 exceed it.
    const std::initializer_list<std::size_t> blocks { 7u, 30u, 64u, 1u, 33u, 100u, 165u };
    // As long as all the blocks together, so no block reads past the end.
    std::vector<float> left (std::accumulate (blocks.begin(), blocks.end(), std::size_t { 0 })),
        right (left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        left[i] = amplitude (random);
        right[i] = amplitude (random);
    }
    struct Case
    {
        const char* what;
        bool stereo, rightOnly, baselineKernels = false;
    };
    for (const auto& c :
         { Case { "stereo", true, false }, Case { "left only", false, false },
           Case { "right only", true, true }, Case { "stereo, baseline kernels", true, false, true } })
    {
        // The optional lives until the end of the round, so the kernel choice covers both the
        // pushes and the reads of this case.
        std::optional<simd::ScopedBaselineKernels> baseline;
        if (c.baselineKernels)
            baseline.emplace();
        SpectrumAnalyser analyser (32); // a ring of 64
        analyser.prepare (48000.0);
        std::vector<float> averaged;
        std::size_t at = 0;
        for (const std::size_t block : blocks)
        {
            // With one channel only the first pointer counts; with rightOnly the first is null and
            // the second still gets halved.
            const float* channels[] = { c.rightOnly ? nullptr : left.data() + at, right.data() + at };
            analyser.pushSamples (channels, c.stereo ? 2 : 1, (int) block);
            for (std::size_t i = at; i < at + block; ++i)
                averaged.push_back (c.stereo ? ((c.rightOnly ? 0.0f : left[i]) + right[i]) * 0.5f : left[i]);
            at += block;
            // After the first block only 7 samples are in, too few for a window of 32; reads begin
            // at 37.
            if (averaged.size() < analyser.size())
                continue;
            float band = 0.0f;
            ASSERT_TRUE (analyser.computeMagnitudes (&band, 1, audible, 0.0)) << c.what;
            const std::vector<float> newest (averaged.end() - (long) analyser.size(), averaged.end());
            // Exact equality is meant: the expected mean uses the same float steps, and the window
            // must hold raw samples, before any Hann weighting.
            EXPECT_EQ (analyser.lastWindow(), newest) << c.what << " after " << at;
        }
    }
}

// Comparing bit patterns tells -0 from +0, which float equality would treat as the same value.
std::vector<std::uint32_t> bitsOf (const std::vector<float>& values)
{
    std::vector<std::uint32_t> bits (values.size());
    std::memcpy (bits.data(), values.data(), values.size() * sizeof (float));
    return bits;
}

TEST (SpectrumAnalyser, EveryBlockLengthAtEveryRingOffsetKeepsTheScalarMeanBitForBit)
{
    // Signed zeros (whose sum of two -0s must read +0), subnormals and large values, so a wide
    // form or tail that rounds, reorders or drops the leading +0 shows in the bits.
    const float pool[] = { -0.0f, 0.0f, 1e-40f, -3e-39f, 0.7f, -0.3f, 1e30f, 0.1f, -0.0f, 1.5f, -1e-45f };
    // The longest first push reads 64 + 63 = 127 samples, and the second reaches at most index 63
    // + 40, so 128 are enough.
    std::vector<float> a (128), b (a.size()), c (a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        a[i] = pool[i % std::size (pool)];
        // The pool has 11 entries, a prime, so the steps 5 and 7 still visit every entry while the
        // channels pair up different values.
        b[i] = pool[(i * 5 + 3) % std::size (pool)];
        c[i] = pool[(i * 7 + 1) % std::size (pool)];
    }
    // The former per-sample forms: ((+0 + first) + second) / count, and a plain sum past two.
    const auto reference = [&] (std::size_t i, int count, bool firstMissing) -> float
    {
        // Adding to +0 matters even for a single channel: a sample of -0 must come out as +0.
        if (count == 1)
            return (0.0f + a[i]) * 1.0f;
        if (count == 2)
            return firstMissing ? (0.0f + b[i]) * 0.5f : ((0.0f + a[i]) + b[i]) * 0.5f;
        // The mean multiplies by the rounded 1 / 3; dividing by 3 could differ in the last bit.
        return ((0.0f + a[i]) + b[i] + c[i]) * (1.0f / 3.0f);
    };
    struct Case
    {
        const char* what;
        int count;
        bool firstMissing;
    };
    for (const bool baselineKernels : { false, true })
        for (const auto& form :
             { Case { "mono", 1, false }, Case { "stereo", 2, false },
               Case { "stereo, left missing", 2, true }, Case { "three channels", 3, false } })
            for (std::size_t offset = 0; offset < 64; ++offset)
                for (std::size_t length = 1; length <= 40; ++length)
                {
                    std::optional<simd::ScopedBaselineKernels> baseline;
                    if (baselineKernels)
                        baseline.emplace();
                    SpectrumAnalyser analyser (32); // a ring of 64
                    analyser.prepare (48000.0);
                    const auto push = [&] (std::size_t from, std::size_t count)
                    {
                        // The array has three entries in each form, and form.count decides how
                        // many of them are read.
                        const float* channels[] = { form.firstMissing ? nullptr : a.data() + from,
                                                    b.data() + from, c.data() + from };
                        analyser.pushSamples (channels, form.count, (int) count);
                    };
                    // The block starts at the offset, after enough for a whole window.
                    push (0, 64 + offset);
                    // The first push ends at position 64 + offset, which is ring slot offset. This
                    // block takes its samples from index offset of the source again, so a block
                    // that was not written shows up as different values.
                    push (offset, length);
                    std::vector<float> expected;
                    for (std::size_t i = 0; i < 64 + offset; ++i)
                        expected.push_back (reference (i, form.count, form.firstMissing));
                    for (std::size_t i = offset; i < offset + length; ++i)
                        expected.push_back (reference (i, form.count, form.firstMissing));
                    float band = 0.0f;
                    ASSERT_TRUE (analyser.computeMagnitudes (&band, 1, audible, 0.0));
                    // At length 1 the window holds 31 samples of the first push and one of the
                    // second; from length 32 on it comes wholly from the second.
                    const std::vector<float> newest (expected.end() - 32, expected.end());
                    ASSERT_EQ (bitsOf (analyser.lastWindow()), bitsOf (newest))
                        << form.what << (baselineKernels ? ", baseline" : "") << ", offset " << offset
                        << ", length " << length;
                }
}

TEST (SpectrumAnalyser, SilenceReadsTheFloorInEveryBand)
{
    SpectrumAnalyser analyser (4096);
    analyser.prepare (48000.0);
    // Zero amplitude has no finite level in decibels, so each band must be held at exactly -120.
    pushMono (analyser, std::vector<float> (5000, 0.0f));
    std::vector<float> bands (256, 3.0f);
    ASSERT_TRUE (analyser.computeMagnitudes (bands.data(), bands.size(), audible, 0.03));
    EXPECT_EQ (bands, std::vector<float> (256, -120.0f));
}

TEST (SpectrumAnalyser, NarrowLowBandsInterpolateAndWideHighBandsTakeTheirLoudestBin)
{
    // A Hann window turns a bin-centred unit sine into 1 at its bin and 0.5 at both neighbours.
    const double rate = 48000.0;
    const std::uint64_t size = 4096;
    const std::size_t bandCount = 256;
    // Gives the logarithmic middle of band b as a fractional bin number: band 0 is centred near
    // 20.27 Hz, which is bin 1.73.
    const auto centreOf = [&] (std::size_t b)
    { return 20.0 * std::exp (std::log (1000.0) * ((double) b + 0.5) / (double) bandCount) * size / rate; };

    SpectrumAnalyser low (size);
    low.prepare (rate);
    // The sine on bin 2 leaves 0.5 in bin 1 and 1 in bin 2, the two values between which the
    // lowest bands interpolate.
    pushMono (low, sine (binCentre (rate, size, 2), rate, size));
    std::vector<float> bands (bandCount);
    ASSERT_TRUE (low.computeMagnitudes (bands.data(), bandCount, audible, 0.0));
    for (std::size_t b = 0; b < 3; ++b)
    {
        const double c = centreOf (b); // between bins 1 and 2, narrower than a bin
        ASSERT_GT (c, 1.0);
        ASSERT_LT (c, 2.0);
        const double f = c - 1.0;
        // The mix is done on amplitudes, before the logarithm. For band 0, f = 0.73 gives 0.27 *
        // 0.5 + 0.73 = 0.865, about -1.26 dB.
        EXPECT_NEAR (bands[b], 20.0 * std::log10 ((1.0 - f) * 0.5 + f * 1.0), 0.01) << b;
    }

    // The top band spans bins 1661..1706: a sine on bin 1670, far from the band's centre, reads full.
    SpectrumAnalyser high (size);
    high.prepare (rate);
    pushMono (high, sine (binCentre (rate, size, 1670), rate, size));
    ASSERT_TRUE (high.computeMagnitudes (bands.data(), bandCount, audible, 0.0));
    EXPECT_NEAR (bands[bandCount - 1], 0.0, 0.05);
    // The centre lies near bin 1683.8, almost 14 bins from the sine, so the full reading cannot
    // come from sampling the centre.
    EXPECT_GT (std::abs (centreOf (bandCount - 1) - 1670.0), 10.0);
}

TEST (SpectrumAnalyser, BandsFallAtMostTheFallRateTimesTheElapsedTime)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double elapsed, fallRate; // a fall rate of 0 leaves the default, 32 dB per second
        float expectedDb;
    };
    // Half a second at 32 dB per second falls 16 dB, and ten seconds would fall 320 but stop at
    // the floor. A negative or NaN time counts as none, and a negative or NaN rate holds the band
    // at 0 dB.
    const Case cases[] = { { 0.5, 0.0, -16.0f },   { 0.0, 0.0, 0.0f },  { -1.0, 0.0, 0.0f },
                           { 10.0, 0.0, -120.0f }, { nan, 0.0, 0.0f },  { 0.5, 120.0, -60.0f },
                           { 0.5, 8.0, -4.0f },    { 0.5, -5.0, 0.0f }, { 0.5, nan, 0.0f } };
    const double f = binCentre (48000.0, 4096, 300);
    for (const auto& c : cases)
    {
        SpectrumAnalyser analyser (4096);
        if (c.fallRate != 0.0)
            analyser.setFallRate (c.fallRate);
        analyser.prepare (48000.0);
        pushMono (analyser, sine (f, 48000.0, 4096));
        float band = 0.0f;
        // This read brings the display up to 0 dB although no time has elapsed: only falling is
        // limited, rising is immediate.
        ASSERT_TRUE (analyser.computeMagnitudes (&band, 1, { f / 1.01, f * 1.01 }, 0.0));
        // A whole window of silence pushes the sine out, so the next level depends on the fall
        // alone.
        pushMono (analyser, std::vector<float> (4096, 0.0f));
        ASSERT_TRUE (analyser.computeMagnitudes (&band, 1, { f / 1.01, f * 1.01 }, c.elapsed));
        EXPECT_NEAR (band, c.expectedDb, 0.05) << c.elapsed << " s at " << c.fallRate;
    }
}

TEST (SpectrumAnalyser, RangesThatAreNotLowAboveZeroBelowHighReadNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // NaN fails each comparison, but an infinite upper limit does satisfy low < high and must be
    // refused all the same.
    const SpectrumAnalyser::Range ranges[] = { { 0.0, 20000.0 },  { -20.0, 20000.0 }, { 500.0, 500.0 },
                                               { 500.0, 100.0 },  { nan, 20000.0 },   { 20.0, nan },
                                               { 20.0, infinity } };
    SpectrumAnalyser analyser (1024);
    analyser.prepare (48000.0);
    // A full window is available, so a refusal below can only come from the range or the band
    // count.
    pushMono (analyser, sine (1000.0, 48000.0, 1024));
    for (const auto& range : ranges)
    {
        std::vector<float> bands (16, 5.0f);
        EXPECT_FALSE (analyser.computeMagnitudes (bands.data(), bands.size(), range, 0.1))
            << range.lowHz << ".." << range.highHz;
        EXPECT_EQ (bands, std::vector<float> (16, 5.0f));
    }
    float band = 0.0f;
    EXPECT_FALSE (analyser.computeMagnitudes (&band, 0, audible, 0.1));
}

TEST (SpectrumAnalyser, PushingAllocatesNothing)
{
    SpectrumAnalyser analyser (4096);
    analyser.prepare (48000.0);
    const auto left = sine (440.0, 48000.0, 10000);
    const float* channels[] = { left.data(), nullptr };
    // Counting starts after the analyser and the sine have done their own allocating.
    testing::CountingScope scope;
    for (int at = 0; at + 512 <= 10000; at += 512)
    {
        const float* block[] = { channels[0] + at, nullptr };
        analyser.pushSamples (block, 2, 512);
    }
    // One block of 10000 exceeds the ring of 8192, so the path for overlong blocks is counted too.
    analyser.pushSamples (channels, 2, 10000);
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}

/** The ramp value after v: ramps count up modulo 2^24, where floats still hold every integer. */
std::uint32_t nextRampValue (std::uint32_t v)
{
    // The mask takes 16777215 back to 0, so the wrap counts as a normal step and not as a jump.
    return (v + 1) & 0xffffff;
}

/** The largest block the audio thread pushes: short ones, and ones longer than the window, which
    must give way to a window being copied. */
class SpectrumAnalyserHandOver : public ::testing::TestWithParam<int>
{
};

TEST_P (SpectrumAnalyserHandOver, ReaderTransformsOnlyWholeWindowsWhileTheAudioThreadPushes)
{
    const int largestBlock = GetParam();
    SpectrumAnalyser analyser (4096);
    analyser.prepare (48000.0);
    std::atomic<bool> stop { false };
    std::atomic<int> prepares { 0 };

    std::thread audio (
        [&]
        {
            std::mt19937 random (17);
            std::uniform_int_distribution<int> blockSize (1, largestBlock);
            std::vector<float> block ((std::size_t) largestBlock);
            std::uint32_t ramp = 0;
            for (int blocks = 1; !stop.load(); ++blocks)
            {
                if (blocks % 300 == 0)
                {
                    // A new run starts elsewhere on the ramp, so a window mixing both runs shows a jump.
                    analyser.prepare (48000.0);
                    // The ramp moves on after prepare and before the next push, so no sample of
                    // the new run continues the old one.
                    ramp = (ramp + 1000003) & 0xffffff;
                    prepares.fetch_add (1);
                }
                const int count = blockSize (random);
                // The ramp carries on from block to block, so a window made of many blocks still
                // counts up without a gap.
                for (int i = 0; i < count; ++i, ramp = nextRampValue (ramp))
                    block[(std::size_t) i] = (float) ramp;
                // Both channels carry the ramp, and (x + x) * 0.5 gives x back exactly, so
                // averaging does not disturb the integers.
                const float* channels[] = { block.data(), block.data() };
                analyser.pushSamples (channels, 2, count);
            }
        });

    std::vector<float> bands (256);
    int wholeWindows = 0, brokenWindows = 0, refusals = 0;
    // The deadline ends the loop if the reader is starved; the counts checked at the end then
    // fail, and the test does not hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (120);
    while ((wholeWindows < 500 || prepares.load() < 5) && std::chrono::steady_clock::now() < deadline)
    {
        if (!analyser.computeMagnitudes (bands.data(), bands.size(), audible, 0.01))
        {
            // A refusal is a permitted outcome while a push may reach the window, so it is counted
            // for the failure message only.
            ++refusals;
            continue;
        }
        // Holding a reference is fine here because only computeMagnitudes, called on this same
        // thread, rewrites the window.
        const auto& window = analyser.lastWindow();
        bool whole = true;
        for (std::size_t i = 1; i < window.size() && whole; ++i)
            whole = (std::uint32_t) window[i] == nextRampValue ((std::uint32_t) window[i - 1]);
        ++(whole ? wholeWindows : brokenWindows);
    }
    // The flag must be set before the join, or the audio loop would never end. The checks follow
    // the join, so the thread has finished before any of them can fail.
    stop = true;
    audio.join();
    EXPECT_EQ (brokenWindows, 0);
    EXPECT_GE (wholeWindows, 500) << refusals << " refusals";
    EXPECT_GE (prepares.load(), 5);
}

// Blocks of up to 700 stay well inside a window of 4096, while those of up to 9000 can exceed the
// whole ring of 8192.
INSTANTIATE_TEST_SUITE_P (Blocks, SpectrumAnalyserHandOver, ::testing::Values (700, 9000));
} // namespace
} // namespace corvane::dsp
