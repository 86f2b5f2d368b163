// The hall send on stereo 48 kHz noise: open at full send beside the same hall's FdnReverb alone on
// the same blocks (32-bit entry, fully wet), and asleep beside the plain copy every block starts
// with. Each reports x_realtime.

#include "dsp/benchmarks/RealTimeBlocks.h"
#include "dsp/reverb/FxChain.h"

namespace
{
using corvane::dsp::FdnReverb;
using corvane::dsp::FxChain;
using namespace corvane::dsp::bench;

void BM_HallReverbAlone (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    StereoBlock block (blockSize);
    FxChain chain;
    chain.prepare (sampleRate, blockSize);
    FdnReverb reverb;
    reverb.setParameters (chain.hall().settings());
    reverb.prepare (sampleRate);
    timeRealTime (state, blockSize, [&] { reverb.process (block.refill(), 2, blockSize); });
}

/** Concert Hall at the given amount every block, after running until it sleeps when closed. */
void runSend (benchmark::State& state, double amount)
{
    const int blockSize = static_cast<int> (state.range (0));
    StereoBlock block (blockSize);
    FxChain chain;
    chain.prepare (sampleRate, blockSize);
    chain.setMode (0, 100.0);
    chain.setMode (0, amount);
    while (amount <= 0.0 && chain.isActive())
    {
        auto* const* channels = block.refill();
        chain.process (channels[0], channels[1], blockSize);
    }
    timeRealTime (state, blockSize,
                  [&]
                  {
                      auto* const* channels = block.refill();
                      chain.setMode (0, amount);
                      chain.process (channels[0], channels[1], blockSize);
                  });
}

void BM_HallSendOpen (benchmark::State& state)
{
    runSend (state, 100.0);
}

void BM_PlainCopy (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    StereoBlock block (blockSize);
    timeRealTime (state, blockSize, [&] { benchmark::DoNotOptimize (block.refill()); });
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
