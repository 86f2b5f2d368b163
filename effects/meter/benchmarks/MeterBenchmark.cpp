// Corvane Meter on stereo 48 kHz audio, true peak and spectra included, beside a plain loop running
// the two K-weighting biquads per channel on the same blocks, and the block that computes the
// spectrum beside its 10.7 ms budget (4096 points at 48 kHz hop 100 ms; the budget is one hop of
// its own 512-sample block). Each real-time benchmark reports x_realtime: seconds of audio processed
// per second. Goal: at least 1000x at blocks of 512.

#include "effects/meter/MeterProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

/** The baseline: two biquads in transposed direct form II per channel, in double precision. */
void BM_KWeightingBiquads (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    struct Stage
    {
        double b0, b1, b2, a1, a2, s1 = 0.0, s2 = 0.0;
    };
    Stage stages[2][2] = {
        { { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 },
          { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 } },
        { { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 },
          { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 } }
    };
    double energy = 0.0;
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          for (int c = 0; c < 2; ++c)
                                          {
                                              const float* x = buffer.getReadPointer (c);
                                              for (int i = 0; i < blockSize; ++i)
                                              {
                                                  double v = x[i];
                                                  for (auto& s : stages[c])
                                                  {
                                                      const double y = s.b0 * v + s.s1;
                                                      s.s1 = s.b1 * v - s.a1 * y + s.s2;
                                                      s.s2 = s.b2 * v - s.a2 * y;
                                                      v = y;
                                                  }
                                                  energy += v * v;
                                              }
                                          }
                                          benchmark::DoNotOptimize (energy);
                                      });
}

void BM_MeterDefaults (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::meter::Processor meter;
    meter.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, meter, blockSize, sampleRate);
}

/** Quiet noise after one full-scale click: the held true peak then stands well above anything the
    noise's samples could interpolate to, as after a loud passage in a mix. */
void BM_MeterQuietAfterAPeak (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::meter::Processor meter;
    meter.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> click (2, blockSize);
    click.clear();
    click.setSample (0, 0, 1.0f);
    click.setSample (1, 0, 1.0f);
    juce::MidiBuffer midi;
    meter.processBlock (click, midi);
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    buffer.applyGain (0.25f);
    const auto input = buffer;
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          buffer.makeCopyOf (input, true);
                                          meter.processBlock (buffer, midi);
                                      });
}

/** The analyser on the one 100 ms block in ten that ends with two 4096-point spectra, beside the
    10.7 ms a 512-sample block lasts at 48 kHz. */
void BM_MeterSpectrumBlock (benchmark::State& state)
{
    corvane::meter::LoudnessAnalyser analyser;
    analyser.prepare (sampleRate);
    auto buffer = corvane::testing::benchmarkSignal (4800);
    analyser.process (buffer.getReadPointer (0), buffer.getReadPointer (1), 2, 4800);
    for (auto _ : state)
    {
        analyser.process (buffer.getReadPointer (0), buffer.getReadPointer (1), 2, 4800);
        benchmark::DoNotOptimize (analyser.readings().spectrum.data());
    }
    state.counters["budget_ms"] = 512.0 / sampleRate * 1000.0;
}
} // namespace

BENCHMARK (BM_KWeightingBiquads)->Arg (64)->Arg (512);
BENCHMARK (BM_MeterDefaults)->Arg (64)->Arg (512);
BENCHMARK (BM_MeterQuietAfterAPeak)->Arg (512);
BENCHMARK (BM_MeterSpectrumBlock)->Unit (benchmark::kMillisecond);
