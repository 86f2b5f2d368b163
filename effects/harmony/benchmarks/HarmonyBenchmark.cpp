// Corvane Harmony on stereo 48 kHz sung-like input beside a plain loop that mixes three delayed,
// gained copies of the input. Each benchmark reports x_realtime: seconds of audio processed per
// second. Goal: at least 60x with three voices, Choir, Ambient and full humanising.

#include "effects/harmony/HarmonyParameters.h"
#include "effects/harmony/HarmonyProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

/** One second of a 200 Hz sawtooth: whole periods, so it loops without a seam and stays voiced. */
std::vector<float> voicedSecond()
{
    std::vector<float> samples ((size_t) sampleRate);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        double sum = 0.0;
        for (int k = 1; k <= 20; ++k)
            sum += std::sin (6.283185307179586 * k * 200.0 * (double) i / sampleRate) / k;
        samples[i] = (float) (0.3 * sum);
    }
    return samples;
}

/** Copies the next block of the looped source into both channels. */
struct Feed
{
    std::vector<float> source = voicedSecond();
    size_t at = 0;

    void fill (juce::AudioBuffer<float>& buffer)
    {
        const int n = buffer.getNumSamples();
        if (at + (size_t) n > source.size())
            at = 0;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, source.data() + at, n);
        at += (size_t) n;
    }
};

void BM_PlainThreeDelayedCopies (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    juce::AudioBuffer<float> buffer (2, blockSize);
    Feed feed;
    constexpr size_t ringSize = 4096, mask = ringSize - 1;
    std::vector<float> ring (ringSize, 0.0f);
    const size_t delays[] = { 480, 960, 1440 };
    const float gains[] = { 0.69f, 0.62f, 0.5f };
    size_t write = 0;
    corvane::testing::timeRealTime (state, blockSize, sampleRate,
                                    [&]
                                    {
                                        feed.fill (buffer);
                                        float* left = buffer.getWritePointer (0);
                                        float* right = buffer.getWritePointer (1);
                                        for (int i = 0; i < blockSize; ++i, ++write)
                                        {
                                            ring[write & mask] = (left[i] + right[i]) * 0.5f;
                                            float sum = 0.0f;
                                            for (int v = 0; v < 3; ++v)
                                                sum += ring[(write - delays[v]) & mask] * gains[v];
                                            left[i] += sum;
                                            right[i] += sum;
                                        }
                                    });
}

void BM_HarmonyThreeVoicesChoirAmbient (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::harmony::Processor harmony;
    namespace ids = corvane::harmony::ids;
    for (const auto& [id, value] : { std::pair { ids::enabled, 1.0f }, std::pair { ids::style, 2.0f },
                                     std::pair { ids::space, 3.0f }, std::pair { ids::humanize, 100.0f } })
    {
        auto* parameter = harmony.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    harmony.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    Feed feed;
    // Past the tracker's decision delay, so the voices are shifting when timing starts.
    for (int i = 0; i < 24000 / blockSize; ++i)
    {
        feed.fill (buffer);
        harmony.processBlock (buffer, midi);
    }
    corvane::testing::timeRealTime (state, blockSize, sampleRate,
                                    [&]
                                    {
                                        feed.fill (buffer);
                                        harmony.processBlock (buffer, midi);
                                    });
    state.counters["voiced"] = harmony.shown().voiced;
}
} // namespace

BENCHMARK (BM_PlainThreeDelayedCopies)->Arg (64)->Arg (512);
BENCHMARK (BM_HarmonyThreeVoicesChoirAmbient)->Arg (64)->Arg (512);
