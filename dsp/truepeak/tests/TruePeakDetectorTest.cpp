/*
 * Checks the true peak detector from three sides: its coefficients against known values, its
 * estimates against ffmpeg on generated WAV files, and its block forms against slower reference
 * paths. The per-frame feed is the base: feedBlock and feedChannels must match it bit for bit, and
 * feedChannels with a running maximum then serves as the reference for raiseChannelPeaks.
 * Detectors live across many blocks of varied length, so the history handed from one call to the
 * next is tested along with the sums. Random data comes from fixed seeds, so a failure repeats.
 * The ffmpeg comparison runs python3, sox and ffmpeg as external tools.
 */
#include "dsp/truepeak/TruePeakDetector.h"
#include "dsp/simd/tests/KernelForms.h"
#include "testing/AllocationCounter.h"
#include "testing/ReferenceTools.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <random>
#include <vector>

namespace corvane::limiter
{
namespace
{
using dsp::simd_test::forEachKernelForm;

// Phase p estimates the signal p quarters of a sample from tap 15 towards tap 16. Phase 0 is
// therefore a plain delay of 15 frames, and phases 1 and 3 mirror each other.
TEST (TruePeakDetector, TapsAreUnityGainWindowedSincPhases)
{
    const TruePeakDetector detector;
    // A bare sinc gives 0.9003 at a quarter sample and 0.3001 at three quarters; the window brings
    // these down slightly. The half-sample phase starts from 0.6366 in the same way, and its two
    // middle taps must be equal as they lie equally far from the point.
    EXPECT_NEAR (detector.coefficient (1, 15), 0.89942, 5e-6);
    EXPECT_NEAR (detector.coefficient (1, 16), 0.29745, 1e-5);
    EXPECT_NEAR (detector.coefficient (2, 15), 0.63410, 5e-6);
    EXPECT_DOUBLE_EQ (detector.coefficient (2, 15), detector.coefficient (2, 16));
    for (int j = 0; j < truePeakTaps; ++j)
    {
        SCOPED_TRACE (j);
        EXPECT_DOUBLE_EQ (detector.coefficient (3, j), detector.coefficient (1, 31 - j));
        EXPECT_NEAR (detector.coefficient (0, j), j == 15 ? 1.0 : 0.0, 1e-15);
        // Pins the tap-major layout for code that reads the raw array: tap 15 of phase 2 is
        // element 62, not 79 as it would be if stored phase by phase.
        EXPECT_EQ (detector.coefficients()[4 * j + 2], detector.coefficient (2, j));
    }
    for (int p = 0; p < truePeakPhases; ++p)
    {
        // A constant input must come out unchanged in each phase, or a steady level would read
        // differently depending on where between the samples it is estimated.
        double dc = 0.0;
        for (int j = 0; j < truePeakTaps; ++j)
            dc += detector.coefficient (p, j);
        EXPECT_NEAR (dc, 1.0, 1e-12) << "phase " << p;
    }
}

/** A mono 32-bit float WAV that Debian's python3 or sox made, and what Debian's ffmpeg reads as its
    largest true peak. */
class ReferenceFixtures : public ::testing::Test
{
protected:
    // A name not yet taken, so the recursive delete in TearDown removes nothing that was there
    // before the test.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("corvane-true-peak", "");

    // A fatal failure here makes GoogleTest skip the test body, so no tool is run against a
    // missing folder; TearDown still runs.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    static std::string run (const juce::StringArray& arguments) { return testing::runTool (arguments); }

    /** A sine faded in over 0.1 s: an abrupt start makes the reference's resampler ring. */
    juce::File sine (int rate, double frequency, double amplitude, double phase)
    {
        // The test makes its files for one rate before it reads them, two sines among them, so the
        // second needs a name of its own or it would overwrite the first.
        const auto file = folder.getNonexistentChildFile ("sine" + juce::String (rate), ".wav");
        // Writes one second of samples behind a minimal WAV header: format 3 is IEEE float, with
        // one channel, 4 bytes a frame and 32 bits a sample. The RIFF size is the data plus the 36
        // header bytes that follow the size field.
        const char* script = R"(
import math, struct, sys
path, rate, f, a, phase = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
n = rate
data = b''.join(struct.pack('<f', a * min(1.0, i / (0.1 * rate)) * math.sin(2 * math.pi * f * i / rate + phase)) for i in range(n))
header = b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt ' + struct.pack('<IHHIIHH', 16, 3, 1, rate, rate * 4, 4, 32)
open(path, 'wb').write(header + b'data' + struct.pack('<I', len(data)) + data)
)";
        // The values travel as decimal text. The phase gets 12 places because it decides where the
        // samples fall on the wave.
        run ({ "python3", "-c", script, file.getFullPathName(), juce::String (rate),
               juce::String (frequency, 6), juce::String (amplitude, 6), juce::String (phase, 12) });
        return file;
    }

    juce::File noise (int rate)
    {
        // One second of white noise at half scale with a linear fade-in of 0.1 s, matching the
        // sine's. The -R option keeps sox's random numbers the same from run to run.
        const auto file = folder.getNonexistentChildFile ("noise" + juce::String (rate), ".wav");
        auto arguments = juce::StringArray::fromTokens (
            "sox -R -n -r " + juce::String (rate) + " -c 1 -b 32 -e floating-point", false);
        // Added as one argument instead of through the token string, so a space in the temporary
        // path cannot split it. It must precede the effects, since sox takes the output file
        // before them.
        arguments.add (file.getFullPathName());
        arguments.addTokens ("synth 1 whitenoise vol 0.5 fade t 0.1 0 0", false);
        run (arguments);
        return file;
    }

    double ffmpegTruePeak (const juce::File& file) { return testing::ffmpegTruePeak (file, folder); }

    static std::vector<float> samples (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The reader takes ownership of the released stream; the true asks for the stream to be
        // deleted as well if the file cannot be opened as WAV.
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (file.createInputStream().release(), true));
        EXPECT_NE (reader, nullptr);
        // GoogleTest's ASSERT macros return void and cannot be used in a function with a result.
        // The empty vector makes the caller's length check fail instead.
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
    }
};

// The largest estimate over a whole file is compared with ffmpeg's reading in decibels; 0.05 dB
// allows a ratio of about 1.0058 either way.
TEST_F (ReferenceFixtures, LargestEstimateAgreesWithFfmpegWithinFiveHundredthsOfADecibel)
{
    for (const int rate : { 48000, 44100 })
    {
        struct Case
        {
            const char* name;
            juce::File file;
            double expected; // 0 when only the reference says
        };
        // The first sine is sampled at 0.707 of its peak on each sample, so only interpolation can
        // find the 1.0 between them. At 44100 Hz the 11025 Hz sine is also a quarter of the rate,
        // but with phase 0 its crests fall on samples; at 48000 Hz they drift across the sample
        // grid.
        const Case cases[] = {
            { "quarter-rate sine at 45 degrees", sine (rate, rate / 4.0, 1.0, M_PI / 4.0), 1.00005 },
            { "0.9 sine at 11025 Hz", sine (rate, 11025.0, 0.9, 0.0), 0.0 },
            { "white noise at 0.5", noise (rate), 0.0 },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << c.name << " at " << rate << " Hz");
            const auto audio = samples (c.file);
            // One second must give exactly rate samples, which catches a tool that failed or wrote
            // a short file before its peak is compared.
            ASSERT_EQ ((int) audio.size(), rate);
            TruePeakDetector detector;
            double largest = 0.0;
            for (const float x : audio)
            {
                // Both channels get the same sample, so the shared estimate is that of the mono
                // file.
                const double estimate = detector.feed (x, x);
                ASSERT_GE (estimate, std::abs ((double) x));
                largest = std::max (largest, estimate);
            }
            const double reference = ffmpegTruePeak (c.file);
            EXPECT_NEAR (20.0 * std::log10 (largest / reference), 0.0, 0.05)
                << "detector " << largest << ", ffmpeg " << reference;
            if (c.expected > 0.0)
            {
                EXPECT_NEAR (largest, c.expected, 2e-5);
            }
        }
    }
}

// Exact equality is the point here: the block form may compute frames side by side, but it must
// add the taps of each sum in the same order, as a different order can round differently.
TEST (TruePeakDetector, BlockFormEqualsThePerFrameFormBitForBit)
{
    // Declared outside the lambda, so a further kernel form continues the sequence with other data
    // while the whole run stays repeatable.
    std::mt19937 random (11);
    std::uniform_int_distribution<int> lengths (1, 4096);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    forEachKernelForm (
        [&]
        {
            for (const bool mono : { false, true })
            {
                SCOPED_TRACE (mono ? "one channel" : "two channels");
                // Kept for all 40 blocks, so a history or write index left wrong by one block
                // shows up in the next.
                TruePeakDetector perFrame, blockFloats, blockDoubles;
                for (int block = 0; block < 40; ++block)
                {
                    // Blocks of 1, 2 and 3 frames come first: they are far shorter than the
                    // 32-sample history, so their sums reach back over several calls.
                    const int n = block < 3 ? block + 1 : lengths (random);
                    std::vector<float> a ((std::size_t) n), b ((std::size_t) n);
                    for (int i = 0; i < n; ++i)
                    {
                        a[(std::size_t) i] = (float) uniform (random);
                        // In the mono case b repeats a for the per-frame and double forms while
                        // the float form gets null, so a null channel must equal a duplicated one.
                        b[(std::size_t) i] = mono ? a[(std::size_t) i] : (float) (0.3 * uniform (random));
                    }
                    // Widening a float to double is exact, so the three detectors see identical
                    // input.
                    const std::vector<double> da (a.begin(), a.end()), db (b.begin(), b.end());
                    std::vector<double> expected ((std::size_t) n), fromFloats ((std::size_t) n),
                        fromDoubles ((std::size_t) n);
                    for (int i = 0; i < n; ++i)
                        expected[(std::size_t) i] = perFrame.feed (a[(std::size_t) i], b[(std::size_t) i]);
                    blockFloats.feedBlock (a.data(), mono ? nullptr : b.data(), n, fromFloats.data());
                    blockDoubles.feedBlock (da.data(), db.data(), n, fromDoubles.data());
                    ASSERT_EQ (fromFloats, expected) << "block " << block << " of " << n;
                    ASSERT_EQ (fromDoubles, expected) << "block " << block << " of " << n;
                }
            }
        });
}

// A single detector returns the larger of its two channels. Feeding one signal to both sides turns
// it into the reference for that channel alone.
TEST (TruePeakDetector, EachChannelApartEqualsADetectorFedThatChannelAlone)
{
    std::mt19937 random (13);
    std::uniform_int_distribution<int> lengths (1, 1500);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    forEachKernelForm (
        [&]
        {
            TruePeakDetector left, right, both;
            for (int block = 0; block < 30; ++block)
            {
                const int n = block < 3 ? block + 1 : lengths (random);
                std::vector<float> a ((std::size_t) n), b ((std::size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    a[(std::size_t) i] = (float) uniform (random);
                    b[(std::size_t) i] = (float) (0.2 * uniform (random)); // far under a, so a mix-up shows
                }
                std::vector<double> expectedA ((std::size_t) n), expectedB ((std::size_t) n),
                    estimatesA ((std::size_t) n), estimatesB ((std::size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    expectedA[(std::size_t) i] = left.feed (a[(std::size_t) i], a[(std::size_t) i]);
                    expectedB[(std::size_t) i] = right.feed (b[(std::size_t) i], b[(std::size_t) i]);
                }
                both.feedChannels (a.data(), b.data(), n, estimatesA.data(), estimatesB.data());
                ASSERT_EQ (estimatesA, expectedA) << "block " << block << " of " << n;
                ASSERT_EQ (estimatesB, expectedB) << "block " << block << " of " << n;
            }
        });
}

// Compares the peaks after each block with a maximum taken over the estimates of feedChannels,
// with exact equality, so a frame wrongly ruled out by the bound shows up as a peak that is too
// low.
TEST (TruePeakDetector, RaisedPeaksEqualTheRunningMaximumOfEveryEstimate)
{
    // Levels that rise, fall under the held peaks and rise again, so pieces are skipped whole,
    // screened with and without frames to compute, and new peaks are set mid-piece.
    const double levels[] = { 0.3, 1.0, 0.05, 0.0, 0.4, 0.95, 0.02, 1.1, 0.6, 1.0 };
    std::mt19937 random (21);
    std::uniform_int_distribution<int> lengths (1, 700);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    forEachKernelForm (
        [&]
        {
            TruePeakDetector always, raised;
            // Both pairs carry on from block to block. The peaks passed in decide which estimates
            // can be skipped, so resetting them would leave the skipping barely tested.
            double heldA = 0.0, heldB = 0.0, peakA = 0.0, peakB = 0.0;
            {
                // A smooth swell to 0.935 holds that peak; in a later block, 32 samples of 0.4 signed
                // as the half-sample phase's taps, whose middle taps sum to about 0.925 and all to 0.946.
                std::vector<float> swell (500, 0.0f), pattern (80, 0.0f), silence (500, 0.0f);
                // Reaches 0.935 at sample 200 and is back at zero by sample 400. The 100 zeros
                // after it push the swell out of the 32-sample history, so the pattern block is
                // judged on its own samples.
                for (int i = 0; i < 400; ++i)
                    swell[(std::size_t) i] =
                        (float) (0.935 * 0.5 * (1.0 - std::cos (2.0 * M_PI * i / 400.0)));
                // Tap j reads the sample j frames back, so at frame 40 tap 0 meets element 40 and
                // tap 31 meets element 9. With the signs matched, each product is positive and the
                // sum is the largest that samples of 0.4 can give in this phase.
                for (int j = 0; j < truePeakTaps; ++j)
                    pattern[(std::size_t) (40 - j)] = always.coefficient (2, j) < 0.0 ? -0.4f : 0.4f;
                for (const auto* block : { &swell, &pattern })
                {
                    const int n = (int) block->size();
                    std::vector<double> estimates ((std::size_t) n), unused ((std::size_t) n);
                    always.feedChannels (block->data(), silence.data(), n, estimates.data(), unused.data());
                    raised.raiseChannelPeaks (block->data(), silence.data(), n, peakA, peakB);
                    for (const double e : estimates)
                        heldA = std::max (heldA, e);
                    ASSERT_EQ (peakA, heldA);
                    ASSERT_EQ (peakB, 0.0);
                }
                // Proves that the pattern set a new peak. The middle taps' 0.925 lies under the
                // held 0.935 while the full 0.946 lies over it, so a bound that left out the outer
                // taps would have missed it.
                ASSERT_GT (heldA, 0.94);
            }
            for (int block = 0; block < 60; ++block)
            {
                const int n = block < 3 ? block + 1 : lengths (random);
                // The ten levels repeat six times over the 60 blocks, so from the second pass on
                // they meet peaks already held from the loudest block.
                const double level = levels[block % std::size (levels)];
                std::vector<float> a ((std::size_t) n), b ((std::size_t) n);
                for (int i = 0; i < n; ++i)
                {
                    // 12 kHz at 48 kHz and 45 degrees: samples 3 dB under the peak between them.
                    a[(std::size_t) i] = (float) (level * std::sin (M_PI / 2.0 * i + M_PI / 4.0));
                    b[(std::size_t) i] = (float) (level * 0.7 * uniform (random));
                }
                std::vector<double> estimatesA ((std::size_t) n), estimatesB ((std::size_t) n);
                always.feedChannels (a.data(), b.data(), n, estimatesA.data(), estimatesB.data());
                for (int i = 0; i < n; ++i)
                {
                    heldA = std::max (heldA, estimatesA[(std::size_t) i]);
                    heldB = std::max (heldB, estimatesB[(std::size_t) i]);
                }
                raised.raiseChannelPeaks (a.data(), b.data(), n, peakA, peakB);
                ASSERT_EQ (peakA, heldA) << "block " << block << " of " << n;
                ASSERT_EQ (peakB, heldB) << "block " << block << " of " << n;
            }
            // No sample of a exceeds 0.935 (at level 1.1 the sine's samples are only about 0.778),
            // so a peak above 1.05 must come from between the samples.
            EXPECT_GT (heldA, 1.05);
        });
}

// The 50 frames fill the 32-sample history completely. After the reset the first frame is silent,
// so any -0.5 left behind would give an estimate above the fresh detector's 0.
TEST (TruePeakDetector, ResetForgetsTheHistory)
{
    TruePeakDetector used, fresh;
    for (int i = 0; i < 50; ++i)
        used.feed (0.9 * std::sin (i), -0.5);
    used.reset();
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ (used.feed (0.1 * i, 0.0), fresh.feed (0.1 * i, 0.0)) << i;
}

TEST (TruePeakDetector, FeedingAllocatesNothing)
{
    TruePeakDetector detector;
    // The buffers are made before the counting scope opens, so what it counts comes from the
    // detector's calls.
    std::vector<float> a (4096, 0.25f), b (4096, -0.5f);
    std::vector<double> estimates (4096);
    testing::CountingScope scope;
    for (int i = 0; i < 64; ++i)
        detector.feed (0.1 * i, -0.2);
    detector.feedBlock (a.data(), b.data(), 4096, estimates.data());
    // 37 frames is an odd count, so a kernel working on an even number of frames at once has a
    // remainder to handle, here with the second channel null.
    detector.feedBlock (a.data(), nullptr, 37, estimates.data());
    double peakA = 0.0, peakB = 0.0;
    detector.raiseChannelPeaks (a.data(), b.data(), 4096, peakA, peakB);
    detector.reset();
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::limiter
