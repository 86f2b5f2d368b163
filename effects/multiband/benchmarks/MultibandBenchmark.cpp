// Corvane Multiband on stereo 48 kHz audio beside a plain loop through the splitter's 20 sections
// per channel. Each benchmark reports x_realtime: seconds of audio processed per second of time.
// The goal is at least 100 times real time with every band compressing.

#include "effects/multiband/MultibandProcessor.h"
#include "plugin/drawing/BandParameterId.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
using corvane::multiband::BandSplitter;
using corvane::multiband::MultibandEngine;
using corvane::multiband::MultibandSettings;
using corvane::testing::benchmarkSignal;

// Runs body through timeIterations() and scales the result by 1e-9, so it is taken as nanoseconds
// for all iterations together. body must process exactly blockSize samples per call, or the
// counter is wrong.
template <typename Body>
void timeRealTime (benchmark::State& state, int blockSize, Body&& body)
{
    const double seconds = corvane::testing::timeIterations (state, body) * 1e-9;
    // 1000 iterations of 512 samples are 512000 / 48000 = 10.67 s of audio; done in 0.1 s, that
    // reports about 107. The cast comes first so that the product is formed in double.
    state.counters["x_realtime"] = (double) state.iterations() * blockSize / sampleRate / seconds;
}

/** The baseline: each channel sample through the five crossover groups of one splitter, the bands
    summed back. */
void BM_SplitterSectionsLoop (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    auto buffer = benchmarkSignal (blockSize);
    // The loop reads this untouched copy and writes to buffer, so every iteration filters the same
    // signal and not its own last output.
    const auto input = buffer;
    BandSplitter splitter;
    corvane::multiband::initSplitters (splitter, sampleRate, { 120.0, 1200.0, 5000.0 });
    timeRealTime (state, blockSize,
                  [&]
                  {
                      for (int c = 0; c < 2; ++c)
                      {
                          const float* in = input.getReadPointer (c);
                          float* out = buffer.getWritePointer (c);
                          std::array<double, 4> bands;
                          for (int i = 0; i < blockSize; ++i)
                          {
                              splitter.split (c, in[i], bands);
                              out[i] = (float) (bands[0] + bands[1] + bands[2] + bands[3]);
                          }
                      }
                  });
}

/** Every band compressing with RMS detection, its key filter on and the warm character. */
MultibandSettings busy (double glide)
{
    MultibandSettings s;
    for (size_t b = 0; b < s.bands.size(); ++b)
    {
        auto& band = s.bands[b];
        band.threshold = -40.0;
        band.ratio = 6.0;
        band.attack = 2.0;
        band.release = 60.0;
        // The factor differs by band, so a glide of 2 asks for 2, 4, 6 and 8 dB, while the output
        // below goes to -2 dB.
        band.gain = glide * (double) (b + 1);
        band.detector = 1;
        band.keyFilterType = 3;
        // Key filter centres of 300, 600, 900 and 1200 Hz, one per band, for the bell chosen
        // above.
        band.keyFrequency = 300.0 * (double) (b + 1);
        band.keyGain = 3.0;
        band.character = 2;
    }
    s.autoMakeup = true;
    s.mix = 0.9;
    s.output = -glide;
    return s;
}

// Times the engine alone, with settings handed to it directly, so the difference from
// BM_MultibandProcessBlock is what the processor adds around it.
void BM_MultibandEngine (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    MultibandEngine engine;
    engine.setParameters (busy (0.0));
    engine.prepare (sampleRate);
    auto buffer = benchmarkSignal (blockSize);
    const auto input = buffer;
    int blocks = 0;
    timeRealTime (state, blockSize,
                  [&]
                  {
                      // The band gains and output glide: a new value every block.
                      engine.setParameters (busy ((double) (++blocks % 100) * 0.05));
                      // process() works in place, so the input is restored first; otherwise each
                      // block would compress the result of the one before. The copy is part of the
                      // measured time.
                      for (int c = 0; c < 2; ++c)
                          buffer.copyFrom (c, 0, input, c, 0, blockSize);
                      engine.process (buffer.getArrayOfWritePointers(), 2, blockSize, nullptr, 0, nullptr);
                  });
}

// Takes the value in the parameter's own unit, such as -40 for a threshold in dB, and converts it
// because setValueNotifyingHost() expects 0 .. 1. The id must belong to an existing parameter.
void setPlain (corvane::multiband::Processor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void BM_MultibandProcessBlock (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::multiband::Processor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    processor.capture.captureClaimed = 1;
    for (int b = 0; b < 4; ++b)
    {
        const auto id = [b] (const char* suffix) { return corvane::plugin::bandParameterId (b, suffix); };
        // Only these five parameters are set per band. Attack, release and key gain keep the
        // processor's own values, so the load is close to that of busy() but not identical.
        setPlain (processor, id ("threshold"), -40.0f);
        setPlain (processor, id ("ratio"), 6.0f);
        setPlain (processor, id ("filter"), 3.0f);
        setPlain (processor, id ("frequency"), 300.0f * (float) (b + 1));
        setPlain (processor, id ("character"), 2.0f);
    }
    setPlain (processor, "autoMakeup", 1.0f);
    auto buffer = benchmarkSignal (blockSize);
    const auto input = buffer;
    juce::MidiBuffer midi;
    int blocks = 0;
    timeRealTime (state, blockSize,
                  [&]
                  {
                      // The gain climbs in steps of 0.1 dB to 9.9 and returns to 0 on every
                      // hundredth block. The change is made inside the timed body, so its cost
                      // counts too.
                      setPlain (processor, "band2_gain", (float) (++blocks % 100) * 0.1f);
                      for (int c = 0; c < 2; ++c)
                          buffer.copyFrom (c, 0, input, c, 0, blockSize);
                      processor.processBlock (buffer, midi);
                  });
}

// Each benchmark reads its block size from state.range (0). At 64 samples, work done once per
// block weighs eight times as much per sample as at 512.
BENCHMARK (BM_SplitterSectionsLoop)->Arg (512)->Arg (64);
BENCHMARK (BM_MultibandEngine)->Arg (512)->Arg (64);
BENCHMARK (BM_MultibandProcessBlock)->Arg (512)->Arg (64);
} // namespace
