#pragma once

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace corvane::benchmarks
{
/** Uniform stereo noise in -0.5..0.5, the same for the same seed. */
inline std::array<std::vector<float>, 2> stereoNoise (unsigned seed, std::size_t frames)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-0.5f, 0.5f);
    std::array<std::vector<float>, 2> channels;
    for (auto& channel : channels)
        for (std::size_t i = 0; i < frames; ++i)
            channel.push_back (value (random));
    return channels;
}

/** Feeds block after block (the benchmark's first argument) of a looping stereo source through
    `body`, which works in place on two buffers, and reports seconds of audio per second as
    xRealTime. Denormals are off, as on a host's audio thread. */
template <typename Body>
void runStereoBlocks (benchmark::State& state, const std::array<std::vector<float>, 2>& source, double rate,
                      Body&& body)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto block = (std::size_t) state.range (0);
    const auto frames = source[0].size();
    std::array<std::vector<float>, 2> buffers { std::vector<float> (block), std::vector<float> (block) };
    float* channels[] = { buffers[0].data(), buffers[1].data() };
    std::size_t at = 0;
    for (auto _ : state)
    {
        if (at + block > frames)
            at = 0;
        for (std::size_t c = 0; c < 2; ++c)
            std::copy_n (source[c].data() + at, block, buffers[c].data());
        at += block;
        body (channels, block);
        benchmark::ClobberMemory();
    }
    state.counters["xRealTime"] =
        benchmark::Counter ((double) block / rate, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace corvane::benchmarks
