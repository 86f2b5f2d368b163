// Corvane Bus's block processing on stereo 48 kHz audio in the Clean and the Warm style, beside a
// plain loop of one 129-tap FIR per channel. Each benchmark reports x_realtime: seconds of audio
// processed per second. Goals: Clean at least 650x, Warm at least 200x.

#include "effects/dynamics/bus/BusProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int taps = 129;

/** The baseline: a direct-form FIR of 129 taps on each channel, its history stored twice in a row. */
void BM_PlainFirPerChannel (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    std::array<float, taps> h {};
    for (int i = 0; i < taps; ++i)
        h[(size_t) i] = 1.0f / taps;
    std::array<std::array<float, 2 * taps>, 2> history {};
    int index = 0;
    corvane::testing::timeRealTime (state, blockSize, sampleRate,
                                    [&]
                                    {
                                        for (int i = 0; i < blockSize; ++i)
                                        {
                                            for (int c = 0; c < 2; ++c)
                                            {
                                                float* x = buffer.getWritePointer (c);
                                                auto& ring = history[(size_t) c];
                                                ring[(size_t) index] = ring[(size_t) (index + taps)] = x[i];
                                                float sum = 0.0f;
                                                for (int k = 0; k < taps; ++k)
                                                    sum += h[(size_t) k] * ring[(size_t) (index + 1 + k)];
                                                x[i] = sum;
                                            }
                                            index = index + 1 == taps ? 0 : index + 1;
                                        }
                                    });
}

void runBus (benchmark::State& state, float style)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::bus::Processor bus;
    auto* parameter = bus.parameterState().getParameter ("style");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (style));
    bus.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, bus, blockSize, sampleRate);
}

void BM_BusClean (benchmark::State& state)
{
    runBus (state, 0.0f);
}

void BM_BusWarm (benchmark::State& state)
{
    runBus (state, 1.0f);
}
} // namespace

BENCHMARK (BM_PlainFirPerChannel)->ArgName ("block")->Arg (64)->Arg (512);
BENCHMARK (BM_BusClean)->ArgName ("block")->Arg (64)->Arg (512);
BENCHMARK (BM_BusWarm)->ArgName ("block")->Arg (64)->Arg (512);
