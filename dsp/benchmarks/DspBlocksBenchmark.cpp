// The small shared blocks on stereo 48 kHz audio in blocks of 512 and of 64, as ×real time, each
// beside a plain loop of the work it is built around. Goals: the true-peak block form at least 1500×
// (beside a plain 32-tap FIR per channel, the per-frame form printed too), the oversampled tone block
// at least 250× (beside one plain 129-tap FIR per channel), one correlation and two level meters at
// least 30000× (beside a plain max and sum of squares), the latency delay in replace mode at a
// 2097-sample delay at least 20000× (beside a plain copy of the block), the ping-pong delay at a quarter
// second, feedback 0.5, in its runs (beside its own frame-by-frame form).

#include "dsp/delay/LatencyDelay.h"
#include "dsp/delay/PingPongDelay.h"
#include "dsp/drive/ToneBlock.h"
#include "dsp/meters/CorrelationMeter.h"
#include "dsp/meters/LevelMeter.h"
#include "dsp/truepeak/TruePeakDetector.h"

#include "dsp/benchmarks/StereoBlocks.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

/** One second of stereo noise at about -6 dBFS, looped through every benchmark. */
const std::array<std::vector<float>, 2>& noise()
{
    static const auto channels = []
    {
        std::mt19937 random (5);
        std::uniform_real_distribution<float> value (-0.5f, 0.5f);
        std::array<std::vector<float>, 2> made;
        for (auto& channel : made)
            for (std::size_t i = 0; i < 48000; ++i)
                channel.push_back (value (random));
        return made;
    }();
    return channels;
}

template <typename Body>
void runBlocks (benchmark::State& state, Body&& body)
{
    corvane::benchmarks::runStereoBlocks (state, noise(), rate, body);
}

/** A plain direct-form FIR per channel in double, its history kept in front of a linear buffer. */
template <std::size_t taps>
struct PlainFir
{
    std::array<double, taps> h {};
    std::array<std::vector<double>, 2> lines;

    explicit PlainFir (std::size_t block)
    {
        for (std::size_t j = 0; j < taps; ++j)
            h[j] = 1.0 / (double) (taps + j);
        for (auto& line : lines)
            line.assign (taps - 1 + block, 0.0);
    }

    // Kept out of line so an instruction count can name the baseline's work.
    __attribute__ ((noinline)) void run (float* const* channels, std::size_t block, double* out)
    {
        for (std::size_t c = 0; c < 2; ++c)
        {
            auto& line = lines[c];
            std::copy (line.end() - (std::ptrdiff_t) (taps - 1), line.end(), line.begin());
            for (std::size_t i = 0; i < block; ++i)
                line[taps - 1 + i] = channels[c][i];
            for (std::size_t i = 0; i < block; ++i)
            {
                double y = 0.0;
                for (std::size_t j = 0; j < taps; ++j)
                    y += line[taps - 1 + i - j] * h[j];
                out[i] = y;
            }
            benchmark::DoNotOptimize (out);
        }
    }
};

void BM_PlainFir32PerChannel (benchmark::State& state)
{
    PlainFir<32> fir ((std::size_t) state.range (0));
    std::vector<double> out ((std::size_t) state.range (0));
    runBlocks (state,
               [&] (float* const* channels, std::size_t block) { fir.run (channels, block, out.data()); });
}

void BM_TruePeakBlockForm (benchmark::State& state)
{
    corvane::limiter::TruePeakDetector detector;
    std::vector<double> estimates ((std::size_t) state.range (0));
    runBlocks (state,
               [&] (float* const* channels, std::size_t block)
               {
                   detector.feedBlock (channels[0], channels[1], (int) block, estimates.data());
                   benchmark::DoNotOptimize (estimates.data());
               });
}

void BM_TruePeakPerFrame (benchmark::State& state)
{
    corvane::limiter::TruePeakDetector detector;
    std::vector<double> estimates ((std::size_t) state.range (0));
    runBlocks (state,
               [&] (float* const* channels, std::size_t block)
               {
                   for (std::size_t i = 0; i < block; ++i)
                       estimates[i] = detector.feed (channels[0][i], channels[1][i]);
                   benchmark::DoNotOptimize (estimates.data());
               });
}

void BM_PlainFir129PerChannel (benchmark::State& state)
{
    PlainFir<129> fir ((std::size_t) state.range (0));
    std::vector<double> out ((std::size_t) state.range (0));
    runBlocks (state,
               [&] (float* const* channels, std::size_t block) { fir.run (channels, block, out.data()); });
}

void BM_ToneBlockOversampled (benchmark::State& state)
{
    // The Bus's warm blend.
    corvane::dsp::ToneBlock tone;
    tone.setParameters (0.18, 0.35, 0.0);
    tone.prepare (rate);
    runBlocks (state, [&] (float* const* channels, std::size_t block)
               { tone.processOversampled (channels[0], channels[1], (int) block, false); });
}

// The meters only read, so they and their baseline take the source in place, without the copy.
template <typename Body>
void runReadingBlocks (benchmark::State& state, Body&& body)
{
    corvane::benchmarks::runStereoReadingBlocks (state, noise(), rate, body);
}

__attribute__ ((noinline)) void plainMaxAndSumOfSquares (const float* const* channels, std::size_t block)
{
    for (std::size_t c = 0; c < 2; ++c)
    {
        float peak = 0.0f;
        double squares = 0.0;
        for (std::size_t i = 0; i < block; ++i)
        {
            peak = std::max (peak, std::abs (channels[c][i]));
            squares += (double) channels[c][i] * channels[c][i];
        }
        benchmark::DoNotOptimize (peak);
        benchmark::DoNotOptimize (squares);
    }
}

void BM_PlainMaxAndSumOfSquares (benchmark::State& state)
{
    runReadingBlocks (state, plainMaxAndSumOfSquares);
}

void BM_CorrelationAndTwoLevelMeters (benchmark::State& state)
{
    corvane::dsp::CorrelationMeter correlation;
    corvane::dsp::LevelMeter left, right;
    correlation.prepare (rate, 0.4);
    left.prepare (rate, 1.5);
    right.prepare (rate, 1.5);
    runReadingBlocks (state, [&] (const float* const* channels, std::size_t block)
                      { correlation.process (channels[0], channels[1], (int) block, left, right); });
}

// The three fed one by one, for comparison with the one pass above.
void BM_CorrelationAndTwoLevelMetersSeparately (benchmark::State& state)
{
    corvane::dsp::CorrelationMeter correlation;
    corvane::dsp::LevelMeter left, right;
    correlation.prepare (rate, 0.4);
    left.prepare (rate, 1.5);
    right.prepare (rate, 1.5);
    runReadingBlocks (state,
                      [&] (const float* const* channels, std::size_t block)
                      {
                          correlation.process (channels[0], (int) block, channels[1], (int) block);
                          left.process (channels[0], (int) block);
                          right.process (channels[1], (int) block);
                      });
}

__attribute__ ((noinline)) void plainCopy (std::array<std::vector<float>, 2>& copies, float* const* channels,
                                           std::size_t block)
{
    for (std::size_t c = 0; c < 2; ++c)
    {
        std::memcpy (copies[c].data(), channels[c], sizeof (float) * block);
        benchmark::DoNotOptimize (copies[c].data());
    }
}

void BM_PlainMemcpyOfTheBlock (benchmark::State& state)
{
    std::array<std::vector<float>, 2> copies { std::vector<float> ((std::size_t) state.range (0)),
                                               std::vector<float> ((std::size_t) state.range (0)) };
    runBlocks (state,
               [&] (float* const* channels, std::size_t block) { plainCopy (copies, channels, block); });
}

void BM_LatencyDelayReplace2097 (benchmark::State& state)
{
    corvane::dsp::LatencyDelay delay;
    delay.prepare (2, 2097);
    runBlocks (state, [&] (float* const* channels, std::size_t block)
               { delay.process (channels, 2, (int) block, 2, 2097, true); });
}
void runPingPong (benchmark::State& state, bool frameByFrame)
{
    corvane::dsp::PingPongDelay delay;
    delay.setParameters (0.4, 0.25, 0.5);
    delay.prepare (48000.0);
    delay.runFrameByFrame (frameByFrame);
    runBlocks (state, [&] (float* const* channels, std::size_t block)
               { delay.process (channels[0], channels[1], (int) block); });
}
void BM_PingPongDelayFrameByFrame (benchmark::State& state)
{
    runPingPong (state, true);
}
void BM_PingPongDelayInRuns (benchmark::State& state)
{
    runPingPong (state, false);
}
} // namespace

BENCHMARK (BM_PlainFir32PerChannel)->ArgName ("block")->Arg (512)->Arg (64);
BENCHMARK (BM_TruePeakBlockForm)->ArgName ("block")->Arg (512)->Arg (64);
BENCHMARK (BM_TruePeakPerFrame)->ArgName ("block")->Arg (512)->Arg (64);
BENCHMARK (BM_PlainFir129PerChannel)->ArgName ("block")->Arg (512)->Arg (64);
BENCHMARK (BM_ToneBlockOversampled)->ArgName ("block")->Arg (512)->Arg (64);
BENCHMARK (BM_PlainMaxAndSumOfSquares)->ArgName ("block")->Arg (512)->Arg (64);
BENCHMARK (BM_CorrelationAndTwoLevelMeters)->ArgName ("block")->Arg (512)->Arg (64);
BENCHMARK (BM_CorrelationAndTwoLevelMetersSeparately)->ArgName ("block")->Arg (512)->Arg (64);
BENCHMARK (BM_PlainMemcpyOfTheBlock)->ArgName ("block")->Arg (512)->Arg (64);
BENCHMARK (BM_LatencyDelayReplace2097)->ArgName ("block")->Arg (512)->Arg (64);
BENCHMARK (BM_PingPongDelayFrameByFrame)->ArgName ("block")->Arg (512)->Arg (64);
BENCHMARK (BM_PingPongDelayInRuns)->ArgName ("block")->Arg (512)->Arg (64);
