// Corvane Imager on stereo 48 kHz audio beside a plain loop that runs one biquad per channel. Each
// benchmark reports x_realtime: seconds of audio processed per second. Goal: at least 400x with four
// different band widths in blocks of 512, both scopes fed.

#include "dsp/biquad/Biquad.h"
#include "effects/imager/ImagerProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

/** The baseline: one low-pass biquad on each channel. */
void BM_PlainBiquadPerChannel (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::dsp::BiquadSettings settings;
    settings.type = static_cast<int> (corvane::dsp::BiquadShape::lowPass);
    std::array<corvane::dsp::BiquadState, 2> filters;
    for (auto& filter : filters)
        filter.coefficients = corvane::dsp::Biquad::coefficients (settings, sampleRate);
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          for (int c = 0; c < 2; ++c)
                                          {
                                              float* x = buffer.getWritePointer (c);
                                              auto& filter = filters[(size_t) c];
                                              for (int i = 0; i < blockSize; ++i)
                                                  x[i] = static_cast<float> (filter.process (x[i]));
                                          }
                                      });
}

void runImager (benchmark::State& state, bool neutral)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::imager::Processor imager;
    if (!neutral)
        for (const auto& [id, value] : { std::pair { "width1", 0.0f }, std::pair { "width2", 80.0f },
                                         std::pair { "width3", 140.0f }, std::pair { "width4", 190.0f } })
        {
            auto* parameter = imager.parameterState().getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
    imager.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, imager, blockSize, sampleRate);
}

void BM_ImagerFourWidths (benchmark::State& state)
{
    runImager (state, false);
}

void BM_ImagerNeutral (benchmark::State& state)
{
    runImager (state, true);
}
} // namespace

BENCHMARK (BM_PlainBiquadPerChannel)->Arg (64)->Arg (512);
BENCHMARK (BM_ImagerFourWidths)->Arg (64)->Arg (512);
BENCHMARK (BM_ImagerNeutral)->Arg (64)->Arg (512);
