#include "app/engine/render/SnapshotRenderer.h"

#include <cmath>

namespace mirelo
{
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
        const double fade = (double) clip.fadeSamples;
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

        for (int s = first; s < last; ++s)
        {
            const std::int64_t u = q + s - clip.startSample;
            const std::int64_t fromEdge = std::min (u, length - u - 1);
            float weight = 1.0f;
            if (clip.fadeSamples >= 1 && fromEdge < clip.fadeSamples)
            {
                const double x = (double) fromEdge / fade;
                weight = (float) ((3.0 - 2.0 * x) * x * x); // smoothstep: no click at either end
            }

            const double position = (double) clip.sourceOffset + (double) u * clip.rateRatio;
            if (position >= (double) sourceEnd)
                break;
            const auto i0 = (std::int64_t) position;
            const auto i1 = std::min (i0 + 1, sourceEnd - 1);
            const auto f = (float) (position - (double) i0);
            for (int m = 0; m < channels; ++m)
            {
                const float* a = source[m];
                out[m][s] += weight * ((a[i0] + f * (a[i1] - a[i0])) * clip.gain);
            }
        }
    }
}
} // namespace mirelo
