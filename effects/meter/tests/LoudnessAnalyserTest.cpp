/*
 * Feeds synthetic signals straight into a LoudnessAnalyser, with no plug-in around it, and checks
 * what readings() reports afterwards. Most tests run at 48 kHz and count in 100 ms blocks of 4800
 * frames, the step in which the windows, the history and the loudness range advance. Expected
 * values come from arithmetic on the signal, from a second analyser or a separate true-peak
 * detector given the same samples, or from recorded numbers. An analyser has to be prepared for
 * its sample rate before it is fed.
 */
#include "effects/meter/LoudnessAnalyser.h"
#include "effects/meter/tests/MeterSignals.h"
#include "testing/AllocationCounter.h"
#include "testing/OutputRecordings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace corvane::meter
{
namespace
{
using testing::feedSilentBlocks;
using testing::feedStereo;
using testing::sine;

// 4800 samples are 100 ms at this rate, so a loop over such blocks counts tenths of a second.
constexpr double rate = 48000.0;

// An amplitude of 0.1 peaks at -20 dBFS, and its RMS lies 3.01 dB lower, at -23.01. Loudness adds
// the power of both channels, which gives those 3.01 dB back, so the pair reads -20 LUFS.
TEST (LoudnessAnalyser, ASineInBothChannelsReadsItsLevelEverywhere)
{
    LoudnessAnalyser analyser;
    analyser.prepare (rate);
    // Four seconds are enough to fill the three-second short-term window with the settled tone.
    feedStereo (analyser, sine (rate, 997.0, 0.1, 48000 * 4));
    const auto& r = analyser.readings();
    EXPECT_EQ (r.channels, 2);
    EXPECT_NEAR (r.momentary, -20.0, 0.1);
    EXPECT_NEAR (r.shortTerm, -20.0, 0.1);
    EXPECT_NEAR (r.integrated, -20.0, 0.1);
    EXPECT_NEAR (r.rmsLeft, -23.01, 0.05);
    EXPECT_NEAR (r.rmsRight, -23.01, 0.05);
    EXPECT_NEAR (r.peakLeft, -20.0, 0.05);
    EXPECT_NEAR (r.truePeakRight, -20.0, 0.05);
    EXPECT_TRUE (r.stereoValid);
    // Equal channels correlate perfectly and differ in nothing, hence a width of zero.
    EXPECT_NEAR (r.correlation, 1.0, 1e-9);
    EXPECT_NEAR (r.width, 0.0, 1e-6);
    EXPECT_EQ (r.scopeCount, Readings::scopePoints);
    EXPECT_NEAR (r.elapsed, 4.0, 1e-12);

    // The spectrum's largest band holds the sine, within the Hann window's scalloping.
    ASSERT_TRUE (r.spectrumReady);
    int loudest = 0;
    for (int b = 1; b < Readings::bands; ++b)
        if (r.spectrum[(std::size_t) b] > r.spectrum[(std::size_t) loudest])
            loudest = b;
    // The bands divide 20 Hz to 20 kHz into 128 steps of equal ratio. For 997 Hz the index is 128
    // * log (997 / 20) / log (1000), about 72.4, so band 72 should win; it runs from about 974 to
    // 1028 Hz.
    const double bandLow = 20.0 * std::pow (1000.0, loudest / 128.0);
    const double bandHigh = 20.0 * std::pow (1000.0, (loudest + 1) / 128.0);
    // The two bounds together admit band 72 alone: band 71 ends near 974 Hz, below 985, and band
    // 73 starts near 1028 Hz, above 1010.
    EXPECT_LE (bandLow, 1010.0);
    EXPECT_GE (bandHigh, 985.0);
    EXPECT_NEAR (r.spectrum[(std::size_t) loudest], -20.0, 1.5);
    EXPECT_LT (r.spectrum[20], -80.0); // about 60 Hz
}

// The range is taken from short-term values one second apart, at blocks 30, 40 and 50. It needs
// two of them to span anything, so it becomes valid at block 40, ten blocks after the short-term
// loudness itself.
TEST (LoudnessAnalyser, TheLoudnessRangeTakesOneShortTermValueASecondFromThreeSecondsOn)
{
    LoudnessAnalyser analyser;
    analyser.prepare (rate);
    // A level that climbs every block, so each entry differs from the one before.
    for (int block = 1; block <= 50; ++block)
    {
        // Each block is 1.05 times the last, 0.42 dB louder. The windows ending at blocks 30 and
        // 40 therefore differ by ten such steps, about 4.2 dB, well over the 1 dB asked for below.
        feedStereo (analyser, sine (rate, 997.0, 0.01 * std::pow (1.05, block), 4800));
        const auto& r = analyser.readings();
        SCOPED_TRACE (block);
        EXPECT_EQ (r.shortTermValid, block >= 30);
        EXPECT_EQ (r.loudnessRangeValid, block >= 40);
        if (block == 39)
        {
            // Block 39 is the last one before the second entry, so an entry taken per block
            // instead of per second would show here as a range above zero.
            EXPECT_EQ (r.loudnessRange, 0.0); // one entry
        }
        if (block >= 40)
        {
            EXPECT_GT (r.loudnessRange, 1.0);
        }
    }
}

// The integrated value is a plain mean over the elapsed time: silent blocks count in it and no
// gate drops them, so it has to fall with each one. The momentary value looks back four blocks and
// forgets the tone entirely.
TEST (LoudnessAnalyser, SilenceEmptiesTheMomentaryWindowWhileTheIntegratedMeanKeepsFalling)
{
    LoudnessAnalyser analyser;
    analyser.prepare (rate);
    feedStereo (analyser, sine (rate, 997.0, 0.5, 48000));
    const double loud = analyser.readings().integrated;
    double previous = loud;
    for (int block = 1; block <= 10; ++block)
    {
        feedSilentBlocks (analyser, 1);
        const auto& r = analyser.readings();
        EXPECT_LT (r.integrated, previous) << block;
        previous = r.integrated;
        // From the fifth silent block on, the four-block window holds neither the tone nor the
        // first silent block, in which the weighting filters still ring. What is left reads as the
        // floor of -120.
        if (block >= 5)
        {
            EXPECT_EQ (r.momentary, -120.0) << block;
        }
    }
    // The same energy spread over twice the time is half the mean power, 3.01 dB less.
    EXPECT_NEAR (previous, loud - 10.0 * std::log10 (2.0), 0.05); // one second of sound, one of silence
}

// The factor is the number of 100 ms blocks behind one history point, so a full history of 128
// points takes 128 * factor blocks: 2.34375 * 128 = 300.
struct HistoryCase
{
    double factor;
    int blocksForAFullHistory; // after the first three, which fill the momentary window
};

class HistoryLength : public ::testing::TestWithParam<HistoryCase>
{
};

TEST_P (HistoryLength, OneHundredAndTwentyEightPointsSpanTheChosenTime)
{
    const auto [factor, blocks] = GetParam();
    LoudnessAnalyser analyser;
    analyser.prepare (rate);
    analyser.setHistoryLength (factor);
    // Stops one block short of the full count. With a factor of 2.34375 that is 302 blocks, and
    // the 303rd must bring the last point.
    feedSilentBlocks (analyser, 3 + blocks - 1);
    EXPECT_EQ (analyser.readings().historyCount, 127);
    analyser.setHistoryLength (factor); // the same factor again clears nothing
    feedSilentBlocks (analyser, 1);
    EXPECT_EQ (analyser.readings().historyCount, 128);
    EXPECT_EQ (analyser.readings().history.front(), -120.0f);
}

// The block counts stand for 12.8, 30, 60 and 120 seconds. The fractional factors check that the
// remainder of a point is carried into the next one; dropping it would make the count drift away
// from 128.
INSTANTIATE_TEST_SUITE_P (Factors, HistoryLength,
                          ::testing::Values (HistoryCase { 1.0, 128 }, HistoryCase { 2.34375, 300 },
                                             HistoryCase { 4.6875, 600 }, HistoryCase { 9.375, 1200 }));

// With a factor of 2, blocks 1 to 3 yield no point because the momentary window is still filling,
// and blocks 4 and 5 are averaged into one. The newest point sits at the back of the history.
TEST (LoudnessAnalyser, AHistoryPointIsTheMeanOfItsBlocksAndANewFactorClearsThem)
{
    LoudnessAnalyser analyser;
    analyser.prepare (rate);
    analyser.setHistoryLength (2.0);
    feedStereo (analyser, sine (rate, 997.0, 0.1, 4800 * 5));
    ASSERT_EQ (analyser.readings().historyCount, 1); // blocks 4 and 5
    EXPECT_NEAR (analyser.readings().history.back(), -20.0f, 0.1f);
    analyser.setHistoryLength (1.0);
    EXPECT_EQ (analyser.readings().historyCount, 0);
    EXPECT_EQ (analyser.readings().history.back(), -120.0f);
    // The emptied history has to reach whoever polls for news, although no further audio has been
    // processed.
    EXPECT_TRUE (analyser.hasNewReadings());
}

// Pairs a ballistics index with the seconds the sample peak takes to fall by 24 dB.
class Ballistics : public ::testing::TestWithParam<std::pair<int, double>>
{
};

TEST_P (Ballistics, TheSamplePeakFalls24DecibelsInTheFallTimeAndTheTruePeakHolds)
{
    const auto [index, seconds] = GetParam();
    LoudnessAnalyser analyser;
    analyser.prepare (rate);
    analyser.setBallistics (index);
    // A full-scale last sample of the first block, then silence for the fall time.
    std::vector<float> click (4800, 0.0f);
    // With the click on the very last sample, the peak stands at 0 dB when the block ends, and the
    // fall is timed from the first silent sample.
    click.back() = 1.0f;
    analyser.process (click.data(), click.data(), 2, 4800);
    const double held = analyser.readings().truePeakLeft;
    EXPECT_GE (held, 0.0);
    // One block is a tenth of a second, so 0.3 s becomes 3 blocks. Rounding keeps a product just
    // under a whole number from losing a block.
    feedSilentBlocks (analyser, (int) std::lround (seconds * 10.0));
    EXPECT_NEAR (analyser.readings().peakLeft, -24.0, 0.01);
    // Exact equality: neither the silence nor what the interpolator still puts out after the click
    // may move the held value. Another three seconds change nothing, and reset() brings it back to
    // the floor.
    EXPECT_EQ (analyser.readings().truePeakLeft, held);
    feedSilentBlocks (analyser, 30);
    EXPECT_EQ (analyser.readings().truePeakLeft, held);
    analyser.reset();
    EXPECT_EQ (analyser.readings().truePeakLeft, -120.0);
}

// Index 7 has no setting of its own and is expected to behave like index 1, with a fall of one
// second.
INSTANTIATE_TEST_SUITE_P (FallTimes, Ballistics,
                          ::testing::Values (std::pair { 0, 0.3 }, std::pair { 1, 1.0 }, std::pair { 2, 3.0 },
                                             std::pair { 7, 1.0 }));

// A NaN or infinity that got into a recursive filter or a running sum would stay there and spoil
// the later readings, so such a sample has to be replaced before any of them sees it.
TEST (LoudnessAnalyser, NonFiniteSamplesAreCountedPerSampleAndChannelAndReadAsSilence)
{
    LoudnessAnalyser analyser;
    analyser.prepare (rate);
    auto left = sine (rate, 997.0, 0.1, 48000);
    auto right = left;
    left[10] = std::numeric_limits<float>::quiet_NaN();
    left[11] = std::numeric_limits<float>::infinity();
    // Frame 11 is bad in both channels and counts twice: with left 10 and right 9000 that makes
    // the four expected.
    right[11] = -std::numeric_limits<float>::infinity();
    right[9000] = std::numeric_limits<float>::quiet_NaN();
    analyser.process (left.data(), right.data(), 2, 48000);
    const auto& r = analyser.readings();
    EXPECT_EQ (r.nonFiniteCount, 4u);
    for (const double value :
         { r.integrated, r.momentary, r.shortTerm, r.loudnessRange, r.rmsLeft, r.rmsRight, r.peakLeft,
           r.truePeakLeft, r.truePeakRight, r.correlation, r.width })
        EXPECT_TRUE (std::isfinite (value));
    for (const float band : r.spectrum)
        EXPECT_TRUE (std::isfinite (band));
    // The sine's own peaks; the gaps the silenced samples cut may ring above them.
    EXPECT_GE (r.truePeakLeft, -20.05);
    EXPECT_LT (r.truePeakLeft, -18.0);
}

// A null right pointer makes the call mono even though it says two channels. The right RMS drops
// to the floor at once, while the right peak keeps falling at its usual speed.
TEST (LoudnessAnalyser, AMonoCallFeedsTheRightChannelSilence)
{
    LoudnessAnalyser analyser;
    analyser.prepare (rate);
    const auto samples = sine (rate, 997.0, 0.1, 9600);
    analyser.process (samples.data(), samples.data(), 2, 4800);
    const double rightPeak = analyser.readings().peakRight;
    analyser.process (samples.data(), nullptr, 2, 4800); // no right samples: mono
    const auto& r = analyser.readings();
    EXPECT_EQ (r.channels, 1);
    EXPECT_FALSE (r.stereoValid);
    EXPECT_EQ (r.rmsRight, -120.0);
    EXPECT_LT (r.peakRight, rightPeak);
    // With the one-second fall, a 100 ms block takes 2.4 dB off, which stays inside the 3 dB
    // allowed here.
    EXPECT_GT (r.peakRight, rightPeak - 3.0); // falling from where it was
}

TEST (LoudnessAnalyser, AnUnsupportedRateAnalysesNothing)
{
    // NaN is a case of its own because every ordering comparison with it is false, so a range
    // check has to be written to refuse it.
    for (const double unsupported : { 0.0, 7999.0, 384001.0, std::numeric_limits<double>::quiet_NaN() })
    {
        LoudnessAnalyser analyser;
        analyser.prepare (48000.0);
        // Preparing at a supported rate first shows that the second call also switches off an
        // analyser that was ready to run.
        analyser.prepare (unsupported);
        EXPECT_EQ (analyser.readings().sampleRate, 0.0);
        feedStereo (analyser, sine (48000.0, 997.0, 0.1, 9600));
        EXPECT_EQ (analyser.readings().elapsed, 0.0) << unsupported;
        EXPECT_EQ (analyser.readings().channels, 0) << unsupported;
    }
}

// Hosts choose their own block sizes, so the analyser has to keep its 100 ms boundaries across
// calls. Exact equality demands that the same operations run in the same order however the samples
// arrive.
TEST (LoudnessAnalyser, ReadingsDoNotDependOnHowTheAudioIsCutIntoBlocks)
{
    const auto samples = sine (rate, 3100.0, 0.7, 48000 * 2);
    auto other = samples;
    // A slowly turning gain makes the channels differ, so correlation, width and the right-hand
    // readings have something of their own to compare.
    for (std::size_t i = 0; i < other.size(); ++i)
        other[i] *= (float) std::cos (i * 0.001);
    LoudnessAnalyser whole, pieces;
    whole.prepare (rate);
    pieces.prepare (rate);
    whole.process (samples.data(), other.data(), 2, (int) samples.size());
    // The sizes run 1, 4, 13, 40, 121, 364, 72 and so on, between 1 and 1021, so the cuts fall all
    // over the 100 ms blocks. The position moves on by the old size before the next one is worked
    // out.
    for (std::size_t done = 0, size = 1; done < samples.size(); done += size, size = size * 3 % 1021 + 1)
    {
        const auto count = std::min (size, samples.size() - done);
        pieces.process (samples.data() + done, other.data() + done, 2, (int) count);
    }
    const auto &a = whole.readings(), &b = pieces.readings();
    EXPECT_EQ (a.integrated, b.integrated);
    EXPECT_EQ (a.shortTerm, b.shortTerm);
    EXPECT_EQ (a.momentary, b.momentary);
    EXPECT_EQ (a.rmsLeft, b.rmsLeft);
    EXPECT_EQ (a.rmsRight, b.rmsRight);
    EXPECT_EQ (a.truePeakLeft, b.truePeakLeft);
    EXPECT_EQ (a.truePeakRight, b.truePeakRight);
    EXPECT_EQ (a.peakRight, b.peakRight);
    EXPECT_EQ (a.peakLeft, b.peakLeft);
    EXPECT_EQ (a.correlation, b.correlation);
    EXPECT_EQ (a.width, b.width);
    EXPECT_EQ (a.history, b.history);
    EXPECT_EQ (a.spectrum, b.spectrum);
    EXPECT_EQ (a.scope, b.scope);
}

// The detector here interpolates each sample from start to end. The largest estimate so far is
// what the analyser must report after each block, to the last bit.
TEST (LoudnessAnalyser, TheHeldTruePeakEqualsTheAlwaysInterpolatedOneAsSignalsRiseFallAndRiseAgain)
{
    // Left: 12 kHz at 45 degrees, whose samples sit 3 dB under its peak, falling and rising again
    // past the held true peak while its samples stay under it. Right: a tone, silence, and while
    // the left is quiet too two equal samples ending a piece of the analyser (the peak between
    // them comes out in the next, silent piece), then the tone again.
    constexpr int segment = 7000, length = 5 * segment;
    // On the left, the level of 0.6 has samples of about 0.42, below the 0.5 already held, yet its
    // true peak passes it. A shortcut that looked at sample values alone would miss that rise, and
    // again the one to 0.65.
    const double leftLevels[] = { 0.5, 0.1, 0.6, 0.2, 0.65 }, rightLevels[] = { 0.3, 0.05, 0.0, 0.0, 0.35 };
    std::vector<float> left ((std::size_t) length), right ((std::size_t) length);
    for (int i = 0; i < length; ++i)
    {
        const int part = i / segment;
        left[(std::size_t) i] =
            (float) (leftLevels[part] * std::sin (2.0 * M_PI * 12000.0 * i / rate + M_PI / 4.0));
        right[(std::size_t) i] = (float) (rightLevels[part] * std::sin (2.0 * M_PI * 1000.0 * i / rate));
    }
    // Pieces end every 256 frames within a 100 ms block.
    const int click = 5 * 4800 + 3 * 256;
    // These are samples 24766 and 24767, in the silent fourth segment of the right channel. The
    // curve through two equal neighbours of 0.9 rises above both, halfway between them.
    right[(std::size_t) click - 2] = right[(std::size_t) click - 1] = 0.9f;

    limiter::TruePeakDetector always;
    std::vector<double> estimatesLeft ((std::size_t) length), estimatesRight ((std::size_t) length);
    always.feedChannels (left.data(), right.data(), length, estimatesLeft.data(), estimatesRight.data());
    // Repeats the analyser's own conversion, with the floor of -120 dB at 1e-6, so the results can
    // be compared exactly.
    const auto level = [] (double linear) { return linear > 1e-6 ? 20.0 * std::log10 (linear) : -120.0; };

    LoudnessAnalyser analyser;
    analyser.prepare (rate);
    double heldLeft = 0.0, heldRight = 0.0;
    // Whole blocks only: seven of them cover 33600 of the 35000 samples.
    for (int done = 0; done + 4800 <= length; done += 4800)
    {
        analyser.process (left.data() + done, right.data() + done, 2, 4800);
        for (int i = done; i < done + 4800; ++i)
        {
            heldLeft = std::max (heldLeft, estimatesLeft[(std::size_t) i]);
            heldRight = std::max (heldRight, estimatesRight[(std::size_t) i]);
        }
        ASSERT_EQ (analyser.readings().truePeakLeft, level (heldLeft)) << "block ending " << done + 4800;
        ASSERT_EQ (analyser.readings().truePeakRight, level (heldRight)) << "block ending " << done + 4800;
    }
    // The signal really does what the case is about: the rises pass the held peaks in between.
    EXPECT_GT (heldLeft, 0.64);
    EXPECT_GT (heldRight, 0.95);
}

TEST (LoudnessAnalyser, ReadingsKeepThePlainPerSampleLoopsRoundings)
{
    // Recorded from the loop that filtered one channel and one sample at a time, before the
    // channels ran side by side: any change of rounding in the loop shows here.
    const double fortyFour = 44100.0;
    auto left = sine (fortyFour, 997.0, 0.5, 44100 * 4);
    auto right = sine (fortyFour, 61.0, 0.4, 44100 * 4);
    // Some of the left channel is mixed into the right with a slowly changing gain, which keeps
    // correlation and width away from trivial values.
    for (std::size_t i = 0; i < right.size(); ++i)
        right[i] += 0.3f * left[i] * (float) std::cos (i * 0.0003);
    LoudnessAnalyser analyser;
    analyser.prepare (fortyFour);
    analyser.setBallistics (0);
    analyser.process (left.data(), right.data(), 2, (int) left.size());
    const auto& r = analyser.readings();
    // Hexadecimal literals spell out each double exactly, with no decimal rounding between the
    // recording and the comparison. This one is about -7.79.
    EXPECT_EQ (r.integrated, -0x1.f299f1cbf428bp+2);
    EXPECT_EQ (r.shortTerm, -0x1.f2a89e6ad2fdap+2);
    EXPECT_EQ (r.momentary, -0x1.f4248386e1277p+2);
    EXPECT_EQ (r.rmsLeft, -0x1.21066a28653dap+3);
    EXPECT_EQ (r.rmsRight, -0x1.5bbd9039d6982p+3);
    EXPECT_EQ (r.peakLeft, -0x1.827f95b8936dap+2);
    EXPECT_EQ (r.peakRight, -0x1.78b8026b71a8ap+2);
    EXPECT_EQ (r.correlation, -0x1.204ffc5a2fe0fp-3);
    EXPECT_EQ (r.width, 0x1.c713d97231441p+6);
    EXPECT_EQ (r.truePeakLeft, -0x1.8151824c7587fp+2);
    EXPECT_EQ (r.truePeakRight, -0x1.4c621c7c09c04p+2);
    // Bands from the sines' own down to the window's far leakage, each rounding of the transform.
    const std::pair<std::size_t, float> bands[] = {
        { 0, -0x1.b6d0c4p+5f },  { 7, -0x1.721d28p+5f },  { 14, -0x1.f8b5a6p+4f }, { 21, -0x1.732ac2p+3f },
        { 28, -0x1.53f074p+5f }, { 35, -0x1.18e27ep+6f }, { 42, -0x1.6076eap+6f }, { 49, -0x1.961c2p+6f },
        { 56, -0x1.c51d26p+6f }, { 63, -0x1.baca2ep+6f }, { 70, -0x1.1145d8p+6f }, { 77, -0x1.9e96fp+6f },
    };
    for (const auto& [band, level] : bands)
        EXPECT_EQ (r.spectrum[band], level) << band;
}

// Processing, changing settings and resetting may all happen on the audio thread, where waiting
// for the heap or a lock can cause a dropout.
TEST (LoudnessAnalyser, ProcessingAllocatesAndLocksNothing)
{
    LoudnessAnalyser analyser;
    analyser.prepare (rate);
    const auto samples = sine (rate, 997.0, 0.3, 48000);
    // Counting starts here, after prepare() and the test signal have made their own allocations.
    corvane::testing::CountingScope scope;
    for (int i = 0; i < 3; ++i)
    {
        analyser.process (samples.data(), samples.data(), 2, 48000); // spectra included
        analyser.setBallistics (i);
        analyser.setHistoryLength (1.0 + i);
        analyser.process (samples.data(), nullptr, 1, 777);
        analyser.reset();
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}

// Recorded before the K-weighting stages moved onto the shared biquad: momentary and short-term
// loudness of every block of the recordings' stimulus.
TEST (LoudnessAnalyser, LoudnessStaysWithTheRecording)
{
    // Thirty blocks are three seconds, so the last one is the first with a full short-term window;
    // the earlier ones record how the windows fill.
    const int blocks = 30, blockLength = 4800;
    const auto stimulus = corvane::testing::recordingStimulus (blocks * blockLength);
    LoudnessAnalyser analyser;
    analyser.prepare (rate);
    // The buffer serves as a table with one column per block: momentary loudness in channel 0,
    // short-term in channel 1.
    juce::AudioBuffer<float> loudness (2, blocks);
    for (int b = 0; b < blocks; ++b)
    {
        analyser.process (stimulus.getReadPointer (0, b * blockLength),
                          stimulus.getReadPointer (1, b * blockLength), 2, blockLength);
        loudness.setSample (0, b, (float) analyser.readings().momentary);
        loudness.setSample (1, b, (float) analyser.readings().shortTerm);
    }
    corvane::testing::expectMatchesRecording (loudness, __FILE__, "meter-loudness", 1e-6f);
}
} // namespace
} // namespace corvane::meter
