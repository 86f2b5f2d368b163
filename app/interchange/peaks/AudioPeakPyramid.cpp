/*
 * Builds and queries a small pyramid of sample peaks, so that drawing a waveform need not read
 * every sample. Building scans the audio once into the finest level, merging all used channels
 * into one low and high per bin, then derives each coarser level from the one before. A query
 * picks a level by zoom and merges the bins that its range touches.
 */
#include "app/interchange/peaks/AudioPeakPyramid.h"

#include <algorithm>

#include <emmintrin.h>

namespace mirelo
{
namespace
{
constexpr int64_t maxLevelZeroBins = 1000000;
constexpr int64_t reduction = 16;
constexpr int levelCount = 3;

// Four lanes at a time: the plain loop does not vectorise without fast-math.
void minMaxSpan (const float* data, int64_t count, float& low, float& high)
{
    int64_t i = 0;
    // Shorter spans go straight to the plain loop below, which otherwise handles the up to three
    // samples left over. Both start from the incoming low and high, so calls can accumulate.
    if (count >= 8)
    {
        auto lows = _mm_set1_ps (low);
        auto highs = _mm_set1_ps (high);
        for (; i + 4 <= count; i += 4)
        {
            const auto v = _mm_loadu_ps (data + i);
            lows = _mm_min_ps (lows, v);
            highs = _mm_max_ps (highs, v);
        }
        alignas (16) float l[4], h[4];
        _mm_store_ps (l, lows);
        _mm_store_ps (h, highs);
        low = std::min ({ l[0], l[1], l[2], l[3] });
        high = std::max ({ h[0], h[1], h[2], h[3] });
    }
    for (; i < count; ++i)
    {
        low = std::min (low, data[i]);
        high = std::max (high, data[i]);
    }
}

// Returns the smallest power of two that keeps the finest level within the bin limit. 2,500,000
// frames need 3 samples per bin, rounded up to 4, giving 625,000 bins.
int64_t levelZeroStep (int64_t frames)
{
    const auto needed = (frames + maxLevelZeroBins - 1) / maxLevelZeroBins;
    int64_t step = 1;
    while (step < needed)
        step *= 2;
    return step;
}
} // namespace

AudioPeakPyramid AudioPeakPyramid::build (const DecodedSample& sample)
{
    AudioPeakPyramid pyramid;
    // The sample's own frame count applies only when it is at least 1 and shorter than the buffer;
    // otherwise the buffer length is used.
    int64_t frames = sample.audio.getNumSamples();
    if (sample.numFrames >= 1 && sample.numFrames < frames)
        frames = sample.numFrames;
    pyramid.frames = std::max<int64_t> (0, frames);
    const auto channels = std::min (sample.numChannels, sample.audio.getNumChannels());
    if (pyramid.frames == 0 || channels <= 0)
        return pyramid;

    Level first;
    first.samplesPerBin = levelZeroStep (pyramid.frames);
    const auto step = first.samplesPerBin;
    const auto binCount = (pyramid.frames + step - 1) / step;
    // Low starts above high, so the first sample between -1 and 1 replaces both.
    first.bins.assign ((size_t) binCount, Bin { 1.0f, -1.0f });
    for (int channel = 0; channel < channels; ++channel)
    {
        const auto* data = sample.audio.getReadPointer (channel);
        for (int64_t bin = 0; bin < binCount; ++bin)
        {
            const auto begin = bin * step;
            const auto end = std::min (pyramid.frames, begin + step);
            auto low = first.bins[(size_t) bin].first;
            auto high = first.bins[(size_t) bin].second;
            minMaxSpan (data + begin, end - begin, low, high);
            first.bins[(size_t) bin] = { low, high };
        }
    }
    pyramid.levels.push_back (std::move (first));
    // The reduced level is complete before push_back can move the storage that back() refers to.
    while ((int) pyramid.levels.size() < levelCount)
        pyramid.levels.push_back (reduce (pyramid.levels.back()));
    return pyramid;
}

// The bin count is rounded up so a partial group is kept: 35 bins become 3, the last merging only
// 3.
AudioPeakPyramid::Level AudioPeakPyramid::reduce (const Level& level)
{
    Level coarser;
    coarser.samplesPerBin = level.samplesPerBin * reduction;
    const auto count = (level.bins.size() + (size_t) reduction - 1) / (size_t) reduction;
    coarser.bins.reserve (count);
    for (size_t k = 0; k < count; ++k)
    {
        Bin merged { 1.0f, -1.0f };
        const auto end = std::min (level.bins.size(), (k + 1) * (size_t) reduction);
        for (auto i = k * (size_t) reduction; i < end; ++i)
        {
            merged.first = std::min (merged.first, level.bins[i].first);
            merged.second = std::max (merged.second, level.bins[i].second);
        }
        coarser.bins.push_back (merged);
    }
    return coarser;
}

AudioPeakPyramid::Bin AudioPeakPyramid::peakRange (int64_t start, int64_t end,
                                                   double samplesPerPixel) const noexcept
{
    start = std::max<int64_t> (0, start);
    if (frames <= 0 || levels.empty() || start >= frames)
        return { 0.0f, 0.0f };
    // The end is exclusive and at least one sample past the start. The check above ensures start +
    // 1 does not exceed frames, as clamp requires.
    end = std::clamp (end, start + 1, frames);

    const auto perPixel = std::max (samplesPerPixel, 1.0);
    // Levels run from fine to coarse, so the last match is the coarsest whose bins fit in a pixel.
    // With bins of 1, 16 and 256 samples, 100 samples per pixel selects 16. If none fits, the
    // finest stays.
    const Level* chosen = &levels.front();
    for (const auto& level : levels)
        if ((double) level.samplesPerBin <= perPixel)
            chosen = &level;
    if (chosen->bins.empty())
        return { 0.0f, 0.0f };

    const auto lastBin = (int64_t) chosen->bins.size() - 1;
    // Whole bins are merged, so the answer can include samples just outside the range: with 16 per
    // bin, 20 to 40 reads bins 1 and 2, samples 16 to 47.
    const auto firstIndex = std::min (start / chosen->samplesPerBin, lastBin);
    const auto lastIndex = std::clamp ((end - 1) / chosen->samplesPerBin, firstIndex, lastBin);
    Bin answer { 1.0f, -1.0f };
    for (auto i = firstIndex; i <= lastIndex; ++i)
    {
        answer.first = std::min (answer.first, chosen->bins[(size_t) i].first);
        answer.second = std::max (answer.second, chosen->bins[(size_t) i].second);
    }
    if (answer.first > answer.second)
        return { 0.0f, 0.0f };
    return answer;
}
} // namespace mirelo
