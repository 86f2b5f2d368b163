#pragma once

// Sound packs and banks on disk for the qKeys tests, both those that drive the processor and those
// that host the built bundle, so header-only and free of the plug-in side.

#include "sampler/samples/tests/WavFixtures.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvane::qkeys::fixtures
{
/** A one-source keyboard pack over every key: a sox-made sine of the period (in samples) that
    decays slowly, frames long; looping from the middle to the end when loop is set. */
inline std::filesystem::path writeSinePack (const std::filesystem::path& pack, const std::string& id,
                                            double period = 84.0, int frames = 24000, bool loop = false)
{
    std::filesystem::create_directories (pack);
    sampler::fixtures::Bytes raw;
    for (int i = 0; i < frames; ++i)
        sampler::fixtures::putLe (
            raw,
            (std::uint64_t) (std::uint16_t) (std::int16_t) std::lround (
                12000.0 * std::sin (6.283185307179586 * i / period) * std::exp (-i / 40000.0)),
            2);
    sampler::fixtures::soxWav (pack / "tone.wav", raw, "signed", 16, 1);
    auto manifest = nlohmann::json::parse (R"({ "formatVersion": 1, "name": "Tone", "category": "Electric",
        "products": ["qkeys"], "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
        "sources": [], "regions": [] })");
    manifest["id"] = id;
    manifest["sources"].push_back ({ { "id", "tone" },
                                     { "kind", "sample" },
                                     { "file", "tone.wav" },
                                     { "sampleRate", 48000 },
                                     { "frames", frames },
                                     { "channels", 1 },
                                     { "rootKey", 60 } });
    if (loop)
        manifest["sources"][0]["loop"] = { { "mode", "continuous" },
                                           { "start", frames / 2 },
                                           { "end", frames } };
    manifest["regions"].push_back ({ { "source", "tone" },
                                     { "keyLow", 0 },
                                     { "keyHigh", 127 },
                                     { "velLow", 1 },
                                     { "velHigh", 127 },
                                     { "trigger", "attack" },
                                     { "oneShot", false },
                                     { "keyTracking", true },
                                     { "position", { { "kind", "keyboard" }, { "key", 60 } } } });
    std::ofstream (pack / "pack.json") << manifest.dump (2);
    return pack;
}

/** One sound of a test bank: its id, slot letter, category and name; its pack lies in
    "packs/<id>" beside the bank. */
struct TestSound
{
    std::string id, slot, category, name;
    std::string hash; ///< "sha256:…" to declare, or empty
    double gainDb = 0.0;
};

/** The sounds most tests use: "grand" (layer A, "Grand"), "pad" and "brass" (layer B). */
inline std::vector<TestSound> standardSounds()
{
    return { { "grand", "A", "Grand", "Grand", "", 0.0 },
             { "pad", "B", "Pad", "Pad", "", 0.0 },
             { "brass", "B", "Brass", "Brass", "", 0.0 },
             { "upright", "A", "Upright", "Upright", "", 0.0 } };
}

/** A bank in the folder naming the sounds, and, unless withPacks is false, their packs. */
inline void writeBank (const std::filesystem::path& folder, const std::vector<TestSound>& sounds,
                       nlohmann::json presets = nlohmann::json::array(), bool withPacks = true,
                       const std::string& bankId = "test.bank")
{
    std::filesystem::create_directories (folder);
    nlohmann::json bank { { "format", "corvane.qkeys.bank" },
                          { "version", 1 },
                          { "id", bankId },
                          { "name", "Test Bank" },
                          { "sounds", nlohmann::json::array() },
                          { "presets", presets } };
    double period = 60.0;
    for (const auto& sound : sounds)
    {
        nlohmann::json pack { { "path", "packs/" + sound.id }, { "id", "test." + sound.id } };
        if (!sound.hash.empty())
            pack["hash"] = sound.hash;
        nlohmann::json entry { { "id", sound.id },
                               { "slot", sound.slot },
                               { "category", sound.category },
                               { "name", sound.name },
                               { "pack", pack } };
        if (sound.gainDb != 0.0)
            entry["gainDb"] = sound.gainDb;
        bank["sounds"].push_back (entry);
        if (withPacks)
            writeSinePack (folder / "packs" / sound.id, "test." + sound.id, period);
        period += 12.0;
    }
    std::ofstream (folder / "qkeys-bank.json") << bank.dump (2);
}
} // namespace corvane::qkeys::fixtures
