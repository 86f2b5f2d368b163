#include "app/engine/render/SnapshotRenderer.h"

#include <cmath>

namespace mirelo
{
namespace
{
/** One clip's part of a block: its buffers and where the clip's own sample u lands. */
struct ClipRun
{
    const PlaybackSnapshot::AudioClip& clip;
    std::int64_t sourceEnd;
    std::int64_t toBlock; ///< block sample = u + toBlock
    int channels;
    float* const* out;
    const float* const* source;

    double positionOf (std::int64_t u) const
    {
        return (double) clip.sourceOffset + (double) u * clip.rateRatio;
    }

    /** Linear interpolation at the clip's own sample u times weight; false once the source ended. */
    bool addInterpolated (std::int64_t u, float weight) const
    {
        const double position = positionOf (u);
        if (position >= (double) sourceEnd)
            return false;
        const auto i0 = (std::int64_t) position;
        const auto i1 = std::min (i0 + 1, sourceEnd - 1);
        const auto f = (float) (position - (double) i0);
        const auto s = u + toBlock;
        for (int m = 0; m < channels; ++m)
        {
            const float* a = source[m];
            out[m][s] += weight * ((a[i0] + f * (a[i1] - a[i0])) * clip.gain);
        }
        return true;
    }

    /** Samples [from, to) that lie inside a fade; false once the source ended. */
    bool addFaded (std::int64_t from, std::int64_t to) const
    {
        const std::int64_t length = clip.endSample - clip.startSample;
        const double fade = (double) clip.fadeSamples;
        for (auto u = from; u < to; ++u)
        {
            const std::int64_t fromEdge = std::min (u, length - u - 1);
            float weight = 1.0f;
            if (clip.fadeSamples >= 1 && fromEdge < clip.fadeSamples)
            {
                const double x = (double) fromEdge / fade;
                weight = (float) ((3.0 - 2.0 * x) * x * x); // smoothstep: no click at either end
            }
            if (!addInterpolated (u, weight))
                return false;
        }
        return true;
    }

    /** Samples [from, to) with no fade; false once the source ended. At the clip's own rate the
        source is read straight, with one gain. */
    bool addPlain (std::int64_t from, std::int64_t to) const
    {
        if (clip.rateRatio != 1.0)
        {
            for (auto u = from; u < to; ++u)
                if (!addInterpolated (u, 1.0f))
                    return false;
            return true;
        }
        const auto available = sourceEnd - clip.sourceOffset;
        const auto end = std::min (to, available);
        if (end > from)
            for (int m = 0; m < channels; ++m)
                juce::FloatVectorOperations::addWithMultiply (out[m] + from + toBlock,
                                                              source[m] + clip.sourceOffset + from, clip.gain,
                                                              (int) (end - from));
        return end == to;
    }
};
} // namespace

void SnapshotRenderer::playAudioClips (const BlockContext& block)
{
    const auto& snapshot = block.snapshot;
    const std::int64_t q = block.startSample;
    const std::int64_t blockEnd = block.endSample;

    for (const auto& clip : snapshot.audioClips)
    {
        if (clip.startSample >= blockEnd)
            break;
        if (clip.endSample <= q || clip.strip < 0 || clip.strip >= block.strips || clip.assetIndex < 0 ||
            clip.assetIndex >= (int) snapshot.audioAssets.size() || !(clip.rateRatio > 0.0) ||
            clip.sourceFrames < 1)
            continue;
        const auto* asset = snapshot.audioAssets[(size_t) clip.assetIndex].get();
        if (asset == nullptr || asset->audio.getNumChannels() < 1 || asset->audio.getNumSamples() < 1)
            continue;
        const std::int64_t sourceEnd =
            std::min<std::int64_t> (asset->audio.getNumSamples(), clip.sourceOffset + clip.sourceFrames);
        if (clip.sourceOffset >= sourceEnd || clip.sourceOffset < 0)
            continue;

        const std::int64_t length = clip.endSample - clip.startSample;
        const int first = (int) std::max<std::int64_t> (clip.startSample - q, 0);
        const int last = (int) (std::min (clip.endSample, blockEnd) - q);
        const int assetChannels = asset->audio.getNumChannels();
        auto& strip = stripBuffers[(size_t) clip.strip];
        if (first >= last)
            continue;
        const int channels = strip.getNumChannels();
        float* out[2] = {};
        const float* source[2] = {};
        for (int m = 0; m < channels; ++m)
        {
            out[m] = strip.getWritePointer (m);
            source[m] = asset->audio.getReadPointer (std::min (m, assetChannels - 1));
        }

        // The block in the clip's own samples, split where the fades begin and end.
        const ClipRun run { clip, sourceEnd, clip.startSample - q, channels, out, source };
        const std::int64_t from = q + first - clip.startSample;
        const std::int64_t to = q + last - clip.startSample;
        const std::int64_t fade = std::max<std::int64_t> (clip.fadeSamples, 0);
        const std::int64_t plainFrom = std::clamp (fade, from, to);
        const std::int64_t plainTo = std::clamp (length - fade, plainFrom, to);
        if (run.addFaded (from, plainFrom) && run.addPlain (plainFrom, plainTo))
            run.addFaded (plainTo, to);
    }
}
} // namespace mirelo
