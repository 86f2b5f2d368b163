// Cost of one 512-sample stereo block through each built-in device at full polyphony, beside a
// plain loop that sums the same number of sines.

#include "app/engine/devices/GainEffect.h"
#include "app/engine/devices/LowpassEffect.h"
#include "app/engine/devices/PolySynth.h"
#include "app/engine/devices/SamplePlayer.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// All notes start at sample 0, from note 36 upwards: 16 notes two semitones apart end at 66. The
// last one must stay within MIDI's limit of 127.
juce::MidiBuffer chord (int notes, int semitonesApart)
{
    juce::MidiBuffer midi;
    for (int n = 0; n < notes; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + n * semitonesApart, (juce::uint8) 100), 0);
    return midi;
}

// The first block runs before the timed loop, so starting the notes is not measured. No note-off
// follows, which leaves the notes held throughout.
void processBlocks (benchmark::State& state, mirelo::Device& device, juce::MidiBuffer firstBlock)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer none;
    buffer.clear();
    device.process (buffer, firstBlock);
    for (auto _ : state)
    {
        buffer.clear();
        buffer.setSample (0, 0, 1.0f); // keeps the inserts off their cleared-buffer path
        device.process (buffer, none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    // An item is one sample position, not one per channel: 1000 iterations count as 512,000 items.
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void BM_PlainSineSum16 (benchmark::State& state)
{
    std::vector<float> out (blockSize);
    double phases[16] = {};
    for (auto _ : state)
    {
        std::fill (out.begin(), out.end(), 0.0f);
        for (int v = 0; v < 16; ++v)
            for (int i = 0; i < blockSize; ++i)
            {
                out[(size_t) i] += (float) std::sin (phases[v]) * 0.25f;
                // Phases carry on across blocks. The steps run from 0.01 to 0.16 radians, so each
                // voice has its own pitch, and a block costs 16 x 512 = 8192 sine calls.
                phases[v] += 0.01 * (v + 1);
            }
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_PlainSineSum16);

void BM_PolySynth16Voices (benchmark::State& state)
{
    mirelo::PolySynth synth;
    synth.prepare (sampleRate, blockSize);
    processBlocks (state, synth, chord (mirelo::PolySynth::numVoices, 2));
}
BENCHMARK (BM_PolySynth16Voices);

void BM_SamplePlayer32Voices (benchmark::State& state)
{
    // Almost three minutes of mono played at most at source speed: no voice ends while the
    // benchmark runs.
    juce::AudioBuffer<float> sample (1, 1 << 23);
    sample.clear();
    mirelo::SamplePlayer player;
    // The root is the chord's top note: with 32 voices the notes run from 36 to 67 and the root is
    // 67. A lower root would play the notes above it faster than the source and use up the sample
    // sooner.
    player.setSample (std::move (sample), sampleRate, 36 + mirelo::SamplePlayer::numVoices - 1);
    player.prepare (sampleRate, blockSize);
    processBlocks (state, player, chord (mirelo::SamplePlayer::numVoices, 1));
}
BENCHMARK (BM_SamplePlayer32Voices);

void BM_GainEffect (benchmark::State& state)
{
    mirelo::GainEffect gain;
    processBlocks (state, gain, {});
}
BENCHMARK (BM_GainEffect);

// Without notes, the single 1.0 that processBlocks puts into the left channel is the only input,
// once per block.
void BM_LowpassEffect (benchmark::State& state)
{
    mirelo::LowpassEffect lowpass;
    lowpass.prepare (sampleRate, blockSize);
    processBlocks (state, lowpass, {});
}
BENCHMARK (BM_LowpassEffect);
} // namespace
