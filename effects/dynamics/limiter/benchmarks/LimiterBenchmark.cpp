// Corvane Limiter's block processing on stereo 48 kHz audio with true peak, soft knee and auto
// release on, and again with true peak off, beside a plain loop through a 240-sample delay line
// with a one-pole gain. Each benchmark reports x_realtime: seconds of audio processed per second.
// Goal with true peak on: at least 200x.

#include "effects/dynamics/limiter/LimiterParameters.h"
#include "effects/dynamics/limiter/LimiterProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

/** The baseline: per channel a 240-sample delay line read through a one-pole smoothed gain. */
void BM_PlainDelayWithOnePoleGain (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    std::array<std::array<double, 241>, 2> lines {};
    int index = 0;
    double gain = 1.0;
    const double coefficient = std::exp (-1.0 / (0.1 * sampleRate));
    corvane::testing::timeRealTime (state, blockSize, sampleRate,
                                    [&]
                                    {
                                        float* left = buffer.getWritePointer (0);
                                        float* right = buffer.getWritePointer (1);
                                        for (int i = 0; i < blockSize; ++i)
                                        {
                                            const double target = std::abs (left[i]) > 0.5 ? 0.5 : 1.0;
                                            gain = target + (gain - target) * coefficient;
                                            const int read = (index + 1) % 241;
                                            lines[0][(size_t) index] = left[i];
                                            lines[1][(size_t) index] = right[i];
                                            left[i] = (float) (lines[0][(size_t) read] * gain);
                                            right[i] = (float) (lines[1][(size_t) read] * gain);
                                            index = read;
                                        }
                                    });
}

/** The processor with the soft knee and auto release on, true peak as range(1) says. */
void BM_LimiterProcessBlock (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::limiter::Processor limiter;
    auto set = [&limiter] (const char* id, float value)
    {
        auto* parameter = limiter.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    namespace ids = corvane::limiter::ids;
    set (ids::drive, 6.0f);
    set (ids::knee, 1.0f);
    set (ids::autoRelease, 1.0f);
    set (ids::truePeak, (float) state.range (1));
    limiter.prepareToPlay (sampleRate, blockSize);
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    juce::MidiBuffer midi;
    corvane::testing::timeRealTime (state, blockSize, sampleRate,
                                    [&] { limiter.processBlock (buffer, midi); });
}
} // namespace

BENCHMARK (BM_PlainDelayWithOnePoleGain)->Arg (64)->Arg (512);
BENCHMARK (BM_LimiterProcessBlock)
    ->ArgNames ({ "block", "truePeak" })
    ->ArgsProduct ({ { 64, 512 }, { 1, 0 } });
