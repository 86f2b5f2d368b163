#pragma once

// A Dorvik Keys pack and a struck note for tests that host the built bundle (this product's and
// the application's), which cannot use the plug-in side's fixtures.

#include "instruments/dorvik-keys/tests/KeysPackManifest.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <fstream>

namespace corvane::keys::fixtures
{
/** A two-source keyboard pack of sox-made, decaying sines over every key, in the folder. */
inline std::filesystem::path writeSinePack (const std::filesystem::path& pack, const std::string& id)
{
    std::filesystem::create_directories (pack);
    constexpr int frames = 48000;
    for (int source = 0; source < 2; ++source)
    {
        sampler::fixtures::Bytes raw;
        for (int i = 0; i < frames; ++i)
            sampler::fixtures::putLe (
                raw,
                (std::uint64_t) (std::uint16_t) (std::int16_t) std::lround (
                    9000.0 * std::sin (i * (0.0572 + 0.03 * source)) * std::exp (-i / 30000.0)),
                2);
        sampler::fixtures::soxWav (pack / ("src" + std::to_string (source) + ".wav"), raw, "signed", 16, 1);
    }
    std::ofstream (pack / "pack.json") << keysPackManifest (id, 1, frames).dump (2);
    return pack;
}

/** The energy of four stereo blocks of 512 samples with middle C struck at the start. */
inline double noteEnergy (juce::AudioProcessor& keys)
{
    juce::AudioBuffer<float> buffer (2, 512);
    double energy = 0.0;
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
        keys.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 512; ++k)
                energy += (double) buffer.getSample (c, k) * buffer.getSample (c, k);
    }
    return energy;
}
} // namespace corvane::keys::fixtures
