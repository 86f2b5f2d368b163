// Building the peak pyramid of ten minutes of stereo audio at 48 kHz, beside a plain minimum and
// maximum pass over the same samples: the pyramid should stay within twice that baseline.

#include "app/interchange/peaks/AudioPeakPyramid.h"

#include <benchmark/benchmark.h>

namespace
{
// Makes the samples once, on the first call, and shares them between both benchmarks, which fetch
// them before their timed loops. There are 28,800,000 frames a channel, about 230 MB as floats.
// The fixed seed gives the same noise on each run, with values from -1 up to but not including 1.
const mirelo::DecodedSample& tenMinutes()
{
    static const mirelo::DecodedSample sample = []
    {
        mirelo::DecodedSample made;
        made.numChannels = 2;
        made.numFrames = 48000 * 600;
        made.sampleRate = 48000.0;
        made.audio.setSize (2, (int) made.numFrames);
        juce::Random random (7);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < (int) made.numFrames; ++i)
                made.audio.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        return made;
    }();
    return sample;
}

void BM_PlainMinMaxPass (benchmark::State& state)
{
    const auto& sample = tenMinutes();
    for (auto _ : state)
    {
        // Starts from the opposite limits, so the first channel's range replaces both.
        float low = 1.0f, high = -1.0f;
        for (int c = 0; c < sample.numChannels; ++c)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (sample.audio.getReadPointer (c),
                                                                           (int) sample.numFrames);
            low = std::min (low, range.getStart());
            high = std::max (high, range.getEnd());
        }
        // Without this the compiler could drop the whole pass, as its results are not used.
        benchmark::DoNotOptimize (low);
        benchmark::DoNotOptimize (high);
    }
}
BENCHMARK (BM_PlainMinMaxPass)->Unit (benchmark::kMillisecond);

void BM_AudioPeakPyramidBuild (benchmark::State& state)
{
    const auto& sample = tenMinutes();
    // Passing the result on keeps the build from being optimised away.
    for (auto _ : state)
        benchmark::DoNotOptimize (mirelo::AudioPeakPyramid::build (sample));
}
BENCHMARK (BM_AudioPeakPyramidBuild)->Unit (benchmark::kMillisecond);
} // namespace
