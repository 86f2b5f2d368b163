#pragma once

// The Kelto Guitar default pack in the sandboxed factory library: a sox-made decaying tone over
// every key, so every check hears the pack rather than the fallback synth.

#include "platform/UserDataFolder.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace corvane::keltoguitar::fixtures
{
/** The default pack folder below the first factory-library root, written once per process. */
inline juce::File defaultPack()
{
    static const juce::File folder = []
    {
        const auto pack = platform::userDataFolder()
                              .getChildFile ("factory-library")
                              .getChildFile ("corvane.factory.guitar.kelto");
        pack.createDirectory();
        const std::filesystem::path path (pack.getFullPathName().toStdString());
        constexpr int frames = 48000;
        sampler::fixtures::Bytes raw;
        for (int i = 0; i < frames; ++i)
        {
            const double level = 14000.0 * std::exp (-i / 20000.0) * std::sin (i * 0.0572);
            sampler::fixtures::putLe (raw, (std::uint64_t) (std::uint16_t) (std::int16_t) std::lround (level),
                                      2);
        }
        sampler::fixtures::soxWav (path / "pluck.wav", raw, "signed", 16, 1);
        auto manifest = nlohmann::json::parse (R"({ "formatVersion": 1, "id": "test.kelto", "name": "Kelto",
            "category": "World", "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
            "sources": [ { "id": "pluck", "kind": "sample", "file": "pluck.wav", "sampleRate": 48000,
                           "frames": 48000, "channels": 1, "rootKey": 60 } ],
            "regions": [ { "source": "pluck", "keyLow": 0, "keyHigh": 127, "velLow": 1, "velHigh": 127,
                           "trigger": "attack", "oneShot": false, "keyTracking": true,
                           "position": { "kind": "keyboard", "key": 60 } } ] })");
        std::ofstream (path / "pack.json") << manifest.dump (2);
        return pack;
    }();
    return folder;
}
} // namespace corvane::keltoguitar::fixtures
