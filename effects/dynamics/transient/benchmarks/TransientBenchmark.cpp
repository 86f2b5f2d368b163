// Corvane Transient's block processing on stereo 48 kHz audio in the Punch mode, attack +6 dB,
// sustain -4 dB and 80 % mix, beside a plain loop of two one-pole peak followers and one gain per
// sample. Each benchmark reports x_realtime: seconds of audio processed per second. Goal: at least
// 300x.

#include "effects/dynamics/transient/TransientProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

/** The baseline: a fast and a slow peak follower on the louder channel, their difference as the
    gain of both. */
void BM_PlainTwoFollowersAndGain (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    const float fastFall = std::exp (-1.0f / (0.020f * (float) sampleRate));
    const float slowFall = std::exp (-1.0f / (0.200f * (float) sampleRate));
    float fast = 0.0f, slow = 0.0f;
    corvane::testing::timeRealTime (state, blockSize, sampleRate,
                                    [&]
                                    {
                                        float* left = buffer.getWritePointer (0);
                                        float* right = buffer.getWritePointer (1);
                                        for (int i = 0; i < blockSize; ++i)
                                        {
                                            const float a =
                                                std::max (std::abs (left[i]), std::abs (right[i]));
                                            fast = a > fast ? a : fastFall * fast;
                                            slow = a > slow ? a : slowFall * slow;
                                            const float gain = 1.0f + 0.5f * (fast - slow);
                                            left[i] *= gain;
                                            right[i] *= gain;
                                        }
                                    });
}

void BM_TransientProcessBlock (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::transient::Processor shaper;
    const auto set = [&shaper] (const char* id, float value)
    {
        auto* parameter = shaper.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    set ("mode", 2.0f);
    set ("attack", 6.0f);
    set ("sustain", -4.0f);
    set ("mix", 80.0f);
    shaper.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, shaper, blockSize, sampleRate);
}
} // namespace

BENCHMARK (BM_PlainTwoFollowersAndGain)->Arg (64)->Arg (512);
BENCHMARK (BM_TransientProcessBlock)->ArgName ("block")->Arg (64)->Arg (512);
