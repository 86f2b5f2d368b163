#pragma once

// Helpers for benchmarks that report x_realtime: seconds of stereo audio processed per second of CPU.

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <vector>

namespace corvane::dsp::bench
{
inline constexpr double sampleRate = 48000.0;

/** Fresh noise for every block, copied in from a source, so no loop runs on a signal its own gain
    has grown or worn down to denormals. */
struct StereoBlock
{
    explicit StereoBlock (int size)
        : length (size)
    {
        juce::Random random (7);
        for (auto& channel : source)
        {
            channel.resize (static_cast<std::size_t> (size));
            for (auto& sample : channel)
                sample = random.nextFloat() - 0.5f;
        }
        for (auto& channel : work)
            channel.resize (static_cast<std::size_t> (size));
    }

    float* const* refill()
    {
        for (std::size_t c = 0; c < 2; ++c)
            std::copy (source[c].begin(), source[c].end(), work[c].begin());
        pointers[0] = work[0].data();
        pointers[1] = work[1].data();
        return pointers;
    }

    int length;
    std::array<std::vector<float>, 2> source, work;
    float* pointers[2] = {};
};

template <typename Body>
void timeRealTime (benchmark::State& state, int blockSize, Body&& body)
{
    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        body();
        benchmark::ClobberMemory();
    }
    state.counters["x_realtime"] = benchmark::Counter (
        static_cast<double> (state.iterations()) * blockSize / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace corvane::dsp::bench
