// qStrings' space stage at 48 kHz: Hall and Shimmer at mix 50, and asleep beside a plain copy of
// the block.

#include "dsp/benchmarks/StereoBlocks.h"
#include "instruments/strings/SpaceStage.h"

#include <benchmark/benchmark.h>

namespace corvane::strings
{
namespace
{
constexpr double rate = 48000.0;

void BM_SpaceStage (benchmark::State& state)
{
    SpaceStage stage;
    stage.prepare (rate, (int) state.range (0));
    SpaceSettings settings;
    settings.type = (int) state.range (1);
    settings.mix = 50.0;
    stage.setSettings (settings);
    const auto source = benchmarks::stereoNoise (1, 48000);
    benchmarks::runStereoBlocks (state, source, rate,
                                 [&] (float* const* channels, std::size_t length)
                                 { stage.process (channels[0], channels[1], (int) length); });
}
// Hall, then Shimmer.
BENCHMARK (BM_SpaceStage)->Args ({ 512, 0 })->Args ({ 64, 0 })->Args ({ 512, 3 })->Args ({ 64, 3 });

void BM_SpaceStageAsleepBesideCopy (benchmark::State& state)
{
    SpaceStage stage;
    stage.prepare (rate, (int) state.range (0));
    const auto source = benchmarks::stereoNoise (2, 48000);
    benchmarks::runStereoBlocksBeside (
        state, source, rate, 64,
        [&] (float* const* channels, std::size_t length)
        { stage.process (channels[0], channels[1], (int) length); },
        [] (float* const*, std::size_t) {});
}
BENCHMARK (BM_SpaceStageAsleepBesideCopy)->Arg (512)->Arg (64)->UseManualTime();
} // namespace
} // namespace corvane::strings
