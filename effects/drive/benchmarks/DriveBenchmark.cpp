// Corvane Drive on stereo 48 kHz audio beside a plain per-sample tanh loop. Each benchmark reports
// x_realtime: seconds of audio processed per second. Goal: at least 150x in "4x" at blocks of 512
// with tone, dynamics, both filters and a curve morph always running.

#include "effects/drive/DriveParameters.h"
#include "effects/drive/DriveProcessor.h"
#include "testing/BenchmarkBlocks.h"
#include "testing/ProcessorBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

/** The baseline: tanh of twice each sample on both channels, in double. */
void BM_PlainTanh (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          for (int channel = 0; channel < 2; ++channel)
                                          {
                                              float* samples = buffer.getWritePointer (channel);
                                              for (int i = 0; i < blockSize; ++i)
                                                  samples[i] = (float) std::tanh (2.0 * samples[i]);
                                          }
                                      });
}

void BM_DriveFourTimesEverything (benchmark::State& state)
{
    namespace ids = corvane::drive::ids;
    const int blockSize = static_cast<int> (state.range (0));
    corvane::drive::Processor drive;
    for (const auto& [id, value] :
         { std::pair { ids::drive, 0.6f }, std::pair { ids::low, 3.0f }, std::pair { ids::mid, -2.0f },
           std::pair { ids::high, 4.0f }, std::pair { ids::mixDynamics, 50.0f },
           std::pair { ids::softClip, 1.0f }, std::pair { ids::preFilterOn, 1.0f },
           std::pair { ids::postFilterOn, 1.0f } })
        corvane::testing::setPlain (drive, id, value);
    drive.prepareToPlay (sampleRate, blockSize);
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    const auto input = buffer;
    juce::MidiBuffer midi;
    float type = 0.0f;
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          // A new curve every block keeps the morph running.
                                          type = type == 0.0f ? 4.0f : 0.0f;
                                          corvane::testing::setPlain (drive, ids::driveType, type);
                                          buffer.makeCopyOf (input, true);
                                          drive.processBlock (buffer, midi);
                                      });
}

/** The defaults at one oversampling setting: "4x" (1) or "1x" (0). */
void runDefaults (benchmark::State& state, float oversampling)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::drive::Processor drive;
    corvane::testing::setPlain (drive, corvane::drive::ids::oversampling, oversampling);
    drive.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, drive, blockSize, sampleRate);
}

void BM_DriveFourTimes (benchmark::State& state)
{
    runDefaults (state, 1.0f);
}

/** The base rate alone: the oversampling filters rest, so this should run at least twice as fast
    as the defaults at four times. */
void BM_DriveOneTimes (benchmark::State& state)
{
    runDefaults (state, 0.0f);
}
} // namespace

BENCHMARK (BM_PlainTanh)->Arg (64)->Arg (512);
BENCHMARK (BM_DriveFourTimesEverything)->Arg (64)->Arg (512);
BENCHMARK (BM_DriveFourTimes)->Arg (64)->Arg (512);
BENCHMARK (BM_DriveOneTimes)->Arg (64)->Arg (512);
