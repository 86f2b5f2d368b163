// Corvane Vocoder on stereo 48 kHz audio with 32 bands kept crossfading, eight Choir voices on the
// triangle and scale follow, beside a plain loop of 32 band-pass biquads per channel on the same
// blocks. Each benchmark reports x_realtime: seconds of audio processed per second. Goal: at least 40x.

#include "dsp/biquad/Biquad.h"
#include "dsp/keyfilter/Detector.h"
#include "effects/vocoder/VocoderProcessor.h"
#include "testing/BenchmarkBlocks.h"
#include "testing/ProcessorBlocks.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int bands = 32;

/** The baseline: one band-pass biquad per band and channel, summed, and nothing else. */
void BM_PlainBandPassBank (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    std::array<std::array<corvane::dsp::BiquadState, bands>, 2> filters;
    corvane::deesser::Detector design;
    design.sampleRate = sampleRate;
    for (int band = 0; band < bands; ++band)
    {
        design.bandCoefficients (1, 20.0 * std::pow (1000.0, (band + 0.5) / bands), 4.6);
        for (auto& channel : filters)
            channel[(std::size_t) band].coefficients = design.coefficients;
    }
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    const auto input = buffer;
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          buffer.makeCopyOf (input, true);
                                          for (int c = 0; c < 2; ++c)
                                          {
                                              float* samples = buffer.getWritePointer (c);
                                              for (int i = 0; i < blockSize; ++i)
                                              {
                                                  double sum = 0.0;
                                                  for (auto& filter : filters[(std::size_t) c])
                                                      sum += filter.process (samples[i]);
                                                  samples[i] = (float) sum;
                                              }
                                          }
                                      });
}

void BM_VocoderCrossfadingChoir (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    corvane::vocoder::Processor vocoder;
    using corvane::testing::setPlain;
    setPlain (vocoder, "sidechainSource", 0.0f);
    setPlain (vocoder, "bands", 32.0f);
    setPlain (vocoder, "character", 2.0f);
    setPlain (vocoder, "wave", 2.0f);
    setPlain (vocoder, "scaleFollow", 1.0f);
    vocoder.prepareToPlay (sampleRate, blockSize);
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    const auto input = buffer;
    juce::MidiBuffer notes;
    for (int v = 0; v < 8; ++v)
        notes.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * v, (juce::uint8) 100), 0);
    vocoder.processBlock (buffer, notes);
    // A bandwidth that moves every block starts the next crossfade as soon as one ends.
    auto* bandwidth = vocoder.parameterState().getParameter ("bandwidth");
    const float wide = bandwidth->convertTo0to1 (101.0f), narrow = bandwidth->convertTo0to1 (100.0f);
    bool flip = false;
    juce::MidiBuffer midi;
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          bandwidth->setValue ((flip = !flip) ? wide : narrow);
                                          buffer.makeCopyOf (input, true);
                                          vocoder.processBlock (buffer, midi);
                                      });
}
} // namespace

BENCHMARK (BM_PlainBandPassBank)->Arg (64)->Arg (512);
BENCHMARK (BM_VocoderCrossfadingChoir)->Arg (64)->Arg (512);
