/*
 * Feeds MapAnalyser known signals and checks the frames it publishes: their timing, band levels,
 * centroids, input peak, gain reduction and place in the snapshot. Each test calls prepare before
 * its first push, since the sample rate sets the hop and so how many samples lead to a frame. The
 * sample counts in the tests are worked out from that hop and from the window length, so changing
 * either moves the expected frame counts. The last test takes the sample-by-sample path as its
 * reference and holds the block path to it bit for bit.
 */
#include "effects/dynamics/deesser/engine/MapAnalyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace corvane::deesser
{
namespace
{
using Frame = MapAnalyser::Frame;

// The phase starts at zero on each call, so two calls in a row do not join into one sine. The
// amplitude of 0.5 is what the peak check expects. The output channels equal the input ones: gain
// is handed to the analyser but not applied to the sound.
void pushSine (MapAnalyser& map, double frequency, double rate, int samples, float gain = 1.0f)
{
    for (int i = 0; i < samples; ++i)
    {
        const auto x = (float) (0.5 * std::sin (2.0 * M_PI * frequency * i / rate));
        map.push (x, x, x, x, gain);
    }
}

Frame newest (const MapAnalyser& map)
{
    return map.snapshot().back();
}

TEST (MapAnalyser, HopAndTopFollowTheSampleRate)
{
    // The figures fit rate / 20 with the fraction dropped (22050 / 20 = 1102.5 gives 1102) and the
    // smaller of 16 kHz and 0.45 times the rate (0.45 * 22050 = 9922.5).
    struct Case
    {
        double rate;
        int hop;
        double top;
    } cases[] = { { 44100.0, 2205, 16000.0 }, { 48000.0, 2400, 16000.0 }, { 22050.0, 1102, 9922.5 } };
    auto map = std::make_unique<MapAnalyser>();
    // One analyser goes through all three rates, so prepare has to work out both figures anew each
    // time.
    for (const auto& c : cases)
    {
        map->prepare (c.rate);
        EXPECT_EQ (map->hopSize(), c.hop) << c.rate;
        EXPECT_EQ (map->topFrequency(), c.top) << c.rate;
    }
}

TEST (MapAnalyser, NoFrameBeforeAWholeWindowThenOnePerHop)
{
    auto map = std::make_unique<MapAnalyser>();
    map->prepare (8000.0); // hop 400, well under the window
    // One sample short of the 2048 the window holds. The single push further down completes it,
    // and the next frame is due 400 samples later, at 2448.
    pushSine (*map, 1500.0, 8000.0, 2047);
    EXPECT_EQ (map->framesPublished(), 0u);
    for (const auto& frame : map->snapshot())
        ASSERT_TRUE (std::all_of (frame.begin(), frame.end(), [] (float v) { return v == 0.0f; }));
    pushSine (*map, 1500.0, 8000.0, 1);
    EXPECT_EQ (map->framesPublished(), 1u);
    pushSine (*map, 1500.0, 8000.0, 399);
    EXPECT_EQ (map->framesPublished(), 1u);
    pushSine (*map, 1500.0, 8000.0, 1);
    EXPECT_EQ (map->framesPublished(), 2u);
}

TEST (MapAnalyser, SilenceGivesTheFloorAndNoCentroid)
{
    auto map = std::make_unique<MapAnalyser>();
    map->prepare (48000.0);
    for (int i = 0; i < 4800; ++i)
        map->push (0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_EQ (map->framesPublished(), 2u);
    const auto frame = newest (*map);
    for (int t = 0; t < MapAnalyser::bandCount; ++t)
        EXPECT_NEAR (frame[(size_t) t], -120.0f, 1e-4f) << t;
    // Silence has no energy to weigh the frequencies by, so the centroid must be exactly 0; the
    // NaN of a 0 / 0 would fail here.
    EXPECT_EQ (frame[MapAnalyser::inputCentroid], 0.0f);
    EXPECT_EQ (frame[MapAnalyser::outputCentroid], 0.0f);
    EXPECT_EQ (frame[MapAnalyser::inputPeak], 0.0f);
    EXPECT_EQ (frame[MapAnalyser::reductionDb], 0.0f);
}

TEST (MapAnalyser, ADippingGainIsTheFramesReductionAndOnlyThatFrames)
{
    auto map = std::make_unique<MapAnalyser>();
    map->prepare (48000.0);
    pushSine (*map, 5000.0, 48000.0, 2400);
    ASSERT_EQ (map->framesPublished(), 1u);
    // 1000 + 1 + 1399 = 2400 samples make one hop, with a gain of 0.5 on a single one. The frame
    // must show -20 log10 (0.5) = 6.02 dB, so it keeps the lowest gain; an average over the hop
    // would come out near 0 dB.
    pushSine (*map, 5000.0, 48000.0, 1000);
    pushSine (*map, 5000.0, 48000.0, 1, 0.5f);
    pushSine (*map, 5000.0, 48000.0, 1399);
    ASSERT_EQ (map->framesPublished(), 2u);
    EXPECT_NEAR (newest (*map)[MapAnalyser::reductionDb], 6.02f, 0.01f);
    EXPECT_NEAR (newest (*map)[MapAnalyser::inputPeak], 0.5f, 1e-3f);
    // A hop at gain 1 must read exactly 0 dB, which fails if the lowest gain is carried over from
    // the frame before.
    pushSine (*map, 5000.0, 48000.0, 2400);
    EXPECT_EQ (newest (*map)[MapAnalyser::reductionDb], 0.0f);
}

TEST (MapAnalyser, ASinePutsItsBandHighestAndTheCentroidOnIt)
{
    auto map = std::make_unique<MapAnalyser>();
    map->prepare (48000.0);
    pushSine (*map, 5000.0, 48000.0, 4800);
    const auto frame = newest (*map);
    const auto loudest =
        (int) (std::max_element (frame.begin(), frame.begin() + MapAnalyser::bandCount) - frame.begin());
    // The top is 16 kHz at this rate, so 48 bands split 1 to 16 kHz in equal ratios. 48 * log16
    // (5) = 27.86 puts 5 kHz in band 27, about 4757 to 5040 Hz.
    const double low = 1000.0 * std::pow (16.0, loudest / 48.0),
                 high = 1000.0 * std::pow (16.0, (loudest + 1) / 48.0);
    // A band reaches from the bin under its lower edge to the bin over its upper one.
    const double bin = 48000.0 / 2048.0;
    EXPECT_LE (low - bin, 5000.0);
    EXPECT_GE (high + bin, 5000.0);
    // 5000 / 23.44 = 213.3, so the sine lies between two bins and the centroid gets one bin of
    // leeway.
    EXPECT_NEAR (frame[MapAnalyser::inputCentroid], 5000.0f, bin);
    EXPECT_NEAR (frame[MapAnalyser::outputCentroid], 5000.0f, bin);
    EXPECT_LT (frame[0], frame[(size_t) loudest] - 60.0f) << "1 kHz is far from the sine";
}

TEST (MapAnalyser, ASnapshotPutsTheFramesInOrderAtItsEnd)
{
    auto map = std::make_unique<MapAnalyser>();
    map->prepare (8000.0);
    const auto pushHop = [&] (float peak)
    {
        // A single non-zero sample per hop, on the left input, marks the frame: its inputPeak
        // tells which hop it came from.
        for (int i = 0; i < 400; ++i)
            map->push (i == 0 ? peak : 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    };
    for (int i = 0; i < MapAnalyser::windowSize; ++i)
        map->push (0.0f, 0.0f, 0.0f, 0.0f, 1.0f); // the window fills and frame 1 arrives
    ASSERT_EQ (map->framesPublished(), 1u);
    for (int i = 1; i <= 4; ++i)
        pushHop (0.1f * i);
    auto frames = map->snapshot();
    // Five frames are out, so the places before them are unwritten and hold 0. A published silent
    // frame would hold the -120 dB floor in this band, which tells the two apart.
    for (int i = 0; i < MapAnalyser::frameCount - 5; ++i)
        ASSERT_EQ (frames[(size_t) i][MapAnalyser::bandCount - 1], 0.0f) << i;
    for (int i = 1; i <= 4; ++i)
        EXPECT_FLOAT_EQ (frames[(size_t) (MapAnalyser::frameCount - 5 + i)][MapAnalyser::inputPeak],
                         0.1f * i);

    // These hops push out the five earlier frames: 1 + 4 + 200 = 205 published. The first new peak
    // is 0.001 while the 0.4 of the hop before is still inside the 2048-sample window, so
    // inputPeak must cover the frame's own hop alone.
    for (int i = 0; i < MapAnalyser::frameCount; ++i)
        pushHop (0.001f * (i + 1));
    frames = map->snapshot();
    EXPECT_EQ (map->framesPublished(), 205u);
    for (int i = 0; i < MapAnalyser::frameCount; ++i)
        ASSERT_FLOAT_EQ (frames[(size_t) i][MapAnalyser::inputPeak], 0.001f * (i + 1)) << i;
}
TEST (MapAnalyser, BlocksOfAnySizeGiveTheFramesOfOneSampleAtATime)
{
    // Over a window fill, many hops and ring ends, with non-finite samples and gain dips.
    constexpr int length = 30000;
    std::vector<float> inLeft (length), inRight (length), outLeft (length), outRight (length), gains (length);
    for (int i = 0; i < length; ++i)
    {
        inLeft[(size_t) i] =
            i % 977 == 3 ? NAN : (float) (0.4 * std::sin (i * 0.37) + 0.2 * std::sin (i * 1.91));
        inRight[(size_t) i] = i % 1511 == 8 ? INFINITY : (float) (0.3 * std::sin (i * 0.71));
        outLeft[(size_t) i] = 0.5f * inLeft[(size_t) i];
        outRight[(size_t) i] = 0.7f * inRight[(size_t) i];
        // Each dip goes 0.0001 lower than the last (0.4, 0.3999, ...), so that a dip credited to
        // the wrong frame shows in its reduction.
        gains[(size_t) i] =
            i % 3001 == 7 ? 0.4f - 0.0001f * (float) (i / 3001) : (i % 4003 == 9 ? NAN : 0.9f);
    }
    auto single = std::make_unique<MapAnalyser>();
    single->prepare (44100.0);
    for (size_t i = 0; i < (size_t) length; ++i)
        single->push (inLeft[i], inRight[i], outLeft[i], outRight[i], gains[i]);
    ASSERT_GT (single->framesPublished(), 10u);
    const auto expected = single->snapshot();

    // The small sizes spread a hop over many calls, while 5000 is more than two hops of 2205, so
    // one call has to publish several frames.
    for (const int block : { 2, 7, 64, 333, 2048, 5000 })
    {
        auto blocks = std::make_unique<MapAnalyser>();
        blocks->prepare (44100.0);
        for (int from = 0; from < length; from += block)
        {
            const auto at = (size_t) from;
            blocks->pushBlock (&inLeft[at], &inRight[at], &outLeft[at], &outRight[at], &gains[at],
                               std::min (block, length - from));
        }
        EXPECT_EQ (blocks->framesPublished(), single->framesPublished()) << block;
        const auto frames = blocks->snapshot();
        // Comparing bits tells 0 from -0 and lets identical NaNs match, which == would not.
        for (size_t f = 0; f < frames.size(); ++f)
            for (size_t v = 0; v < frames[f].size(); ++v)
                ASSERT_EQ (std::memcmp (&frames[f][v], &expected[f][v], sizeof (float)), 0)
                    << block << " frame " << f << " value " << v;
    }
}
} // namespace
} // namespace corvane::deesser
