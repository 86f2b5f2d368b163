// Corvane Space at its defaults on stereo 48 kHz audio beside the shared feedback-delay-network
// reverb alone on the same signal. Each benchmark reports x_realtime: seconds of audio processed
// per second. Goal: at least 300x with early reflections and the tail.

#include "dsp/reverb/FdnReverb.h"
#include "effects/space/SpaceProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

/** The baseline: the tail alone, a whole block at a time, at the room's default tail settings. */
void BM_FdnReverbAlone (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::dsp::FdnReverb reverb;
    reverb.prepare (sampleRate);
    corvane::dsp::FdnReverb::Settings settings;
    settings.decay = 4.0;
    settings.size = 1.67;
    settings.damping = 4200.0;
    settings.preDelayMs = 32.0;
    settings.mix = 1.0;
    settings.diffusion = 0.72;
    reverb.setParameters (settings);
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    const auto input = buffer;
    // The same fresh block each time, as the plug-in's run copies it.
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          buffer.makeCopyOf (input, true);
                                          reverb.process (buffer.getArrayOfWritePointers(), 2, blockSize);
                                      });
}

void BM_SpaceDefaults (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::space::Processor space;
    space.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    space.prepareToPlay (sampleRate, blockSize);
    corvane::testing::reportProcessingRealTime (state, space, blockSize, sampleRate);
}
} // namespace

BENCHMARK (BM_FdnReverbAlone)->Arg (64)->Arg (512);
BENCHMARK (BM_SpaceDefaults)->Arg (64)->Arg (512);
