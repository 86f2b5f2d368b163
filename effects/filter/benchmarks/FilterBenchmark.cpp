// Corvane Filter on stereo 48 kHz audio beside a plain loop running one fixed-coefficient
// state-variable stage per channel. Each benchmark reports x_realtime: seconds of audio processed
// per second. Goals in blocks of 512: at least 800x at the defaults, at least 700x with the LFO at
// full depth.

#include "effects/filter/FilterProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

/** The baseline: one trapezoidal state-variable low pass per channel, coefficients fixed. */
void BM_PlainStateVariableStage (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    const auto input = buffer;
    const double g = std::tan (3.14159265358979 * 2400.0 / sampleRate);
    const double k = 1.0 / 0.7;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    double s1[2] {}, s2[2] {};
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          buffer.makeCopyOf (input, true);
                                          for (int c = 0; c < 2; ++c)
                                          {
                                              float* x = buffer.getWritePointer (c);
                                              for (int i = 0; i < blockSize; ++i)
                                              {
                                                  const double bp = (g * (x[i] - s2[c]) + s1[c]) * a1;
                                                  const double lp = s2[c] + g * bp;
                                                  s1[c] = 2.0 * bp - s1[c];
                                                  s2[c] = 2.0 * lp - s2[c];
                                                  x[i] = (float) lp;
                                              }
                                          }
                                      });
}

void runFilter (benchmark::State& state, std::initializer_list<std::pair<const char*, float>> values)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::filter::Processor filter;
    for (const auto& [id, value] : values)
    {
        auto* parameter = filter.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    filter.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, filter, blockSize, sampleRate);
}

void BM_FilterDefaults (benchmark::State& state)
{
    runFilter (state, {});
}

void BM_FilterLfoFullDepth (benchmark::State& state)
{
    runFilter (state,
               { { "modulation", 1.0f }, { "depth", 100.0f }, { "cutoff", 1000.0f }, { "resonance", 2.0f } });
}
} // namespace

BENCHMARK (BM_PlainStateVariableStage)->Arg (512)->Arg (64);
BENCHMARK (BM_FilterDefaults)->Arg (512)->Arg (64);
BENCHMARK (BM_FilterLfoFullDepth)->Arg (512)->Arg (64);
BENCHMARK_MAIN();
