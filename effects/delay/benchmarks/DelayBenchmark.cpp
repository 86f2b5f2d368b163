// Corvane Delay on stereo 48 kHz audio in blocks of 512 and 64, at the defaults and with every
// module on, beside a plain two-tap interpolated delay loop. Each reports x_realtime (seconds of
// audio per second of processing); the goal at the defaults is at least 700.

#include "effects/delay/DelayProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using corvane::delay::Processor;
constexpr double sampleRate = 48000.0;

// Runs body on one block per iteration and reports how much faster than real time it went. The
// baseline and the processor both go through here, so their figures can be compared.
template <typename Body>
void timeRealTime (benchmark::State& state, int blockSize, Body&& body)
{
    const auto fresh = corvane::testing::benchmarkSignal (blockSize);
    auto buffer = fresh;
    const double nanoseconds =
        corvane::testing::timeIterations (state,
                                          [&]
                                          {
                                              // The body overwrites the buffer, so each pass
                                              // starts from the same signal again rather than from
                                              // its own output. The copy is part of the timed work
                                              // for every benchmark alike.
                                              for (int channel = 0; channel < 2; ++channel)
                                                  buffer.copyFrom (channel, 0, fresh, channel, 0, blockSize);
                                              body (buffer);
                                          });
    // Audio seconds over processing seconds: 1000 iterations of 512 samples are 10.67 s of audio,
    // and done in 0.01 s they count as about 1067.
    state.counters["x_realtime"] =
        (double) state.iterations() * blockSize / sampleRate / (nanoseconds * 1e-9);
}

/** The baseline: one line per channel read at two fractional delays with feedback, nothing else. */
void BM_PlainTwoTapDelay (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const auto length = (std::size_t) (8 * sampleRate) + 4;
    std::vector<float> lines[2] = { std::vector<float> (length), std::vector<float> (length) };
    // The lines and the write index live outside the timed body, so echoes carry on from block to
    // block.
    std::size_t write = 0;
    const double delays[] = { 18000.25, 9000.5 };
    timeRealTime (state, blockSize,
                  [&] (juce::AudioBuffer<float>& buffer)
                  {
                      float* channels[] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
                      for (int i = 0; i < blockSize; ++i)
                      {
                          for (int c = 0; c < 2; ++c)
                          {
                              auto& line = lines[c];
                              double wet = 0.0;
                              for (const double delay : delays)
                              {
                                  // With write at 0 the delay of 18000.25 gives a negative
                                  // position, and adding the length of 384004 makes it 366003.75:
                                  // sample 366003 and its neighbour, weighted 0.25 and 0.75.
                                  double position = (double) write - delay;
                                  if (position < 0.0)
                                      position += (double) length;
                                  const auto whole = (std::size_t) position;
                                  const double fraction = position - (double) whole;
                                  const auto next = whole + 1 == length ? 0 : whole + 1;
                                  wet += line[whole] * (1.0 - fraction) + line[next] * fraction;
                              }
                              const float dry = channels[c][i];
                              // Two reads are summed at 0.35 each, so at most 0.7 of the level
                              // comes round again and the echoes die away.
                              line[write] = (float) (wet * 0.35 + dry);
                              channels[c][i] = (float) (dry * 0.7 + wet * 0.3);
                          }
                          // Moves on after both channels, which share the index.
                          write = write + 1 == length ? 0 : write + 1;
                      }
                  });
}

// Values are given in the parameters' own units and converted, as the host-side setter takes 0 to
// 1. Each id has to name an existing parameter, because the pointer is used directly.
void runProcessor (benchmark::State& state, std::initializer_list<std::pair<const char*, float>> settings)
{
    const int blockSize = (int) state.range (0);
    Processor processor;
    for (const auto& [id, value] : settings)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    // Prepared once outside the timing, so the figure covers processBlock and the buffer copy.
    processor.prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer midi;
    timeRealTime (state, blockSize,
                  [&] (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); });
}

void BM_DelayDefaults (benchmark::State& state)
{
    // An empty list leaves the parameters at their defaults.
    runProcessor (state, {});
}

/** Saturation, ducking, width, modulation and a repeat shift of +7, all at once. */
void BM_DelayEveryModule (benchmark::State& state)
{
    runProcessor (state, { { "satOn", 1.0f },
                           { "duckOn", 1.0f },
                           { "widthOn", 1.0f },
                           { "modDepth", 4.0f },
                           { "shift", 7.0f },
                           { "damping", 30.0f },
                           { "pattern", 1.0f },
                           { "pingPong", 1.0f } });
}
} // namespace

// The argument is the block size read through state.range (0); all three use the same two sizes.
BENCHMARK (BM_PlainTwoTapDelay)->Arg (512)->Arg (64);
BENCHMARK (BM_DelayDefaults)->Arg (512)->Arg (64);
BENCHMARK (BM_DelayEveryModule)->Arg (512)->Arg (64);
