// Corvane Width on stereo 48 kHz audio beside two plain loops: a mid/side width with no meter, and
// a copy into the scope; the engine alone is printed beside them too. Each benchmark reports x_realtime:
// seconds of audio processed per second. Goals: Stereo 150 % with low end Keep at least 8000x in blocks of
// 512, the scope's push included; Natural with a mono low end at least 800x; neutral within 1.1x of the copy
// plus the scope.

#include "effects/width/WidthProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

/** The baseline: side times 1.5, in place, nothing measured. */
void BM_PlainMidSideWidth (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    const auto input = buffer;
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          buffer.makeCopyOf (input, true);
                                          float* l = buffer.getWritePointer (0);
                                          float* r = buffer.getWritePointer (1);
                                          for (int i = 0; i < blockSize; ++i)
                                          {
                                              const float m = (l[i] + r[i]) * 0.5f;
                                              const float s = (l[i] - r[i]) * 0.75f;
                                              l[i] = m + s;
                                              r[i] = m - s;
                                          }
                                      });
}

/** The neutral baseline: the block copied and pushed into a scope. */
void BM_PlainCopyWithScope (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::imager::StereoScope scope;
    scope.prepare (sampleRate);
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    const auto input = buffer;
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          buffer.makeCopyOf (input, true);
                                          scope.push (buffer.getReadPointer (0), buffer.getReadPointer (1),
                                                      blockSize);
                                      });
}

/** The engine alone, without the processor and the scope: what the width itself costs. */
void BM_WidthEngineOnlyStereo150 (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::width::Engine engine;
    corvane::width::Engine::Settings s;
    s.width = 1.5;
    engine.setSettings (s);
    engine.prepare (sampleRate);
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    const auto input = buffer;
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          buffer.makeCopyOf (input, true);
                                          engine.process (buffer.getWritePointer (0),
                                                          buffer.getWritePointer (1), blockSize, false);
                                      });
}
void runWidth (benchmark::State& state, std::initializer_list<std::pair<const char*, float>> values)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::width::Processor width;
    for (const auto& [id, value] : values)
    {
        auto* parameter = width.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    width.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, width, blockSize, sampleRate);
}

void BM_WidthStereo150 (benchmark::State& state)
{
    runWidth (state, { { "width", 150.0f }, { "mode", 0.0f }, { "lowEnd", 2.0f } });
}

void BM_WidthNaturalMonoLowEnd (benchmark::State& state)
{
    runWidth (state, { { "width", 150.0f }, { "mode", 2.0f }, { "lowEnd", 0.0f } });
}

void BM_WidthNeutral (benchmark::State& state)
{
    runWidth (state, {});
}
} // namespace

BENCHMARK (BM_PlainMidSideWidth)->Arg (64)->Arg (512);
BENCHMARK (BM_PlainCopyWithScope)->Arg (64)->Arg (512);
BENCHMARK (BM_WidthEngineOnlyStereo150)->Arg (64)->Arg (512);
BENCHMARK (BM_WidthStereo150)->Arg (64)->Arg (512);
BENCHMARK (BM_WidthNaturalMonoLowEnd)->Arg (64)->Arg (512);
BENCHMARK (BM_WidthNeutral)->Arg (64)->Arg (512);
