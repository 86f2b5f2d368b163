// Corvane Stereo Shaper on stereo 48 kHz audio beside a plain mid/side width loop. Each benchmark
// reports x_realtime: seconds of audio processed per second. Goal: at least 600x in blocks of 512
// with stereoise and "Low End" on, the meter and the scope fed.

#include "effects/stereo-shaper/ShaperProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

/** The baseline: mid and side, the side scaled, back to left and right. */
void BM_PlainMidSideWidth (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          float* l = buffer.getWritePointer (0);
                                          float* r = buffer.getWritePointer (1);
                                          for (int i = 0; i < blockSize; ++i)
                                          {
                                              const float mid = (l[i] + r[i]) * 0.5f;
                                              const float side = (l[i] - r[i]) * 0.6f;
                                              l[i] = mid + side;
                                              r[i] = mid - side;
                                          }
                                      });
}

void BM_StereoShaperStereoiseLowEnd (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::shaper::Processor shaper;
    for (const auto& [id, value] :
         { std::pair { "stereoise", 1.0f }, std::pair { "lowEnd", 1.0f }, std::pair { "width", 150.0f } })
    {
        auto* parameter = shaper.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    shaper.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, shaper, blockSize, sampleRate);
}
} // namespace

BENCHMARK (BM_PlainMidSideWidth)->Arg (64)->Arg (512);
BENCHMARK (BM_StereoShaperStereoiseLowEnd)->Arg (64)->Arg (512);
