// The feedback-delay-network reverb at its defaults on stereo 48 kHz audio: the plain double path
// is the baseline for the path with a feedback hook that changes nothing (which should cost at most
// 15 % more) and for the 32-bit float entry. Each reports ns_per_frame.

#include "dsp/reverb/FdnReverb.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

namespace
{
using corvane::dsp::FdnReverb;

constexpr double sampleRate = 48000.0;

void leaveLinesAlone (void* context, std::array<double, FdnReverb::lineCount>& lines)
{
    benchmark::DoNotOptimize (context);
    benchmark::DoNotOptimize (lines);
}

enum class Entry
{
    doubles,
    doublesWithFeedbackHook,
    floats
};

template <typename Sample>
std::vector<Sample> noise (int frames, int seed)
{
    juce::Random random (seed);
    std::vector<Sample> samples;
    for (int i = 0; i < frames; ++i)
        samples.push_back ((Sample) (random.nextFloat() * 0.5f - 0.25f));
    return samples;
}

template <typename Sample>
void runReverb (benchmark::State& state, Entry entry)
{
    const juce::ScopedNoDenormals noDenormals;
    const int frames = (int) state.range (0);
    FdnReverb reverb;
    reverb.prepare (sampleRate);
    const auto freshLeft = noise<Sample> (frames, 1), freshRight = noise<Sample> (frames, 2);
    auto left = freshLeft, right = freshRight;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // Fresh input each block keeps the network busy without the signal growing; the copy is
        // a few hundred bytes beside the reverb's work.
        std::copy (freshLeft.begin(), freshLeft.end(), left.begin());
        std::copy (freshRight.begin(), freshRight.end(), right.begin());
        Sample* channels[] = { left.data(), right.data() };
        if (entry == Entry::doublesWithFeedbackHook)
            reverb.process (channels, 2, frames, leaveLinesAlone, nullptr);
        else
            reverb.process (channels, 2, frames);
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["ns_per_frame"] = elapsed.count() / ((double) state.iterations() * frames);
}

void BM_ReverbDoubles (benchmark::State& state)
{
    runReverb<double> (state, Entry::doubles);
}
void BM_ReverbDoublesNoOpFeedbackHook (benchmark::State& state)
{
    runReverb<double> (state, Entry::doublesWithFeedbackHook);
}
void BM_ReverbFloats (benchmark::State& state)
{
    runReverb<float> (state, Entry::floats);
}
} // namespace

BENCHMARK (BM_ReverbDoubles)->Arg (64)->Arg (512);
BENCHMARK (BM_ReverbDoublesNoOpFeedbackHook)->Arg (64)->Arg (512);
BENCHMARK (BM_ReverbFloats)->Arg (64)->Arg (512);
