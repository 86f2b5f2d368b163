// Corvane Gate's block processing on stereo 48 kHz audio, key filter on, RMS detection and 5 ms
// lookahead, beside a plain loop of a one-pole peak follower and a gain per sample. Each benchmark
// reports x_realtime: seconds of audio processed per second. Goal: at least 900x.

#include "effects/dynamics/gate/GateProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

/** The baseline: per channel a one-pole peak follower whose level opens or closes a gain. */
void BM_PlainPeakFollowerAndGain (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    const float release = std::exp (-1.0f / (0.150f * (float) sampleRate));
    float envelope[2] = {};
    corvane::testing::timeRealTime (state, blockSize, sampleRate,
                                    [&]
                                    {
                                        for (int channel = 0; channel < 2; ++channel)
                                        {
                                            float* samples = buffer.getWritePointer (channel);
                                            float level = envelope[channel];
                                            for (int i = 0; i < blockSize; ++i)
                                            {
                                                const float a = std::abs (samples[i]);
                                                level = a > level ? a : release * level;
                                                samples[i] *= level > 0.063f ? 1.0f : 0.001f;
                                            }
                                            envelope[channel] = level;
                                        }
                                    });
}

void BM_GateProcessBlock (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::gate::Processor gate;
    const auto set = [&gate] (const char* id, float value)
    {
        auto* parameter = gate.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    set ("keyFilterEnabled", 1.0f);
    set ("detector", 0.0f);
    set ("lookaheadEnabled", 1.0f);
    set ("lookahead", 5.0f);
    gate.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, gate, blockSize, sampleRate);
}
} // namespace

BENCHMARK (BM_PlainPeakFollowerAndGain)->Arg (64)->Arg (512);
BENCHMARK (BM_GateProcessBlock)->ArgName ("block")->Arg (64)->Arg (512);
