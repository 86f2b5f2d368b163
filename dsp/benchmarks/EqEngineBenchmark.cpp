// The EQ engine on stereo 48 kHz audio with six bell bands, beside a plain loop of six cascaded
// transposed-direct-form-II biquads in double over the same buffers. Each benchmark reports
// x_realtime: seconds of audio processed per second of CPU time.

#include "dsp/biquad/Biquad.h"
#include "dsp/eq/EqEngine.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
using corvane::dsp::Biquad;
using corvane::dsp::BiquadState;
using corvane::dsp::EqEngine;

constexpr double sampleRate = 48000.0;
constexpr int bands = 6;
constexpr double frequencies[bands] = { 100.0, 250.0, 700.0, 2000.0, 5000.0, 11000.0 };
constexpr double gainsDb[bands] = { 4.0, -3.0, 5.0, -6.0, 3.0, -2.0 };

/** Fresh noise for every block, copied in from a source, so neither loop ever runs on a signal that
    its own boosts have grown or its cuts have worn down to denormals. */
struct StereoBlock
{
    explicit StereoBlock (int size)
        : length (size)
    {
        juce::Random random (7);
        for (auto& channel : source)
        {
            channel.resize (static_cast<std::size_t> (size));
            for (auto& sample : channel)
                sample = random.nextFloat() - 0.5f;
        }
        for (auto& channel : work)
            channel.resize (static_cast<std::size_t> (size));
    }

    float* const* refill()
    {
        for (std::size_t c = 0; c < 2; ++c)
            std::copy (source[c].begin(), source[c].end(), work[c].begin());
        pointers[0] = work[0].data();
        pointers[1] = work[1].data();
        return pointers;
    }

    int length;
    std::array<std::vector<float>, 2> source, work;
    float* pointers[2] = {};
};

template <typename Body>
void timeRealTime (benchmark::State& state, int blockSize, Body&& body)
{
    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        body();
        benchmark::ClobberMemory();
    }
    state.counters["x_realtime"] = benchmark::Counter (
        static_cast<double> (state.iterations()) * blockSize / sampleRate, benchmark::Counter::kIsRate);
}

void BM_PlainSixBiquads (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    StereoBlock block (blockSize);
    std::array<std::array<BiquadState, bands>, 2> filters;
    for (auto& channel : filters)
        for (int b = 0; b < bands; ++b)
            channel[static_cast<std::size_t> (b)].coefficients =
                Biquad::coefficients ({ 0, frequencies[b], gainsDb[b], 1.0 }, sampleRate);
    timeRealTime (state, blockSize,
                  [&]
                  {
                      auto* const* channels = block.refill();
                      for (std::size_t c = 0; c < 2; ++c)
                          for (int i = 0; i < blockSize; ++i)
                          {
                              double x = channels[c][i];
                              for (auto& filter : filters[c])
                                  x = filter.process (x);
                              channels[c][i] = static_cast<float> (x);
                          }
                  });
}

EqEngine sixBells()
{
    EqEngine engine;
    for (int b = 0; b < bands; ++b)
    {
        engine.setBandType (b, EqEngine::bell);
        engine.setLogFrequency (b, frequencies[b]);
        engine.setBandGain (b, gainsDb[b]);
        engine.setBandQ (b, 1.0);
    }
    engine.prepare (sampleRate, 512);
    return engine;
}

void BM_EqEngineStatic (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    StereoBlock block (blockSize);
    auto engine = sixBells();
    timeRealTime (state, blockSize, [&] { engine.processBlock (block.refill(), 2, blockSize); });
}

/** Every band's frequency and gain move every 512 samples, so the 20 ms glides never settle and
    every band is redesigned every 32 samples. */
void BM_EqEngineGliding (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    StereoBlock block (blockSize);
    auto engine = sixBells();
    const int blocksPerMove = std::max (1, 512 / blockSize);
    int count = 0;
    bool up = false;
    timeRealTime (state, blockSize,
                  [&]
                  {
                      if (count++ % blocksPerMove == 0)
                      {
                          up = !up;
                          for (int b = 0; b < bands; ++b)
                          {
                              engine.setLogFrequency (b, frequencies[b] * (up ? 1.5 : 1.0));
                              engine.setBandGain (b, up ? -gainsDb[b] : gainsDb[b]);
                          }
                      }
                      engine.processBlock (block.refill(), 2, blockSize);
                  });
}

/** One cookbook design, as a band that glides makes every 32 samples. */
void BM_BiquadDesign (benchmark::State& state)
{
    double frequency = 1000.0;
    for (auto _ : state)
    {
        frequency = frequency > 10000.0 ? 1000.0 : frequency * 1.001;
        benchmark::DoNotOptimize (Biquad::coefficients ({ 0, frequency, 6.0, 1.0 }, sampleRate));
    }
}
} // namespace

BENCHMARK (BM_PlainSixBiquads)->Arg (512)->Arg (64);
BENCHMARK (BM_EqEngineStatic)->Arg (512)->Arg (64);
BENCHMARK (BM_EqEngineGliding)->Arg (512)->Arg (64);
BENCHMARK (BM_BiquadDesign);
