/*
 * Builds pyramids from constant, spiked, clipped and empty samples and checks their level layout
 * and the peaks that range queries return. Most tests make their samples in memory. The last one
 * goes through a real file: sox synthesises a WAV, the decoder reads it, and the pyramid's
 * extremes over the whole range must match what sox reports for that same file. It therefore needs
 * a sox executable that can be started by name.
 */
#include "app/interchange/peaks/AudioPeakPyramid.h"

#include "app/project/wav/WavDecoding.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
// The buffer takes an int length, so frames must fit in an int.
DecodedSample makeSample (int channels, int64_t frames, float value)
{
    DecodedSample sample;
    sample.numChannels = channels;
    sample.numFrames = frames;
    sample.sampleRate = 48000.0;
    sample.audio.setSize (channels, (int) frames);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (sample.audio.getWritePointer (c), value, (int) frames);
    return sample;
}

// Collects both output streams because sox prints its stat report on standard error. A process
// that cannot start gives an empty string, which soxStat then reports as a missing label.
juce::String run (const juce::StringArray& args)
{
    juce::ChildProcess process;
    if (!process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (20000);
    return output;
}

// Reads the number after the colon on the first line that starts with label. A missing label fails
// the test but lets it run on with 0.
float soxStat (const juce::String& stats, const char* label)
{
    for (const auto& line : juce::StringArray::fromLines (stats))
        if (line.startsWith (label))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getFloatValue();
    ADD_FAILURE() << "sox gave no " << label;
    return 0.0f;
}

TEST (AudioPeakPyramid, LevelStepsAndBinCounts)
{
    struct Case
    {
        int64_t frames;
        int64_t steps[3];
        size_t bins[3];
    };
    // For 3000000 frames, bins of 1 or 2 frames would exceed a million, so level 0 uses 4 and has
    // 750000 bins. Dividing by 16 gives 46875, then 2929.7, and the partly filled last bin makes
    // that 2930. Likewise 17 frames need 2 bins of 16.
    const Case cases[] = {
        { 480000, { 1, 16, 256 }, { 480000, 30000, 1875 } },
        { 3000000, { 4, 64, 1024 }, { 750000, 46875, 2930 } },
        { 17, { 1, 16, 256 }, { 17, 2, 1 } },
    };
    for (const auto& c : cases)
    {
        const auto pyramid = AudioPeakPyramid::build (makeSample (1, c.frames, 0.25f));
        EXPECT_EQ (pyramid.frames, c.frames);
        ASSERT_EQ (pyramid.levels.size(), 3u) << c.frames;
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (pyramid.levels[i].samplesPerBin, c.steps[i]) << c.frames << " level " << i;
            EXPECT_EQ (pyramid.levels[i].bins.size(), c.bins[i]) << c.frames << " level " << i;
        }
    }
}

TEST (AudioPeakPyramid, EmptyInputsHaveNoLevels)
{
    EXPECT_TRUE (AudioPeakPyramid::build (DecodedSample {}).levels.empty());

    // The buffer still holds 1000 frames, but the declared count of 10 decides the pyramid's
    // length.
    auto declaredShorter = makeSample (1, 1000, 0.5f);
    declaredShorter.numFrames = 10;
    EXPECT_EQ (AudioPeakPyramid::build (declaredShorter).frames, 10);

    // Without channels the frame count is kept but there is nothing to reduce, so the query has to
    // cope with an empty level list.
    auto noChannels = makeSample (1, 1000, 0.5f);
    noChannels.numChannels = 0;
    const auto pyramid = AudioPeakPyramid::build (noChannels);
    EXPECT_EQ (pyramid.frames, 1000);
    EXPECT_TRUE (pyramid.levels.empty());
    EXPECT_EQ (pyramid.peakRange (0, 1000, 1.0), (AudioPeakPyramid::Bin { 0.0f, 0.0f }));
}

TEST (AudioPeakPyramid, QueriesPickTheCoarsestFittingLevel)
{
    // One spike at frame 300: only a level whose bin spans frames 256..511 sees it from 260.
    auto sample = makeSample (2, 480000, 0.0f);
    // Channel 0 stays silent, so finding the spike also shows that the channels are merged into
    // one range.
    sample.audio.setSample (1, 300, 0.9f);
    const auto pyramid = AudioPeakPyramid::build (sample);

    struct Case
    {
        int64_t start, end;
        double perPixel;
        AudioPeakPyramid::Bin expected;
    };
    // Whole bins are read, so a coarse level can report a peak outside the asked range. At 20
    // frames per pixel the bin size is 16, and 288 / 16 is bin 18, whose span includes frame 300
    // although the query stops at 290.
    const Case cases[] = {
        { 256, 260, 100000.0, { 0.0f, 0.9f } }, // level 2, one bin of 256 frames
        { 288, 290, 20.0, { 0.0f, 0.9f } },     // level 1, bin 288..303
        { 288, 290, 0.5, { 0.0f, 0.0f } },      // level 0, exact frames
        { 300, 299, 0.5, { 0.0f, 0.9f } },      // end raised to start + 1
        { 480000, 480100, 1.0, { 0.0f, 0.0f } }, { -50, 10, 1.0, { 0.0f, 0.0f } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pyramid.peakRange (c.start, c.end, c.perPixel), c.expected)
            << c.start << ".." << c.end << " @ " << c.perPixel;
}

TEST (AudioPeakPyramid, ClippedAudioKeepsItsTrueMaximum)
{
    // Every sample is 1.5, yet the expected minimum is 1.0, while the maximum follows the samples
    // past full scale.
    const auto pyramid = AudioPeakPyramid::build (makeSample (1, 5000, 1.5f));
    for (const auto perPixel : { 1.0, 20.0, 1000.0 })
        EXPECT_EQ (pyramid.peakRange (0, 5000, perPixel), (AudioPeakPyramid::Bin { 1.0f, 1.5f }));
}

TEST (AudioPeakPyramid, WholeRangeAgreesWithSox)
{
    const auto wav = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("peaks.wav");
    run ({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "16", wav.getFullPathName(), "synth", "10", "sine",
           "440", "sine", "97", "vol", "0.7" });
    DecodedSample decoded;
    juce::String error;
    ASSERT_TRUE (validateWavFile (wav, decoded, error)) << error;
    const auto pyramid = AudioPeakPyramid::build (decoded);
    ASSERT_EQ (pyramid.frames, 480000);

    const auto stats = run ({ "sox", wav.getFullPathName(), "-n", "stat" });
    const auto soxMin = soxStat (stats, "Minimum amplitude");
    const auto soxMax = soxStat (stats, "Maximum amplitude");
    // These zooms select bin sizes 1, 16 and 256 in turn, so each level must have kept the
    // extremes. The tolerance is about three steps of 16-bit audio, one step being 1/32768 or
    // roughly 0.00003.
    for (const auto perPixel : { 0.5, 20.0, 100000.0 })
    {
        const auto [low, high] = pyramid.peakRange (0, pyramid.frames, perPixel);
        EXPECT_NEAR (low, soxMin, 1.0e-4) << perPixel;
        EXPECT_NEAR (high, soxMax, 1.0e-4) << perPixel;
    }
}
} // namespace
} // namespace mirelo
