// Corvane Compressor's block processing on stereo 48 kHz audio with 5 ms lookahead, in the clean
// character and each model, beside a plain loop of a one-pole peak follower and one dB-to-gain
// conversion per sample. Each benchmark reports x_realtime: seconds of audio processed per second.
// Goals: Clean at least 630x, every model at least 580x.

#include "effects/dynamics/compressor/CompressorParameters.h"
#include "effects/dynamics/compressor/CompressorProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

/** The baseline: per channel a one-pole peak follower and one dB-to-gain conversion per sample, on
    the same fresh input every block as the processor, with the same copy: fed its own output, the
    loop would work on ever quieter input the processor never sees. */
void BM_PlainPeakFollower (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    const double attack = std::exp (-1.0 / (0.001 * sampleRate));
    const double release = std::exp (-1.0 / (0.100 * sampleRate));
    double envelope[2] = {};
    constexpr int restoreEveryBlock = 1;
    corvane::testing::reportInPlaceRealTime (
        state, blockSize, sampleRate, restoreEveryBlock,
        [&] (juce::AudioBuffer<float>& buffer)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                float* samples = buffer.getWritePointer (channel);
                double level = envelope[channel];
                for (int i = 0; i < blockSize; ++i)
                {
                    const double x = samples[i];
                    const double a = std::abs (x);
                    const double k = a > level ? attack : release;
                    level = k * level + (1.0 - k) * a;
                    samples[i] = (float) (x * std::pow (10.0, -12.0 * level / 20.0));
                }
                envelope[channel] = level;
            }
        });
}

/** The processor in Compressor mode with the model of range(1), 5 ms lookahead. */
void BM_CompressorModel (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::compressor::Processor compressor;
    auto set = [&compressor] (const char* id, float value)
    {
        auto* parameter = compressor.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    namespace ids = corvane::compressor::ids;
    set (ids::lookahead, 5.0f);
    set (ids::model, (float) state.range (1));
    compressor.prepareToPlay (sampleRate, blockSize);
    // Fresh input every block: fed its own output, the compressor would soon sit on its quiet path.
    corvane::testing::reportProcessingRealTime (state, compressor, blockSize, sampleRate);
}
} // namespace

BENCHMARK (BM_PlainPeakFollower)->Arg (64)->Arg (512);
BENCHMARK (BM_CompressorModel)
    ->ArgNames ({ "block", "model" })
    ->ArgsProduct ({ { 64, 512 }, { 0, 1, 2, 3, 4, 5, 6 } });
