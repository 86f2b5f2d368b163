// Corvane Gain on stereo 48 kHz audio beside a loop that only multiplies by a constant. Each
// benchmark reports ns_per_sample (per channel sample); the effect should stay within 4x the loop.

#include "effects/gain/GainProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

using corvane::testing::benchmarkSignal;

/** Runs `body` once per iteration and reports nanoseconds per channel sample. */
template <typename Body>
void timePerSample (benchmark::State& state, int blockSize, Body&& body)
{
    const double nanoseconds = corvane::testing::timeIterations (state, body);
    state.counters["ns_per_sample"] =
        nanoseconds / (static_cast<double> (state.iterations()) * blockSize * 2);
}

void setPlain (GainProcessor& gain, const char* id, float value)
{
    auto* parameter = gain.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void BM_PlainMultiply (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = benchmarkSignal (blockSize);
    // Up and down in turn, so the signal neither dies away nor grows over millions of blocks.
    float factor = 0.999f;
    timePerSample (state, blockSize,
                   [&]
                   {
                       factor = 1.0f / factor;
                       for (int channel = 0; channel < 2; ++channel)
                       {
                           float* samples = buffer.getWritePointer (channel);
                           for (int i = 0; i < blockSize; ++i)
                               samples[i] *= factor;
                       }
                   });
}

/** The whole effect, block by block as a host drives it. The settings keep the level where it is,
    so the signal stays a signal over millions of blocks. */
void runGain (benchmark::State& state, std::initializer_list<std::pair<const char*, float>> settings)
{
    const int blockSize = static_cast<int> (state.range (0));
    GainProcessor gain;
    gain.prepareToPlay (sampleRate, blockSize);
    for (const auto& [id, value] : settings)
        setPlain (gain, id, value);
    auto buffer = benchmarkSignal (blockSize);
    juce::MidiBuffer midi;
    timePerSample (state, blockSize, [&] { gain.processBlock (buffer, midi); });
}

/** Gain, pan and bypass only: the path of a neutral utility section. */
void BM_GainMainPath (benchmark::State& state)
{
    runGain (state, { { "gain", 0.0f }, { "pan", 0.0f } });
}

/** Trims, polarity and swap switched in: the per-sample path of the whole section. */
void BM_GainUtilitySection (benchmark::State& state)
{
    runGain (state,
             { { "inputTrim", 2.0f }, { "outputTrim", -2.0f }, { "invertL", 1.0f }, { "swap", 1.0f } });
}

/** Gain moved up and down every 512 samples, so its 20 ms ramp never settles. */
void BM_GainRamping (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    GainProcessor gain;
    gain.prepareToPlay (sampleRate, blockSize);
    auto buffer = benchmarkSignal (blockSize);
    juce::MidiBuffer midi;
    const int blocksPerMove = juce::jmax (1, 512 / blockSize);
    int block = 0;
    bool up = false;
    timePerSample (state, blockSize,
                   [&]
                   {
                       if (block++ % blocksPerMove == 0)
                       {
                           up = !up;
                           setPlain (gain, "gain", up ? 1.0f : -1.0f);
                       }
                       gain.processBlock (buffer, midi);
                   });
}
} // namespace

BENCHMARK (BM_PlainMultiply)->Arg (32)->Arg (128)->Arg (512);
BENCHMARK (BM_GainMainPath)->Arg (32)->Arg (128)->Arg (512);
BENCHMARK (BM_GainUtilitySection)->Arg (32)->Arg (128)->Arg (512);
BENCHMARK (BM_GainRamping)->Arg (32)->Arg (128)->Arg (512);
