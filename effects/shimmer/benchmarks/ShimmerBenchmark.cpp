// Corvane Shimmer in each algorithm on stereo 48 kHz audio beside the shared feedback-delay-network
// reverb alone with the same decay on the same signal. Each benchmark reports x_realtime: seconds
// of audio processed per second. Goal: at least 150x in every algorithm.

#include "dsp/reverb/FdnReverb.h"
#include "effects/shimmer/ShimmerParameters.h"
#include "effects/shimmer/ShimmerProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

/** The baseline: the bare core at the engine's default core settings, a whole block at a time. */
void BM_FdnReverbAlone (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::dsp::FdnReverb reverb;
    reverb.prepare (sampleRate);
    corvane::dsp::FdnReverb::Settings settings;
    settings.decay = 4.0;
    settings.damping = 20000.0 * std::pow (0.05, 0.35);
    settings.preDelayMs = 0.0;
    settings.mix = 1.0;
    settings.diffusion = 0.65;
    reverb.setParameters (settings);
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    const auto input = buffer;
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          buffer.makeCopyOf (input, true);
                                          reverb.process (buffer.getArrayOfWritePointers(), 2, blockSize);
                                      });
}

/** range(0) the block size, range(1) the algorithm. */
void BM_ShimmerAlgorithm (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::shimmer::Processor shimmer;
    auto* algorithm = shimmer.parameterState().getParameter (corvane::shimmer::ids::algorithm);
    algorithm->setValueNotifyingHost (algorithm->convertTo0to1 ((float) state.range (1)));
    shimmer.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    shimmer.prepareToPlay (sampleRate, blockSize);
    state.SetLabel (corvane::shimmer::algorithmNames()[(int) state.range (1)].toStdString());
    corvane::testing::reportProcessingRealTime (state, shimmer, blockSize, sampleRate);
}
} // namespace

BENCHMARK (BM_FdnReverbAlone)->Arg (64)->Arg (512);
BENCHMARK (BM_ShimmerAlgorithm)->ArgsProduct ({ { 64, 512 }, { 0, 1, 2, 3, 4 } });
