// Corvane DeEsser's block processing on stereo 48 kHz audio in Split Band with the Sibilant
// detector, beside a plain loop of two biquads per channel. Each benchmark reports x_realtime:
// seconds of audio processed per second; the processor also reports its mean and 99th-percentile
// block times, since the map's four FFTs land inside some blocks only. Goal: at least 400x.

#include "dsp/keyfilter/Detector.h"
#include "effects/dynamics/deesser/DeEsserProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

/** The baseline: per channel the signal and a key through one band-pass each, the band
    subtracted at half gain. */
void BM_PlainTwoBiquadsPerChannel (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    corvane::deesser::Detector band;
    band.bandCoefficients (1, 6200.0, 3.0);
    corvane::dsp::BiquadState filters[2][2];
    for (auto& channel : filters)
        for (auto& filter : channel)
            filter.coefficients = band.coefficients;
    corvane::testing::timeRealTime (state, blockSize, sampleRate,
                                    [&]
                                    {
                                        for (int c = 0; c < 2; ++c)
                                        {
                                            float* samples = buffer.getWritePointer (c);
                                            for (int i = 0; i < blockSize; ++i)
                                            {
                                                const double x = samples[i];
                                                const double key = filters[c][0].process (x);
                                                const double b = filters[c][1].process (x);
                                                samples[i] = (float) (x - 0.5 * b + 1e-3 * key);
                                            }
                                        }
                                    });
}

void BM_DeEsserProcessBlock (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::deesser::Processor deesser;
    const auto set = [&deesser] (const char* id, float value)
    {
        auto* parameter = deesser.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    set ("mode", 0.0f);
    set ("detector", 0.0f);
    set ("threshold", -40.0f);
    deesser.prepareToPlay (sampleRate, blockSize);

    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    const auto input = buffer;
    juce::MidiBuffer midi;
    std::vector<double> blockNanoseconds;
    blockNanoseconds.reserve (1 << 20);
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          const auto start = std::chrono::steady_clock::now();
                                          buffer.makeCopyOf (input, true);
                                          deesser.processBlock (buffer, midi);
                                          const std::chrono::duration<double, std::nano> took =
                                              std::chrono::steady_clock::now() - start;
                                          if (blockNanoseconds.size() < blockNanoseconds.capacity())
                                              blockNanoseconds.push_back (took.count());
                                      });
    if (blockNanoseconds.empty())
        return;
    double total = 0.0;
    for (const double t : blockNanoseconds)
        total += t;
    auto ninetyNinth = blockNanoseconds.begin() + (std::ptrdiff_t) (blockNanoseconds.size() * 99 / 100);
    std::nth_element (blockNanoseconds.begin(), ninetyNinth, blockNanoseconds.end());
    state.counters["mean_us"] = total / (double) blockNanoseconds.size() * 1e-3;
    state.counters["p99_us"] = *ninetyNinth * 1e-3;
}
} // namespace

BENCHMARK (BM_PlainTwoBiquadsPerChannel)->Arg (64)->Arg (512);
BENCHMARK (BM_DeEsserProcessBlock)->ArgName ("block")->Arg (64)->Arg (512);
