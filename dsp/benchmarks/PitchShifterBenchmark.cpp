// The pitch shifter at +7 semitones on stereo 48 kHz audio, beside a plain loop that reads two
// linearly interpolated taps of a circular line per channel. Each reports x_real_time: seconds of
// audio per second of processing. The shifter aims at 400 or more.

#include "dsp/pitchshift/PitchShifter.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

struct StereoBlock
{
    std::vector<float> left, right;

    explicit StereoBlock (int frames)
    {
        juce::Random random (3);
        for (int i = 0; i < frames; ++i)
        {
            left.push_back (random.nextFloat() - 0.5f);
            right.push_back (random.nextFloat() - 0.5f);
        }
    }
};

/** Runs `block` once per iteration and reports seconds of audio per second of processing.
    Denormals are off throughout, as on a host's audio thread. */
template <typename Block>
void timeAgainstRealTime (benchmark::State& state, int frames, Block&& block)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        block();
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["x_real_time"] = (double) state.iterations() * frames / sampleRate / elapsed.count();
}

/** Two fixed taps of a 1924-sample line per channel, read and mixed as the shifter's heads are. */
void BM_TwoTapLineBaseline (benchmark::State& state)
{
    const int frames = (int) state.range (0);
    StereoBlock block (frames);
    std::vector<float> lines[2] { std::vector<float> (1924, 0.0f), std::vector<float> (1924, 0.0f) };
    std::size_t write = 0;
    const double firstDelay = 482.3, secondDelay = 1442.7;
    const auto tap = [&] (const std::vector<float>& line, double delay)
    {
        double position = (double) write - delay;
        if (position < 0.0)
            position += (double) line.size();
        const auto whole = (std::size_t) position;
        const auto next = whole + 1 == line.size() ? 0 : whole + 1;
        return (double) line[whole] +
               ((double) line[next] - (double) line[whole]) * (position - (double) whole);
    };
    timeAgainstRealTime (state, frames,
                         [&]
                         {
                             for (int i = 0; i < frames; ++i)
                             {
                                 float* channels[] = { block.left.data(), block.right.data() };
                                 for (int c = 0; c < 2; ++c)
                                 {
                                     auto& line = lines[c];
                                     line[write] = channels[c][i];
                                     channels[c][i] = (float) (0.5 * tap (line, firstDelay) +
                                                               0.5 * tap (line, secondDelay));
                                 }
                                 if (++write == lines[0].size())
                                     write = 0;
                             }
                         });
}

void BM_PitchShifterFifthUp (benchmark::State& state)
{
    const int frames = (int) state.range (0);
    StereoBlock block (frames);
    corvane::dsp::PitchShifter shifter;
    shifter.prepare (sampleRate);
    shifter.setShift (7.0);
    shifter.clear();
    timeAgainstRealTime (state, frames,
                         [&]
                         {
                             for (int i = 0; i < frames; ++i)
                             {
                                 const auto out = shifter.processSample (block.left[(std::size_t) i],
                                                                         block.right[(std::size_t) i]);
                                 block.left[(std::size_t) i] = out.left;
                                 block.right[(std::size_t) i] = out.right;
                             }
                         });
}
} // namespace

BENCHMARK (BM_TwoTapLineBaseline)->Arg (64)->Arg (512);
BENCHMARK (BM_PitchShifterFifthUp)->Arg (64)->Arg (512);
