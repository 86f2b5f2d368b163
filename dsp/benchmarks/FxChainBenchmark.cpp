// The hall send on stereo 48 kHz noise: open at full send beside the same hall's FdnReverb alone on
// the same blocks (32-bit entry, fully wet), and asleep beside the plain copy every block starts
// with. The two of a pair run alternately, so timesBaseline holds on a loaded machine. Goals: open
// within 1.1x of the reverb alone and at least 300x; asleep within 1.1x of the copy.

#include "dsp/benchmarks/StereoBlocks.h"
#include "dsp/reverb/FxChain.h"

#include <algorithm>
#include <vector>

namespace
{
using corvane::dsp::FdnReverb;
using corvane::dsp::FxChain;

constexpr double rate = 48000.0;

/** One second of stereo noise, looped through every benchmark. */
const std::array<std::vector<float>, 2>& noise()
{
    static const auto source = corvane::benchmarks::stereoNoise (3, (std::size_t) rate);
    return source;
}

/** Concert Hall at the given amount every block, as an instrument sets it, after running until it
    sleeps when closed; timed in alternating runs beside `baseline` on the same blocks. */
template <typename Baseline>
void runSendBeside (benchmark::State& state, double amount, std::size_t runFrames, Baseline&& baseline)
{
    const int blockSize = (int) state.range (0);
    FxChain chain;
    chain.prepare (rate, blockSize);
    chain.setMode (0, 100.0);
    chain.setMode (0, amount);
    std::vector<float> left ((std::size_t) blockSize), right ((std::size_t) blockSize);
    while (amount <= 0.0 && chain.isActive())
        chain.process (left.data(), right.data(), blockSize);
    corvane::benchmarks::runStereoBlocksBeside (
        state, noise(), rate, std::max<std::size_t> (1, runFrames / (std::size_t) blockSize),
        [&] (float* const* channels, std::size_t frames)
        {
            chain.setMode (0, amount);
            chain.process (channels[0], channels[1], (int) frames);
        },
        baseline);
}

/** Open at full send beside the same hall's FdnReverb alone (32-bit entry, fully wet). */
void BM_HallSendOpen (benchmark::State& state)
{
    FxChain settingsSource;
    settingsSource.prepare (rate, (int) state.range (0));
    FdnReverb reverb;
    reverb.setParameters (settingsSource.hall().settings());
    reverb.prepare (rate);
    runSendBeside (state, 100.0, 4096,
                   [&] (float* const* channels, std::size_t frames)
                   { reverb.process (channels, 2, (int) frames); });
}

/** Asleep beside the plain copy every block starts with. */
void BM_HallSendAsleep (benchmark::State& state)
{
    runSendBeside (state, 0.0, 65536,
                   [] (float* const* channels, std::size_t) { benchmark::DoNotOptimize (channels[0]); });
}
} // namespace

BENCHMARK (BM_HallSendOpen)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_HallSendAsleep)->Arg (512)->Arg (64)->UseManualTime();
