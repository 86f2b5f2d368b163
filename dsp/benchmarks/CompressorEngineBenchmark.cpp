// CompressorEngine on stereo 48 kHz audio with a 5 ms lookahead in "Compressor" mode, for the clean
// character and each model, in blocks of 512 and of 64, as ×real time, beside a plain loop that
// runs a one-pole peak follower and one dB-to-gain conversion per sample. Goals: clean at least
// 650× real time, every model at least 600×.

#include "dsp/dynamics/CompressorEngine.h"

#include "dsp/benchmarks/StereoBlocks.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using corvane::dsp::CompressorEngine;

constexpr double rate = 48000.0;
constexpr std::size_t sourceFrames = 48000;

/** One second of stereo noise under a drum-like envelope that rises well above the threshold and
    falls below it four times, so the gain keeps attacking and releasing. */
struct Source
{
    Source()
    {
        std::mt19937 random (11);
        std::uniform_real_distribution<float> value (-1.0f, 1.0f);
        for (std::size_t i = 0; i < sourceFrames; ++i)
        {
            const double beat = (double) (i % 12000) / 12000.0;
            const auto envelope = (float) (0.05 + 0.9 * std::exp (-8.0 * beat));
            for (auto& channel : channels)
                channel[i] = envelope * value (random);
        }
    }

    std::array<std::vector<float>, 2> channels { std::vector<float> (sourceFrames),
                                                 std::vector<float> (sourceFrames) };
};

const Source& source()
{
    static const Source instance;
    return instance;
}

template <typename Body>
void runBlocks (benchmark::State& state, Body&& body)
{
    corvane::benchmarks::runStereoBlocks (state, source().channels, rate, body);
}

/** The baseline: a one-pole peak follower per channel and one dB-to-gain conversion per sample. */
void BM_PlainPeakFollower (benchmark::State& state)
{
    const double attack = std::exp (-1.0 / (0.001 * rate)), release = std::exp (-1.0 / (0.1 * rate));
    double envelope[2] = { 0.0, 0.0 };
    runBlocks (state,
               [&] (float* const* channels, std::size_t block)
               {
                   for (std::size_t c = 0; c < 2; ++c)
                       for (std::size_t i = 0; i < block; ++i)
                       {
                           const double x = channels[c][i];
                           const double a = std::abs (x);
                           const double k = a > envelope[c] ? attack : release;
                           envelope[c] = k * envelope[c] + (1.0 - k) * a;
                           const double gainDb = -12.0 * envelope[c];
                           channels[c][i] = (float) (x * std::pow (10.0, gainDb / 20.0));
                       }
               });
}

const char* const modelNames[] = { "Clean", "Glue", "Punch", "Vintage", "Opto", "FET", "VCA" };

void BM_Compressor (benchmark::State& state)
{
    state.SetLabel (modelNames[state.range (1)]);
    CompressorEngine engine;
    CompressorEngine::Parameters parameters;
    parameters.model = (int) state.range (1);
    parameters.lookahead = 5.0;
    parameters.makeup = 6.0;
    engine.setParameters (parameters);
    engine.prepare (rate);
    runBlocks (state,
               [&] (float* const* channels, std::size_t block) { engine.process (channels, 2, block); });
}

void compressorArguments (benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames ({ "block", "model" });
    for (int block : { 512, 64 })
        for (int model = CompressorEngine::cleanModel; model <= CompressorEngine::vcaModel; ++model)
            benchmark->Args ({ block, model });
}
} // namespace

BENCHMARK (BM_PlainPeakFollower)->ArgName ("block")->Arg (512)->Arg (64);
BENCHMARK (BM_Compressor)->Apply (compressorArguments);
