// Corvane Utility on stereo 48 kHz audio beside a plain gain-and-pan loop. Each benchmark reports
// x_realtime: seconds of audio processed per second. Goals: at least 10000x with gain and pan
// moved away from unity, both meters and the analyser fed and every optional stage off; at least
// 1000x with every stage on.

#include "effects/utility/UtilityParameters.h"
#include "effects/utility/UtilityProcessor.h"
#include "testing/BenchmarkBlocks.h"
#include "testing/ProcessorBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
namespace ids = corvane::utility::ids;

// Both the baseline and the Utility work in place, the input put back every 16 blocks: a copy of
// each block would be harness work in one figure only. After 16 blocks at -3 dB the signal is still
// about -50 dB, audio rather than silence.
constexpr int blocksPerRestore = 16;

/** The baseline: one gain per channel, as a -3 dB level under a 0 dB pan law at +0.2. */
void BM_PlainGainAndPan (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    const float level = std::pow (10.0f, -3.0f * 0.05f);
    const float left = level * 0.8f, right = level;
    corvane::testing::reportInPlaceRealTime (state, blockSize, sampleRate, blocksPerRestore,
                                             [&] (juce::AudioBuffer<float>& buffer)
                                             {
                                                 float* l = buffer.getWritePointer (0);
                                                 float* r = buffer.getWritePointer (1);
                                                 for (int i = 0; i < blockSize; ++i)
                                                 {
                                                     l[i] *= left;
                                                     r[i] *= right;
                                                 }
                                             });
}

void runUtility (benchmark::State& state, std::initializer_list<std::pair<const char*, float>> settings)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::utility::Processor utility;
    for (const auto& [id, value] : settings)
        corvane::testing::setPlain (utility, id, value);
    utility.prepareToPlay (sampleRate, blockSize);
    // Settled: smoothers and fades at their targets before timing starts.
    auto warm = corvane::testing::benchmarkSignal (blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < (int) sampleRate / blockSize; ++i)
        utility.processBlock (warm, midi);
    corvane::testing::reportInPlaceRealTime (state, blockSize, sampleRate, blocksPerRestore,
                                             [&] (juce::AudioBuffer<float>& buffer)
                                             { utility.processBlock (buffer, midi); });
}

void BM_UtilityGainAndPanMetered (benchmark::State& state)
{
    runUtility (state, { { ids::gain, -3.0f }, { ids::pan, 0.2f } });
}

void BM_UtilityEveryStage (benchmark::State& state)
{
    runUtility (state, { { ids::gain, -3.0f },
                         { ids::pan, 0.2f },
                         { ids::monoBelow, 120.0f },
                         { ids::dcFilter, 1.0f },
                         { ids::softClip, 1.0f },
                         { ids::limiter, 1.0f },
                         { ids::limThreshold, -6.0f },
                         { ids::autoGain, 1.0f } });
}
} // namespace

BENCHMARK (BM_PlainGainAndPan)->Arg (64)->Arg (512);
BENCHMARK (BM_UtilityGainAndPanMetered)->Arg (64)->Arg (512);
BENCHMARK (BM_UtilityEveryStage)->Arg (64)->Arg (512);
