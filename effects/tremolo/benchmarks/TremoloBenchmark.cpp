// Corvane Tremolo on stereo 48 kHz audio beside a plain loop that multiplies both channels by a
// sine gain. Each benchmark reports x_realtime: seconds of audio processed per second. Goal: at
// least 400x at full depth with the Sine and the Random shape and a bias.

#include "effects/tremolo/TremoloParameters.h"
#include "effects/tremolo/TremoloProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

template <typename Body>
void timeRealTime (benchmark::State& state, int blockSize, Body&& body)
{
    const double seconds = corvane::testing::timeIterations (state, body) * 1e-9;
    const double audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["x_realtime"] = audioSeconds / seconds;
}

/** The baseline: a 4 Hz sine gain in double, one cosine a sample, on both channels. */
void BM_PlainSineGain (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    double phase = 0.0;
    const double increment = 4.0 / sampleRate;
    timeRealTime (state, blockSize,
                  [&]
                  {
                      float* left = buffer.getWritePointer (0);
                      float* right = buffer.getWritePointer (1);
                      for (int i = 0; i < blockSize; ++i)
                      {
                          const double gain = 0.5 + 0.5 * std::cos (6.283185307179586 * phase);
                          left[i] = static_cast<float> (left[i] * gain);
                          right[i] = static_cast<float> (right[i] * gain);
                          phase += increment;
                          if (phase >= 1.0)
                              phase -= 1.0;
                      }
                  });
}

void runTremolo (benchmark::State& state, float shape)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::tremolo::Processor tremolo;
    namespace ids = corvane::tremolo::ids;
    for (const auto& [id, value] : { std::pair { ids::depth, 100.0f }, std::pair { ids::shape, shape },
                                     std::pair { ids::bias, 35.0f }, std::pair { ids::swing, 30.0f } })
    {
        auto* parameter = tremolo.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    tremolo.prepareToPlay (sampleRate, blockSize);
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    juce::MidiBuffer midi;
    timeRealTime (state, blockSize, [&] { tremolo.processBlock (buffer, midi); });
}

void BM_TremoloSineWithBias (benchmark::State& state)
{
    runTremolo (state, 0.0f);
}

void BM_TremoloRandomWithBias (benchmark::State& state)
{
    runTremolo (state, 4.0f);
}
} // namespace

BENCHMARK (BM_PlainSineGain)->Arg (64)->Arg (512);
BENCHMARK (BM_TremoloSineWithBias)->Arg (64)->Arg (512);
BENCHMARK (BM_TremoloRandomWithBias)->Arg (64)->Arg (512);
