// The spectrum analyser's read at N = 4096 into 256 bands over 20 Hz..20 kHz, beside the 4096-point
// forward FFT it is built on; and its push of a stereo block, beside a plain loop averaging the
// two channels into a buffer.

#include "dsp/spectrum/Fft.h"
#include "dsp/spectrum/SpectrumAnalyser.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <complex>
#include <vector>

namespace
{
constexpr std::size_t size = 4096;

void BM_FftForward4096 (benchmark::State& state)
{
    corvane::dsp::Fft fft;
    fft.prepare (size);
    juce::Random random (5);
    std::vector<std::complex<double>> fresh (size);
    for (auto& x : fresh)
        x = { random.nextDouble() - 0.5, 0.0 };
    auto data = fresh;
    for (auto _ : state)
    {
        // Fresh input each time, as the analyser windows a fresh copy of its ring before each transform.
        std::copy (fresh.begin(), fresh.end(), data.begin());
        fft.forward (data.data(), data.size());
        benchmark::ClobberMemory();
    }
}

void BM_AnalyserComputeMagnitudes4096x256 (benchmark::State& state)
{
    corvane::dsp::SpectrumAnalyser analyser (size);
    analyser.prepare (48000.0);
    juce::Random random (5);
    std::vector<float> samples (size);
    for (auto& x : samples)
        x = random.nextFloat() - 0.5f;
    const float* channels[] = { samples.data() };
    analyser.pushSamples (channels, 1, (int) size);
    std::vector<float> bands (256);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (
            analyser.computeMagnitudes (bands.data(), bands.size(), { 20.0, 20000.0 }, 1.0 / 30.0));
        benchmark::ClobberMemory();
    }
}

void BM_PlainStereoAverage (benchmark::State& state)
{
    const auto blockSize = (std::size_t) state.range (0);
    std::vector<float> left (blockSize, 0.25f), right (blockSize, -0.5f), average (blockSize);
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < blockSize; ++i)
            average[i] = (left[i] + right[i]) * 0.5f;
        benchmark::ClobberMemory();
    }
}

void BM_AnalyserPushStereo (benchmark::State& state)
{
    const auto blockSize = (std::size_t) state.range (0);
    corvane::dsp::SpectrumAnalyser analyser (size);
    analyser.prepare (48000.0);
    std::vector<float> left (blockSize, 0.25f), right (blockSize, -0.5f);
    const float* channels[] = { left.data(), right.data() };
    for (auto _ : state)
    {
        analyser.pushSamples (channels, 2, (int) blockSize);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (BM_PlainStereoAverage)->Arg (64)->Arg (512);
BENCHMARK (BM_AnalyserPushStereo)->Arg (64)->Arg (512);
BENCHMARK (BM_FftForward4096);
BENCHMARK (BM_AnalyserComputeMagnitudes4096x256);
