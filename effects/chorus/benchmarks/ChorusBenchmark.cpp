// Corvane Chorus on stereo 48 kHz audio at its defaults (three voices, half mix) beside the bare
// tempo modulator on the same blocks. Each benchmark reports x_realtime: seconds of audio
// processed per second. Goal: at least 400x.

#include "dsp/modulation/TempoModulator.h"
#include "effects/chorus/ChorusProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

/** The baseline: the modulator at its defaults, with nothing of the processor around it. */
void BM_BareTempoModulator (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::dsp::TempoModulator modulator;
    corvane::dsp::TempoModulator::Settings settings;
    modulator.setParameters (settings);
    modulator.prepare (sampleRate);
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    const auto input = buffer;
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          buffer.makeCopyOf (input, true);
                                          modulator.processStereo (buffer.getWritePointer (0),
                                                                   buffer.getWritePointer (1), blockSize);
                                      });
}

void BM_ChorusDefaults (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::chorus::Processor chorus;
    chorus.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, chorus, blockSize, sampleRate);
}
} // namespace

BENCHMARK (BM_BareTempoModulator)->Arg (64)->Arg (512);
BENCHMARK (BM_ChorusDefaults)->Arg (64)->Arg (512);
