#pragma once

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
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

/** Block after block (the benchmark's first argument) of a looping source of `frames`: `blockAt`
    hands `body` the block at a frame, and xRealTime is seconds of audio per second. Denormals are off,
    as on a host's audio thread. */
template <typename BlockAt, typename Body>
void runBlocksAt (benchmark::State& state, std::size_t frames, double rate, BlockAt&& blockAt, Body&& body)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto block = (std::size_t) state.range (0);
    std::size_t at = 0;
    for (auto _ : state)
    {
        if (at + block > frames)
            at = 0;
        body (blockAt (at, block), block);
        at += block;
        benchmark::ClobberMemory();
    }
    state.counters["xRealTime"] =
        benchmark::Counter ((double) block / rate, benchmark::Counter::kIsIterationInvariantRate);
}

/** Two channels of floats, each starting on a cache line. A block copied between these reads and
    writes whole lines wherever the heap placed them: otherwise its loads and stores split lines or
    not by what was allocated before, and its speed with them, which moved an idle body's figure by
    8 %. */
class LineAlignedChannels
{
public:
    explicit LineAlignedChannels (std::size_t frames)
        : stride ((frames + line - 1) / line * line)
        , storage (2 * stride + line)
    {
        const auto past = (reinterpret_cast<std::uintptr_t> (storage.data()) / sizeof (float)) % line;
        first = storage.data() + (past == 0 ? 0 : line - past);
    }
    explicit LineAlignedChannels (const std::array<std::vector<float>, 2>& source)
        : LineAlignedChannels (source[0].size())
    {
        for (std::size_t c = 0; c < 2; ++c)
            std::copy_n (source[c].data(), std::min (source[c].size(), source[0].size()), channel (c));
    }

    float* channel (std::size_t c) const { return first + c * stride; }

private:
    static constexpr std::size_t line = 64 / sizeof (float);
    std::size_t stride;
    std::vector<float> storage;
    float* first = nullptr;
};

/** Feeds a looping stereo source through `body`, which works in place on two buffers the block is
    copied into first. */
template <typename Body>
void runStereoBlocks (benchmark::State& state, const std::array<std::vector<float>, 2>& source, double rate,
                      Body&& body)
{
    const auto block = (std::size_t) state.range (0);
    const LineAlignedChannels from (source), to (block);
    float* channels[] = { to.channel (0), to.channel (1) };
    runBlocksAt (
        state, source[0].size(), rate,
        [&] (std::size_t at, std::size_t length)
        {
            for (std::size_t c = 0; c < 2; ++c)
                std::copy_n (from.channel (c) + at, length, channels[c]);
            return channels;
        },
        body);
}

/** As runStereoBlocks for a body that only reads: it is handed pointers into the source itself, so
    the figure holds no copy of the block. Meant for a body and its baseline alike. */
template <typename Body>
void runStereoReadingBlocks (benchmark::State& state, const std::array<std::vector<float>, 2>& source,
                             double rate, Body&& body)
{
    const float* channels[2] = {};
    runBlocksAt (
        state, source[0].size(), rate,
        [&] (std::size_t at, std::size_t)
        {
            channels[0] = source[0].data() + at;
            channels[1] = source[1].data() + at;
            return static_cast<const float* const*> (channels);
        },
        body);
}

/** Times `measured` and `baseline` on the same looping source in alternating runs of `runBlocks`
    blocks, so load that comes and goes on a shared machine falls on both alike. The reported time
    is the measured body's per run; counters give both as xRealTime and the measured time as a
    multiple of the baseline's ("timesBaseline"). Register with UseManualTime(). */
template <typename Measured, typename Baseline>
void runStereoBlocksBeside (benchmark::State& state, const std::array<std::vector<float>, 2>& source,
                            double rate, std::size_t runBlocks, Measured&& measured, Baseline&& baseline)
{
    using Clock = std::chrono::steady_clock;
    const juce::ScopedNoDenormals noDenormals;
    const auto block = (std::size_t) state.range (0);
    const auto frames = source[0].size();
    const LineAlignedChannels from (source), to (block);
    const float* const sources[] = { from.channel (0), from.channel (1) };
    float* channels[] = { to.channel (0), to.channel (1) };

    const auto timeRun = [&] (std::size_t start, auto& body)
    {
        std::size_t at = start;
        const auto begin = Clock::now();
        for (std::size_t b = 0; b < runBlocks; ++b)
        {
            if (at + block > frames)
                at = 0;
            for (std::size_t c = 0; c < 2; ++c)
                std::copy_n (sources[c] + at, block, channels[c]);
            at += block;
            body (channels, block);
            benchmark::ClobberMemory();
        }
        return std::make_pair (std::chrono::duration<double> (Clock::now() - begin).count(), at);
    };

    double measuredSeconds = 0.0, baselineSeconds = 0.0;
    std::size_t at = 0;
    bool baselineFirst = true;
    for (auto _ : state)
    {
        // The second of a pair finds the source in cache; the order swaps so neither always gains.
        double baselineRun = 0.0;
        if (baselineFirst)
            baselineRun = timeRun (at, baseline).first;
        const auto [measuredRun, next] = timeRun (at, measured);
        if (!baselineFirst)
            baselineRun = timeRun (at, baseline).first;
        at = next;
        baselineFirst = !baselineFirst;
        baselineSeconds += baselineRun;
        measuredSeconds += measuredRun;
        state.SetIterationTime (measuredRun);
    }
    const double audioSeconds = (double) state.iterations() * (double) (runBlocks * block) / rate;
    state.counters["xRealTime"] = audioSeconds / measuredSeconds;
    state.counters["baselineXRealTime"] = audioSeconds / baselineSeconds;
    state.counters["timesBaseline"] = measuredSeconds / baselineSeconds;
}
} // namespace corvane::benchmarks
