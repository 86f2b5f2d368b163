// Corvane Tape on stereo 48 kHz audio beside a plain loop of one tanh and one one-pole per sample.
// Each benchmark reports x_realtime: seconds of audio processed per second of time. The goal is at
// least 80 times real time in blocks of 512 with every stage running.

#include "effects/tape/TapeParameters.h"
#include "effects/tape/TapeProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

using corvane::testing::benchmarkSignal;

/** The baseline: one tanh and one one-pole per channel sample, written back. */
void BM_TanhOnePoleLoop (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = benchmarkSignal (blockSize);
    const auto input = buffer;
    const double k = 1.0 - std::exp (-2.0 * M_PI * 8000.0 / sampleRate);
    double lowPass[2] = {};
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          for (int channel = 0; channel < 2; ++channel)
                                          {
                                              const float* in = input.getReadPointer (channel);
                                              float* out = buffer.getWritePointer (channel);
                                              double& l = lowPass[channel];
                                              for (int i = 0; i < blockSize; ++i)
                                              {
                                                  l += (std::tanh (1.5 * (double) in[i]) - l) * k;
                                                  out[i] = (float) l;
                                              }
                                          }
                                      });
}

void setPlain (corvane::tape::Processor& tape, const char* id, float value)
{
    auto* parameter = tape.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Every stage at work: noise, auto gain, wow and flutter, a Cassette low-pass and wear, and the
    oversampling switched every 10 ms so that its crossfade, with both tone paths, never ends. */
void BM_TapeEveryStage (benchmark::State& state)
{
    namespace ids = corvane::tape::ids;
    const int blockSize = static_cast<int> (state.range (0));
    corvane::tape::Processor tape;
    tape.prepareToPlay (sampleRate, blockSize);
    for (const auto& [id, value] :
         { std::pair { ids::drive, 0.6f }, std::pair { ids::wow, 0.5f }, std::pair { ids::flutter, 0.5f },
           std::pair { ids::quality, 0.9f }, std::pair { ids::noiseType, 1.0f },
           std::pair { ids::noise, -50.0f }, std::pair { ids::autoGain, 1.0f },
           std::pair { ids::tapeType, 3.0f }, std::pair { ids::bias, 0.25f } })
        setPlain (tape, id, value);
    auto buffer = benchmarkSignal (blockSize);
    const auto input = buffer;
    juce::MidiBuffer midi;
    const int samplesPerSwitch = 480;
    int sinceSwitch = 0;
    bool fourTimes = true;
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          if ((sinceSwitch += blockSize) >= samplesPerSwitch)
                                          {
                                              sinceSwitch = 0;
                                              fourTimes = !fourTimes;
                                              setPlain (tape, ids::oversampling, fourTimes ? 2.0f : 0.0f);
                                          }
                                          buffer.makeCopyOf (input, true);
                                          tape.processBlock (buffer, midi);
                                      });
}

/** The default settings at one oversampling choice. */
void runDefaults (benchmark::State& state, float oversampling)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::tape::Processor tape;
    setPlain (tape, corvane::tape::ids::oversampling, oversampling);
    tape.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, tape, blockSize, sampleRate);
}

/** The default settings: the oversampled tone path alone. */
void BM_TapeDefaults (benchmark::State& state)
{
    runDefaults (state, 2.0f);
}

/** "1x": the plain tone path alone, the oversampling filters at rest; at least twice as fast as
    the defaults. */
void BM_TapeOneTimes (benchmark::State& state)
{
    runDefaults (state, 0.0f);
}
} // namespace

BENCHMARK (BM_TanhOnePoleLoop)->Arg (64)->Arg (512);
BENCHMARK (BM_TapeEveryStage)->Arg (64)->Arg (512);
BENCHMARK (BM_TapeDefaults)->Arg (64)->Arg (512);
BENCHMARK (BM_TapeOneTimes)->Arg (64)->Arg (512);
