// Corvane Flanger on stereo 48 kHz audio beside a plain loop that reads one linearly interpolated
// tap of a sine-modulated delay per channel. Each benchmark reports x_realtime: seconds of audio
// processed per second. Goal: at least 450x at the defaults. The comb benchmarks time a rebuild of
// the graph's curves (2401 × 10 responses) beside as many plain complex exponentials.

#include "effects/flanger/FlangerParameters.h"
#include "effects/flanger/FlangerProcessor.h"
#include "effects/flanger/FlangerResponse.h"
#include "effects/flanger/graph/CombGraph.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double twoPi = 6.283185307179586;

template <typename Body>
void timeRealTime (benchmark::State& state, int blockSize, Body&& body)
{
    const double seconds = corvane::testing::timeIterations (state, body) * 1e-9;
    const double audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["x_realtime"] = audioSeconds / seconds;
}

/** The baseline: a 0.25 Hz sine sweeping one interpolated tap of a 1013-sample line, per channel. */
void BM_PlainModulatedDelay (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    constexpr int length = 1013;
    std::vector<double> lines[2] = { std::vector<double> (length), std::vector<double> (length) };
    int write = 0;
    double phase = 0.0;
    timeRealTime (state, blockSize,
                  [&]
                  {
                      for (int c = 0; c < 2; ++c)
                          benchmark::DoNotOptimize (buffer.getWritePointer (c));
                      float* channels[] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
                      for (int i = 0; i < blockSize; ++i)
                      {
                          const double lfo = std::sin (twoPi * phase);
                          for (int c = 0; c < 2; ++c)
                          {
                              const double delay = 240.0 + 179.0 * lfo;
                              double q = write - delay;
                              if (q < 0.0)
                                  q += length;
                              const int j = (int) q;
                              const double a = lines[c][(size_t) j];
                              const double tap = a + (lines[c][(size_t) ((j + 1) % length)] - a) * (q - j);
                              lines[c][(size_t) write] = channels[c][i];
                              channels[c][i] = (float) (0.5 * (channels[c][i] + tap));
                          }
                          write = write + 1 == length ? 0 : write + 1;
                          phase += 0.25 / sampleRate;
                          if (phase >= 1.0)
                              phase -= 1.0;
                      }
                  });
}

void runFlanger (benchmark::State& state, std::initializer_list<std::pair<const char*, float>> values)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::flanger::Processor flanger;
    for (const auto& [id, value] : values)
    {
        auto* parameter = flanger.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    flanger.prepareToPlay (sampleRate, blockSize);
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    juce::MidiBuffer midi;
    timeRealTime (state, blockSize, [&] { flanger.processBlock (buffer, midi); });
}

namespace ids = corvane::flanger::ids;

void BM_FlangerDefaults (benchmark::State& state)
{
    runFlanger (state, {});
}

void BM_FlangerTape (benchmark::State& state)
{
    runFlanger (state, { { ids::variant, 1.0f } });
}

void BM_FlangerEightStages (benchmark::State& state)
{
    runFlanger (state, { { ids::variant, 2.0f }, { ids::stages, 4.0f } });
}

/** A short comb ringing hard: manual 0.5 ms, feedback 80 %, through-zero off. */
void BM_FlangerShortComb (benchmark::State& state)
{
    runFlanger (state, { { ids::manual, 0.5f }, { ids::feedback, 80.0f }, { ids::throughZero, 0.0f } });
}

constexpr int combPoints = 2401;
constexpr int combCurves = 10;

/** The baseline: one complex exponential for each of the comb's points. */
void BM_PlainCombExponentials (benchmark::State& state)
{
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int curve = 0; curve < combCurves; ++curve)
            for (int i = 0; i < combPoints; ++i)
                sum += std::abs (1.0 +
                                 std::polar (1.0, -twoPi * (20.0 + i * 8.3) * (240.0 + curve) / sampleRate));
        benchmark::DoNotOptimize (sum);
    }
}

void BM_FlangerCombRebuild (benchmark::State& state)
{
    corvane::flanger::CombCurves curves;
    int variant = 0;
    for (auto _ : state)
    {
        corvane::flanger::Settings settings;
        settings.variant = (variant++ & 1) * 2; // a changed key every time, as a settings change gives
        curves.rebuild (settings);
        benchmark::DoNotOptimize (curves.centre.data());
    }
}
} // namespace

BENCHMARK (BM_PlainModulatedDelay)->Arg (64)->Arg (512);
BENCHMARK (BM_FlangerDefaults)->Arg (64)->Arg (512);
BENCHMARK (BM_FlangerTape)->Arg (64)->Arg (512);
BENCHMARK (BM_FlangerEightStages)->Arg (64)->Arg (512);
BENCHMARK (BM_FlangerShortComb)->Arg (64)->Arg (512);
BENCHMARK (BM_PlainCombExponentials);
BENCHMARK (BM_FlangerCombRebuild);
