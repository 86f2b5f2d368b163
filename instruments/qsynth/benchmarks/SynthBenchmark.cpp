// qSynth with 16 held voices on stereo 48 kHz in blocks of 512 and 64: with FX power off, with
// chorus, delay and hall on, with the chain powered but nothing live (beside FX off in alternating
// runs: timesBaseline near 1, an idle chain costs nothing), and with FX power off with two sine
// oscillators or while the envelope moves the pitch. Beside them a plain loop of 32 linearly
// interpolated table reads per sample, the oscillators' bare cost. Each reports x_realtime or
// xRealTime; the goal with the effects on is at least 250.

#include "dsp/benchmarks/StereoBlocks.h"
#include "instruments/qsynth/SynthProcessor.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{
using corvane::synth::Processor;
constexpr double sampleRate = 48000.0;

/** A processor holding 16 notes, their attacks over, with these settings. */
std::unique_ptr<Processor> heldVoices (int blockSize, const std::map<juce::String, float>& settings)
{
    auto processor = std::make_unique<Processor>();
    for (const auto& [id, value] : settings)
    {
        auto* parameter = processor->parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int note = 0; note < 16; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + note * 3, (juce::uint8) 100), 0);
    processor->processBlock (buffer, midi);
    for (int i = 0; i < (int) sampleRate / blockSize; ++i)
        processor->processBlock (buffer, midi);
    return processor;
}

const std::map<juce::String, float> fxOff { { "fxenabled", 0.0f } };
const std::map<juce::String, float> fxOn { { "chorusenabled", 1.0f },
                                           { "delayenabled", 1.0f },
                                           { "reverbenabled", 1.0f } };
const std::map<juce::String, float> nothingLive {};

void BM_SixteenVoices (benchmark::State& state, const std::map<juce::String, float>& settings)
{
    const int blockSize = (int) state.range (0);
    auto processor = heldVoices (blockSize, settings);
    corvane::testing::reportProcessingRealTime (state, *processor, blockSize, sampleRate);
}

void BM_SixteenVoicesFxOff (benchmark::State& state)
{
    BM_SixteenVoices (state, fxOff);
}

void BM_SixteenVoicesFxOn (benchmark::State& state)
{
    BM_SixteenVoices (state, fxOn);
}

/** FX power off with two sine oscillators an octave apart, as the organ and bell presets have them. */
void BM_SixteenVoicesSines (benchmark::State& state)
{
    BM_SixteenVoices (
        state, { { "fxenabled", 0.0f }, { "osc1wave", 2.0f }, { "osc2wave", 2.0f }, { "osc2octave", 1.0f } });
}

/** FX power off with the envelope on the pitch, the notes struck again every half second so that
    their attacks, and so their pitches, keep moving. */
void BM_SixteenVoicesPitchEnvelope (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    auto processor = heldVoices (
        blockSize, { { "fxenabled", 0.0f }, { "envpitch", 12.0f }, { "attack", 0.5f }, { "sustain", 0.2f } });
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    juce::MidiBuffer strikes, none;
    for (int note = 0; note < 16; ++note)
        strikes.addEvent (juce::MidiMessage::noteOn (1, 36 + note * 3, (juce::uint8) 100), 0);
    const int blocksPerStrike = (int) sampleRate / 2 / blockSize;
    int block = 0;
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          auto midi = ++block % blocksPerStrike == 0 ? strikes : none;
                                          processor->processBlock (buffer, midi);
                                      });
}

/** The chain powered with every effect off, timed beside FX power off. */
void BM_SixteenVoicesIdleChainBesideFxOff (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    auto idle = heldVoices (blockSize, nothingLive);
    auto off = heldVoices (blockSize, fxOff);
    const auto source = corvane::benchmarks::stereoNoise (7, 48000);
    juce::MidiBuffer midi;
    const auto through = [&midi] (Processor& processor)
    {
        return [&processor, &midi] (float* const* channels, std::size_t block)
        {
            juce::AudioBuffer<float> view (channels, 2, (int) block);
            processor.processBlock (view, midi);
        };
    };
    corvane::benchmarks::runStereoBlocksBeside (state, source, sampleRate, 16, through (*idle),
                                                through (*off));
}

/** The baseline: 32 linearly interpolated reads of a 2048-point table per sample. */
void BM_PlainTableReads (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    std::vector<float> table (2049);
    for (std::size_t k = 0; k < table.size(); ++k)
        table[k] = (float) std::sin (6.283185307179586 * (double) k / 2048.0);
    std::array<double, 32> phases {}, steps {};
    for (std::size_t r = 0; r < phases.size(); ++r)
        steps[r] = (110.0 + 37.0 * (double) r) / sampleRate;
    auto buffer = corvane::testing::benchmarkSignal (blockSize);
    corvane::testing::reportRealTime (state, blockSize, sampleRate,
                                      [&]
                                      {
                                          float* out = buffer.getWritePointer (0);
                                          for (int i = 0; i < blockSize; ++i)
                                          {
                                              double sum = 0.0;
                                              for (std::size_t r = 0; r < phases.size(); ++r)
                                              {
                                                  const double position = phases[r] * 2048.0;
                                                  const auto whole = (std::size_t) position;
                                                  const double a = table[whole];
                                                  sum += a + ((double) table[whole + 1] - a) *
                                                                 (position - (double) whole);
                                                  phases[r] += steps[r];
                                                  if (phases[r] >= 1.0)
                                                      phases[r] -= 1.0;
                                              }
                                              out[i] = (float) sum;
                                          }
                                          buffer.copyFrom (1, 0, buffer, 0, 0, blockSize);
                                      });
}
} // namespace

BENCHMARK (BM_PlainTableReads)->Arg (512)->Arg (64);
BENCHMARK (BM_SixteenVoicesFxOff)->Arg (512)->Arg (64);
BENCHMARK (BM_SixteenVoicesFxOn)->Arg (512)->Arg (64);
BENCHMARK (BM_SixteenVoicesSines)->Arg (512)->Arg (64);
BENCHMARK (BM_SixteenVoicesPitchEnvelope)->Arg (512)->Arg (64);
BENCHMARK (BM_SixteenVoicesIdleChainBesideFxOff)->Arg (512)->Arg (64)->UseManualTime();
