/*
 * Compares the renderer's clip playback with a plain sample-by-sample reference over a range of
 * rates, fades, source lengths and block sizes. Each case builds a project with one track,
 * replaces its clip with two overlapping ones and renders 3000 samples both ways. The reference
 * applies no strip gain, so the comparison relies on the track and the master passing the clips at
 * unity.
 */
#include "app/engine/render/tests/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using testing::ProjectBuilder;
using testing::RenderFactory;

/** Clip playback as it was written first, sample by sample with a fade check on each: the sound
    the faster runs must keep. Adds the clips of [q, q + n) into a two-channel buffer at its
    offset q, for clips that all play on one strip. */
void referenceClipPlayback (const PlaybackSnapshot& snapshot, std::int64_t q, int n,
                            juce::AudioBuffer<float>& out)
{
    const std::int64_t blockEnd = q + n;
    for (const auto& clip : snapshot.audioClips)
    {
        // Ending the loop here relies on the clips being sorted by startSample; the test lists
        // them as 37, then 901.
        if (clip.startSample >= blockEnd)
            break;
        // Written as a negation so that a NaN ratio is skipped as well.
        if (clip.endSample <= q || !(clip.rateRatio > 0.0) || clip.sourceFrames < 1)
            continue;
        const auto& audio = snapshot.audioAssets[(size_t) clip.assetIndex]->audio;
        // The source ends at the asset's end or at the clip's own limit, whichever comes first:
        // offset 200 with 600 frames in a 6000-frame asset gives 800.
        const std::int64_t sourceEnd =
            std::min<std::int64_t> (audio.getNumSamples(), clip.sourceOffset + clip.sourceFrames);
        if (clip.sourceOffset >= sourceEnd || clip.sourceOffset < 0)
            continue;
        const std::int64_t length = clip.endSample - clip.startSample;
        // Both limits are relative to the block. For the clip starting at 901 and the block of 128
        // samples at 896, first is 5 and last is 128.
        const int first = (int) std::max<std::int64_t> (clip.startSample - q, 0);
        const int last = (int) (std::min (clip.endSample, blockEnd) - q);
        const double fade = (double) clip.fadeSamples;
        for (int s = first; s < last; ++s)
        {
            const std::int64_t u = q + s - clip.startSample;
            // Distance to the nearer clip edge, 0 on both the first and the last sample, so one
            // formula serves fade-in and fade-out.
            const std::int64_t fromEdge = std::min (u, length - u - 1);
            float weight = 1.0f;
            if (clip.fadeSamples >= 1 && fromEdge < clip.fadeSamples)
            {
                const double x = (double) fromEdge / fade;
                // A smooth curve from 0 to 1: 25 samples into a fade of 100, x is 0.25 and the
                // weight 0.15625. When a fade of 700 meets its mirror image in a clip of 1000
                // samples, fromEdge peaks at 499 and the weight stays near 0.8.
                weight = (float) ((3.0 - 2.0 * x) * x * x);
            }
            // Computed afresh from u instead of accumulated, so rounding does not build up and the
            // result does not depend on the block size.
            const double position = (double) clip.sourceOffset + (double) u * clip.rateRatio;
            // The rest of the clip is silent. At double speed with 1500 source frames this happens
            // at u = 750.
            if (position >= (double) sourceEnd)
                break;
            const auto i0 = (std::int64_t) position;
            // The last source frame has no successor, so it is interpolated with itself.
            const auto i1 = std::min (i0 + 1, sourceEnd - 1);
            const auto f = (float) (position - (double) i0);
            for (int m = 0; m < 2; ++m)
            {
                const float* a = audio.getReadPointer (std::min (m, audio.getNumChannels() - 1));
                // out spans the whole render, hence the index q + s, and adding lets overlapping
                // clips mix.
                out.getWritePointer (m)[q + s] += weight * ((a[i0] + f * (a[i1] - a[i0])) * clip.gain);
            }
        }
    }
}

// The fixed seed gives the same samples in every run, in the range from -1 up to but not including
// 1.
std::shared_ptr<DecodedSample> noise (int channels, int frames, int seed)
{
    auto sample = std::make_shared<DecodedSample>();
    sample->audio.setSize (channels, frames);
    juce::Random random (seed);
    for (int m = 0; m < channels; ++m)
        for (int i = 0; i < frames; ++i)
            sample->audio.setSample (m, i, random.nextFloat() * 2.0f - 1.0f);
    sample->sampleRate = 48000.0;
    sample->numChannels = channels;
    sample->numFrames = frames;
    return sample;
}

TEST (AudioClipPlayback, RunsSoundAsTheSampleBySampleForm)
{
    struct Case
    {
        const char* label;
        int assetChannels;
        double rateRatio;
        std::int64_t fadeSamples;
        std::int64_t sourceOffset;
        std::int64_t sourceFrames; ///< fewer than the clip needs: the source ends inside the clip
        int blockSize;
    };
    const Case cases[] = {
        { "own rate, no fade", 2, 1.0, 0, 0, 5000, 128 },
        { "own rate, fades", 2, 1.0, 100, 0, 5000, 64 },
        { "own rate, mono, offset", 1, 1.0, 100, 333, 5000, 100 },
        { "fades longer than half the clip", 2, 1.0, 700, 0, 5000, 128 },
        { "fades longer than the clip", 2, 1.0, 5000, 0, 5000, 512 },
        { "source ends inside the clip", 2, 1.0, 100, 200, 600, 64 },
        { "source ends inside a fade", 1, 1.0, 300, 0, 900, 37 },
        { "half speed", 1, 0.5, 100, 0, 5000, 128 },
        { "44.1 kHz asset", 2, 44100.0 / 48000.0, 100, 17, 5000, 512 },
        { "double speed, source ends", 2, 2.0, 50, 0, 1500, 64 },
        { "single-sample blocks", 2, 1.0, 10, 5, 5000, 1 },
    };
    for (const auto& c : cases)
    {
        ProjectBuilder builder;
        builder.strip ("mix-track-a", "track", "mix-master");
        builder.asset ("asset-a");
        builder.item (builder.track ("mix-track-a"), "audio", "asset-a");
        RenderFactory factory;
        factory.assets["asset-a"] = noise (c.assetChannels, 6000, c.assetChannels);
        auto snapshot = testing::buildSnapshot (builder.project, factory);
        ASSERT_EQ (snapshot->audioClips.size(), 1u) << c.label;

        // Two clips that overlap, the second starting inside a block and running past the render.
        auto clip = snapshot->audioClips[0];
        // These values are set on the built clip directly, so the asset can stay at 48000 Hz while
        // the 44.1 kHz case plays it at a ratio of 0.91875.
        clip.rateRatio = c.rateRatio;
        clip.fadeSamples = c.fadeSamples;
        clip.sourceOffset = c.sourceOffset;
        clip.sourceFrames = c.sourceFrames;
        clip.gain = 0.7f;
        auto second = clip;
        clip.startSample = 37;
        clip.endSample = 1037;
        second.startSample = 901;
        second.endSample = 901 + 4000;
        second.gain = 0.3f;
        snapshot->audioClips = { clip, second };

        constexpr int total = 3000;
        juce::AudioBuffer<float> expected (2, total);
        expected.clear();
        // The last block is shortened to fit: with 128 samples per block it starts at 2944 and has
        // 56.
        for (std::int64_t q = 0; q < total; q += c.blockSize)
            referenceClipPlayback (*snapshot, q, (int) std::min<std::int64_t> (c.blockSize, total - q),
                                   expected);

        SnapshotRenderer renderer;
        testing::TimelineOptions options;
        options.blockSize = c.blockSize;
        const auto out = testing::renderTimeline (renderer, *snapshot, total, options);
        float largest = 0.0f;
        for (int m = 0; m < 2; ++m)
            for (int i = 0; i < total; ++i)
            {
                largest = std::max (largest, std::abs (expected.getSample (m, i)));
                // The tolerance leaves room for float rounding when the same arithmetic is grouped
                // differently.
                ASSERT_NEAR (out.getSample (m, i), expected.getSample (m, i), 1.0e-6f)
                    << c.label << ": channel " << m << " sample " << i;
            }
        // Without this, two silent renders would agree and the case would pass without testing
        // anything.
        EXPECT_GT (largest, 0.1f) << c.label << ": the case must make sound";
    }
}
} // namespace
} // namespace mirelo
