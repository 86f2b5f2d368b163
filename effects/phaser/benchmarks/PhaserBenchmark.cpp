// Corvane Phaser on stereo 48 kHz audio beside a plain eight-stage all-pass chain with fixed
// coefficients on both channels. Each benchmark reports x_realtime: seconds of audio processed per
// second. Goal: at least 400x at the defaults.

#include "effects/phaser/PhaserParameters.h"
#include "effects/phaser/PhaserProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
// Both the processor's preparation and the conversion of samples to seconds use this rate, so the
// two must stay the same.
constexpr double sampleRate = 48000.0;

template <typename Body>
void timeRealTime (benchmark::State& state, int blockSize, Body&& body)
{
    // The factor 1e-9 turns nanoseconds into seconds. With 1000 iterations of 512 samples, 512000
    // / 48000 gives about 10.67 s of audio; if they took 0.02 s, x_realtime is about 533.
    const double seconds = corvane::testing::timeIterations (state, body) * 1e-9;
    const double audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["x_realtime"] = audioSeconds / seconds;
}

/** The baseline: eight first-order all-passes in series a channel, coefficients fixed, mixed half
    wet, in double. */
void BM_PlainAllPassChain (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    // The filter memory lives outside the timed body, so it carries on from block to block as in a
    // continuous stream. The buffer is filtered in place, so an iteration starts from what the one
    // before it wrote.
    std::array<std::array<double, 8>, 2> memory {};
    std::array<double, 8> a {};
    // Coefficients run from -0.9 to -0.2 in steps of 0.1. Their magnitudes stay below 1, which
    // keeps the recursion stable over any number of iterations.
    for (size_t j = 0; j < a.size(); ++j)
        a[j] = -0.9 + 0.1 * (double) j;
    timeRealTime (state, blockSize,
                  [&]
                  {
                      for (int c = 0; c < 2; ++c)
                      {
                          float* samples = buffer.getWritePointer (c);
                          auto& m = memory[(size_t) c];
                          for (int i = 0; i < blockSize; ++i)
                          {
                              double z = samples[i];
                              for (size_t j = 0; j < a.size(); ++j)
                              {
                                  // One memory value per stage is enough: it holds x - a * y from
                                  // the previous sample, which gives the transfer function (a +
                                  // z^-1) / (1 + a * z^-1). The output must be computed before the
                                  // memory is overwritten.
                                  const double y = a[j] * z + m[j];
                                  m[j] = z - a[j] * y;
                                  z = y;
                              }
                              samples[i] = static_cast<float> (0.5 * (samples[i] + z));
                          }
                      }
                  });
}

void runPhaser (benchmark::State& state, std::initializer_list<std::pair<const char*, float>> settings)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::phaser::Processor phaser;
    for (const auto& [id, value] : settings)
    {
        // Settings arrive in the parameter's own units and are normalised here, because the
        // host-facing setter takes 0 to 1. They go in before prepareToPlay, so preparation already
        // sees them.
        auto* parameter = phaser.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    phaser.prepareToPlay (sampleRate, blockSize);
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    juce::MidiBuffer midi;
    timeRealTime (state, blockSize, [&] { phaser.processBlock (buffer, midi); });
}

void BM_PhaserDefaults (benchmark::State& state)
{
    runPhaser (state, {});
}

void BM_PhaserTwelveStagesBiPhase (benchmark::State& state)
{
    namespace ids = corvane::phaser::ids;
    // Stages is a choice index, not a count: index 3 selects twelve stages.
    runPhaser (state, { { ids::stages, 3.0f }, { ids::mode, 2.0f } });
}
} // namespace

BENCHMARK (BM_PlainAllPassChain)->Arg (64)->Arg (512);
BENCHMARK (BM_PhaserDefaults)->Arg (64)->Arg (512);
BENCHMARK (BM_PhaserTwelveStagesBiPhase)->Arg (64)->Arg (512);
