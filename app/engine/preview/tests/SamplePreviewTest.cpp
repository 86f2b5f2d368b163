/*
 * Drives SamplePreview as a device would, publishing generated ramps and pulling blocks through
 * process, then checks the rendered samples, the active flag and the retained versions. The ramp
 * helper gives input that is never zero, so soundingLength can take the last non-zero output frame
 * as the end of playback. Everything runs on one thread, so these tests cover the order of calls,
 * not real concurrency. The last two tests check the stateless control functions with tables of
 * values.
 */
#include "app/engine/preview/SamplePreview.h"
#include "app/engine/preview/PreviewControls.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mirelo
{
namespace
{
/** Channel c, frame k holds (c + 1) * (1 + k / length): never zero, different per channel. */
std::shared_ptr<const SamplePreviewData> ramp (int channels, int length, double rate, float gain = 1.0f)
{
    // With length 4, channel 1 holds 2, 2.5, 3 and 3.5, so a wrong channel or frame shows up in
    // the value.
    auto data = std::make_shared<SamplePreviewData>();
    data->buffer.setSize (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < length; ++k)
            data->buffer.setSample (c, k, (float) (c + 1) * (1.0f + (float) k / (float) length));
    data->sampleRate = rate;
    data->gain = gain;
    return data;
}

juce::AudioBuffer<float> play (SamplePreview& preview, int channels, int total, int blockSize = 512)
{
    juce::AudioBuffer<float> out (channels, total);
    juce::AudioBuffer<float> block (channels, blockSize);
    for (int start = 0; start < total; start += blockSize)
    {
        // The last block may be shorter: a total of 1200 in blocks of 512 gives 512, 512 and 176.
        const int count = std::min (blockSize, total - start);
        block.setSize (channels, count, false, false, true);
        // process adds to what the block holds, so without clearing, the previous block would be
        // heard again.
        block.clear();
        preview.process (block);
        for (int c = 0; c < channels; ++c)
            out.copyFrom (c, start, block, c, 0, count);
    }
    return out;
}

int soundingLength (const juce::AudioBuffer<float>& out)
{
    // Looks at channel 0 only and returns 0 for silence. Gaps inside the sound are not noticed,
    // because only the last non-zero frame counts.
    int length = 0;
    for (int i = 0; i < out.getNumSamples(); ++i)
        if (out.getSample (0, i) != 0.0f)
            length = i + 1;
    return length;
}

TEST (SamplePreview, ResamplesToTheDeviceRateOnEveryChannel)
{
    struct Case
    {
        int sourceChannels;
        double sourceRate; // 0: the device rate
        int outputChannels;
        double deviceRate;
        int expectedLength;
    };
    // The steps are 0.91875, 1 and 2, so 4410 source frames last 4800, 4410 and 2205 output
    // frames. The first two cases also have more outputs than source channels.
    for (const auto& c : { Case { 1, 44100, 2, 48000, 4800 }, Case { 2, 0, 3, 44100, 4410 },
                           Case { 2, 96000, 2, 48000, 2205 } })
    {
        SamplePreview preview;
        preview.prepare (c.deviceRate);
        const auto data = ramp (c.sourceChannels, 4410, c.sourceRate, 0.5f);
        preview.publish (data);
        // publish sets the flag itself, before any block has been processed.
        EXPECT_TRUE (preview.isActive());

        // 6000 frames outlast the longest case, so the end of the sample is always reached.
        const auto out = play (preview, c.outputChannels, 6000);
        // The read position is a running sum, so the last step may land just short of the end.
        EXPECT_NEAR (soundingLength (out), c.expectedLength, 1) << c.sourceRate;
        EXPECT_FALSE (preview.isActive());

        const double step = (c.sourceRate > 0 ? c.sourceRate : c.deviceRate) / c.deviceRate;
        for (int ch = 0; ch < c.outputChannels; ++ch)
        {
            // Outputs beyond the source's channels repeat its last one: with two source channels,
            // output 2 reads channel 1.
            const int source = std::min (ch, c.sourceChannels - 1);
            for (int i = 0; i < c.expectedLength; ++i)
            {
                // Computed by multiplication, while process adds up its steps; the tolerance below
                // absorbs the small rounding differences.
                const double p = i * step;
                const int k = (int) p;
                const float a = data->buffer.getSample (source, k);
                const float b = k + 1 < 4410 ? data->buffer.getSample (source, k + 1) : a;
                ASSERT_NEAR (out.getSample (ch, i), (a + (b - a) * (float) (p - k)) * 0.5f, 1e-5)
                    << c.sourceRate << " channel " << ch << " at " << i;
            }
        }
    }
}

TEST (SamplePreview, ANewSampleStartsFromItsBeginningAtTheNextBlock)
{
    SamplePreview preview;
    preview.prepare (48000);
    preview.publish (ramp (1, 48000, 48000));
    // Moves the read position to 1024 while the first sample still sounds, so a position kept by
    // mistake would show in the second one.
    play (preview, 2, 1024);

    const auto second = ramp (2, 48000, 48000, 0.25f);
    preview.publish (second);
    const auto out = play (preview, 2, 512);
    // Exact equality works here because equal rates give a step of 1 and no fraction to
    // interpolate.
    EXPECT_EQ (out.getSample (0, 0), second->buffer.getSample (0, 0) * 0.25f);
    EXPECT_EQ (out.getSample (1, 511), second->buffer.getSample (1, 511) * 0.25f);
}

TEST (SamplePreview, SilentStatesStaySilent)
{
    struct Case
    {
        const char* name;
        std::function<void (SamplePreview&, const std::shared_ptr<const SamplePreviewData>&)> action;
    };
    // Each action runs after 512 of the 4000 frames have played, so the preview would still be
    // sounding without it.
    const Case cases[] = {
        { "the sample ended", [] (SamplePreview& p, const auto&) { play (p, 2, 48000); } },
        { "device restart", [] (SamplePreview& p, const auto&) { p.prepare (44100); } },
        { "device stop", [] (SamplePreview& p, const auto&) { p.reset(); } },
        { "stop entry", [] (SamplePreview& p, const auto&) { p.publish (nullptr); } },
        { "empty sample", [] (SamplePreview& p, const auto&) { p.publish (ramp (1, 0, 48000)); } },
        { "no channels", [] (SamplePreview& p, const auto&) { p.publish (ramp (0, 100, 48000)); } },
    };
    for (const auto& c : cases)
    {
        SamplePreview preview;
        preview.prepare (48000);
        const auto data = ramp (1, 4000, 48000);
        preview.publish (data);
        play (preview, 2, 512);
        c.action (preview, data);

        // Several blocks are checked, so a preview that falls silent once and then resumes is
        // caught too.
        for (int block = 0; block < 3; ++block)
        {
            const auto out = play (preview, 2, 512);
            EXPECT_EQ (soundingLength (out), 0) << c.name;
            EXPECT_FALSE (preview.isActive()) << c.name;
        }

        // Published again, the same data plays again.
        preview.publish (data);
        // Also holds after the restart at 44100: the step is about 1.09, so 512 output frames use
        // some 557 of the 4000.
        EXPECT_EQ (soundingLength (play (preview, 2, 512)), 512) << c.name;
    }
}

TEST (SamplePreview, FreesOnlyEntriesTheAudioSideHasMovedPast)
{
    SamplePreview preview;
    preview.prepare (48000);
    // Watches the first sample without keeping it alive; the inner scope and the move leave the
    // preview as its only owner.
    std::weak_ptr<const SamplePreviewData> first;
    {
        auto data = ramp (1, 100, 48000);
        first = data;
        preview.publish (std::move (data));
    }
    preview.publish (ramp (1, 100, 48000));
    preview.publish (nullptr);
    // No block has run yet, so the acknowledged version is still 0 and nothing may be freed.
    preview.releaseRetired();
    EXPECT_EQ (preview.retainedVersions(), (std::vector<std::int64_t> { 1, 2, 3 }));
    EXPECT_FALSE (first.expired());

    // One block acknowledges version 3, the stop entry. Version 2 goes as well, although it never
    // played.
    play (preview, 2, 64);
    preview.releaseRetired();
    EXPECT_EQ (preview.retainedVersions(), (std::vector<std::int64_t> { 3 }));
    EXPECT_TRUE (first.expired());

    preview.publish (ramp (1, 100, 48000));
    preview.publish (ramp (1, 100, 48000));
    // Versions 4 and 5 were never acknowledged, so this shows that the call keeps the newest entry
    // without regard to the audio side.
    preview.releaseAllButLatest();
    EXPECT_EQ (preview.retainedVersions(), (std::vector<std::int64_t> { 5 }));
}

TEST (SamplePreview, ProcessAllocatesAndLocksNothing)
{
    SamplePreview preview;
    preview.prepare (48000);
    preview.publish (ramp (2, 20000, 44100, 0.7f));
    // Allocated before the counting scope opens, so that it does not count against process.
    juce::AudioBuffer<float> block (2, 256);
    corvane::testing::CountingScope scope;
    // 200 blocks are 51200 frames, while the sample lasts about 21769, so both the sounding and
    // the finished path are measured.
    for (int b = 0; b < 200; ++b)
    {
        block.clear();
        preview.process (block);
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}

TEST (PreviewControls, MapTheLevelToDecibelsAndGain)
{
    struct Case
    {
        float level, db, gain;
    };
    // The last two levels lie outside 0 to 1 and must give the same results as the nearest end.
    for (const auto& c :
         { Case { 0.5f, -18.0f, 0.125893f }, Case { 0.0f, -36.0f, 0.0158489f }, Case { 1.0f, 0.0f, 1.0f },
           Case { -2.0f, -36.0f, 0.0158489f }, Case { 1.5f, 0.0f, 1.0f } })
    {
        EXPECT_FLOAT_EQ (previewLevelToDb (c.level), c.db) << c.level;
        EXPECT_NEAR (previewLevelToGain (c.level), c.gain, 1e-6) << c.level;
    }
}

TEST (PreviewControls, NormalisedIndexAndSingleLeftClick)
{
    struct IndexCase
    {
        int index, count;
        float expected;
    };
    // Index 5 of 4 and index -1 are clamped to the ends; a count of 0 divides by 1, so index 1
    // gives 1.
    for (const auto& c :
         { IndexCase { 0, 1, 0.0f }, IndexCase { 3, 4, 1.0f }, IndexCase { 5, 4, 1.0f },
           IndexCase { 1, 4, 1.0f / 3.0f }, IndexCase { -1, 4, 0.0f }, IndexCase { 1, 0, 1.0f } })
        EXPECT_FLOAT_EQ (normalisedIndex (c.index, c.count), c.expected) << c.index << " of " << c.count;

    struct ClickCase
    {
        bool left, right;
        int clicks;
        bool expected;
    };
    for (const auto& c : { ClickCase { true, false, 1, true }, ClickCase { true, true, 1, false },
                           ClickCase { true, false, 2, false }, ClickCase { false, false, 1, false },
                           ClickCase { true, false, 0, false } })
        EXPECT_EQ (isSingleLeftClick (c.left, c.right, c.clicks), c.expected)
            << c.left << c.right << c.clicks;
}
} // namespace
} // namespace mirelo
