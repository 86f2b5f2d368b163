#pragma once

// What qBass finds in the (sandboxed) user's factory library: a five-source sine pack in the
// default pack's folder, written with sox. Shared by the hosted tests and the direct ones.

#include "sampler/samples/tests/WavFixtures.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

namespace corvane::qbass::fixtures
{
/** The user's factory library: "factory-library" in the user data folder. */
inline juce::File factoryRoot()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Corvane")
        .getChildFile ("factory-library");
}

inline juce::File defaultPackFolder()
{
    return factoryRoot().getChildFile ("corvane.factory.bass.finger");
}

/** A 16-bit WAV of `channels` interleaved channels; channel c of frame i is value (c, i). */
template <typename Value>
void writeWav (const juce::File& file, int channels, int frames, Value&& value, int rate = 48000)
{
    sampler::fixtures::Bytes raw;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            sampler::fixtures::putLe (
                raw, (std::uint64_t) (std::uint16_t) (std::int16_t) std::lround (32767.0 * value (c, i)), 2);
    file.getParentDirectory().createDirectory();
    sampler::fixtures::soxWav (file.getFullPathName().toStdString(), raw, "signed", 16, channels, rate);
}

/** Five sources, one per playing model, each a 0.4-level sine of its own pitch over every key. */
inline void writeSinePack (const juce::File& folder, int frames = 48000)
{
    folder.createDirectory();
    auto manifest = nlohmann::json::parse (R"({ "formatVersion": 1, "id": "test.bass", "name": "Test Bass",
        "category": "Electric", "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
        "sources": [], "regions": [] })");
    for (int k = 0; k < 5; ++k)
    {
        const auto source = "src" + std::to_string (k);
        const double step = 0.02 * (k + 1);
        writeWav (folder.getChildFile (source + ".wav"), 1, frames,
                  [step] (int, int i) { return 0.4 * std::sin (step * i); });
        manifest["sources"].push_back ({ { "id", source },
                                         { "kind", "sample" },
                                         { "file", source + ".wav" },
                                         { "sampleRate", 48000 },
                                         { "frames", frames },
                                         { "channels", 1 },
                                         { "rootKey", 40 } });
        manifest["regions"].push_back ({ { "source", source },
                                         { "keyLow", 0 },
                                         { "keyHigh", 127 },
                                         { "velLow", 1 },
                                         { "velHigh", 127 },
                                         { "trigger", "attack" },
                                         { "oneShot", false },
                                         { "keyTracking", true },
                                         { "position", { { "kind", "keyboard" }, { "key", 40 } } } });
    }
    folder.getChildFile ("pack.json").replaceWithText (juce::String (manifest.dump (2)));
}

/** The default pack, written when it is missing. */
inline void installDefaultPack()
{
    if (!defaultPackFolder().getChildFile ("pack.json").existsAsFile())
        writeSinePack (defaultPackFolder());
}

inline void removeDefaultPack()
{
    defaultPackFolder().deleteRecursively();
}
} // namespace corvane::qbass::fixtures
