#pragma once

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>

namespace corvane::testing
{
/** A stereo block of noise between -0.25 and 0.25, the same in every run. */
inline juce::AudioBuffer<float> benchmarkSignal (int blockSize)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (3);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);
    return buffer;
}

/** Runs `body` once per iteration and returns the nanoseconds all of them took. Denormals are off
    throughout, as on a host's audio thread. */
template <typename Body>
double timeIterations (benchmark::State& state, Body&& body)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        body();
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}
/** timeIterations, reported as "x_realtime": seconds of audio processed per second of time. */
template <typename Body>
void reportRealTime (benchmark::State& state, int blockSize, double sampleRate, Body&& body)
{
    const double seconds = timeIterations (state, body) * 1e-9;
    state.counters["x_realtime"] = (double) state.iterations() * blockSize / sampleRate / seconds;
}
/** reportRealTime of the processor turning one block of benchmarkSignal into output, again and again. */
template <typename Processor>
void reportProcessingRealTime (benchmark::State& state, Processor& processor, int blockSize,
                               double sampleRate)
{
    auto buffer = benchmarkSignal (blockSize);
    const auto input = buffer;
    juce::MidiBuffer midi;
    reportRealTime (state, blockSize, sampleRate,
                    [&]
                    {
                        buffer.makeCopyOf (input, true);
                        processor.processBlock (buffer, midi);
                    });
}

/** reportRealTime of `work` (taking the buffer) changing one block of benchmarkSignal in place again
    and again, the block put back only every `blocksPerRestore` blocks: for a processor and the plain
    in-place loop beside it alike, so neither figure holds a copy of each block, while a gain below 1
    still leaves audio rather than silence between the restores. */
template <typename Work>
void reportInPlaceRealTime (benchmark::State& state, int blockSize, double sampleRate, int blocksPerRestore,
                            Work&& work)
{
    auto buffer = benchmarkSignal (blockSize);
    const auto input = buffer;
    int sinceRestore = 0;
    reportRealTime (state, blockSize, sampleRate,
                    [&]
                    {
                        if (++sinceRestore >= blocksPerRestore)
                        {
                            sinceRestore = 0;
                            buffer.makeCopyOf (input, true);
                        }
                        work (buffer);
                    });
}

/** Runs `body` once per iteration, each processing blockSize frames at sampleRate, and reports
    x_realtime: how many seconds of audio went through per second. */
template <typename Body>
void timeRealTime (benchmark::State& state, int blockSize, double sampleRate, Body&& body)
{
    const double seconds = timeIterations (state, body) * 1e-9;
    const double audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["x_realtime"] = audioSeconds / seconds;
}
} // namespace corvane::testing
