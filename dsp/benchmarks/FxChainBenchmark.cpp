// The hall send on stereo 48 kHz noise: open at full send beside the same hall's FdnReverb alone on
// the same blocks (32-bit entry, fully wet), and asleep beside the plain copy every block starts
// with. Each reports xRealTime. Goals: open within 1.1x of the reverb alone and at least 300x;
// asleep within 1.1x of the copy.

#include "dsp/benchmarks/StereoBlocks.h"
#include "dsp/reverb/FxChain.h"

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

void BM_HallReverbAlone (benchmark::State& state)
{
    FxChain chain;
    chain.prepare (rate, (int) state.range (0));
    FdnReverb reverb;
    reverb.setParameters (chain.hall().settings());
    reverb.prepare (rate);
    corvane::benchmarks::runStereoBlocks (state, noise(), rate,
                                          [&] (float* const* channels, std::size_t frames)
                                          { reverb.process (channels, 2, (int) frames); });
}

/** Concert Hall at the given amount every block, as an instrument sets it, after running until it
    sleeps when closed. */
void runSend (benchmark::State& state, double amount)
{
    const int blockSize = (int) state.range (0);
    FxChain chain;
    chain.prepare (rate, blockSize);
    chain.setMode (0, 100.0);
    chain.setMode (0, amount);
    std::vector<float> left ((std::size_t) blockSize), right ((std::size_t) blockSize);
    while (amount <= 0.0 && chain.isActive())
        chain.process (left.data(), right.data(), blockSize);
    corvane::benchmarks::runStereoBlocks (state, noise(), rate,
                                          [&] (float* const* channels, std::size_t frames)
                                          {
                                              chain.setMode (0, amount);
                                              chain.process (channels[0], channels[1], (int) frames);
                                          });
}

void BM_HallSendOpen (benchmark::State& state)
{
    runSend (state, 100.0);
}

void BM_PlainCopy (benchmark::State& state)
{
    corvane::benchmarks::runStereoBlocks (state, noise(), rate,
                                          [] (float* const* channels, std::size_t)
                                          { benchmark::DoNotOptimize (channels[0]); });
}

void BM_HallSendAsleep (benchmark::State& state)
{
    runSend (state, 0.0);
}
} // namespace

BENCHMARK (BM_HallReverbAlone)->Arg (512)->Arg (64);
BENCHMARK (BM_HallSendOpen)->Arg (512)->Arg (64);
BENCHMARK (BM_PlainCopy)->Arg (512)->Arg (64);
BENCHMARK (BM_HallSendAsleep)->Arg (512)->Arg (64);
