/*
 * Writes a playable sample pack to disk: for each source a mono 16-bit WAV of one constant level,
 * and a pack.json that maps it to its own key. A constant signal lets a test read gain, pan or
 * envelope from a single sample, and a level that differs by hit tells which one sounds. The
 * folder is complete when the function returns.
 */
#pragma once

// A twelve-hit one-shot pack written with sox, for the tests and the benchmark.

#include "instruments/perk/PerkParameters.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace corvane::perk::fixtures
{
/** The constant level hit k plays: 0.02 × (k + 1). */
inline float levelOf (int source)
{
    return 0.02f * (float) (source + 1);
}

/** Hit k on key 48 + k, one-shot and untracked, `frames` samples of its constant level, in root /
    folder with a manifest offering it to `product`. */
inline std::filesystem::path writePerkPack (const std::filesystem::path& root, const std::string& folder,
                                            const std::string& product = "qperk",
                                            std::uint64_t frames = 24000)
{
    const auto pack = root / folder;
    std::filesystem::create_directories (pack);
    auto manifest = nlohmann::json::parse (R"({ "formatVersion": 1, "name": "Perk", "category": "Drums",
        "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
        "sources": [], "regions": [] })");
    manifest["id"] = folder;
    manifest["products"] = { product };
    for (int k = 0; k < sourceCount; ++k)
    {
        const auto id = "hit" + std::to_string (k);
        sampler::fixtures::Bytes raw;
        // Hit 0 gives 0.02 × 32768 = 655.36, rounded to 655 and stored as two little-endian bytes.
        // Going through the unsigned 16-bit type keeps a sign from spreading into the wider
        // integer.
        for (std::uint64_t f = 0; f < frames; ++f)
            sampler::fixtures::putLe (
                raw, (std::uint64_t) (std::uint16_t) (std::int16_t) std::lround (levelOf (k) * 32768.0f), 2);
        sampler::fixtures::soxWav (pack / (id + ".wav"), raw, "signed", 16, 1);
        manifest["sources"].push_back ({ { "id", id },
                                         { "kind", "sample" },
                                         { "slot", k },
                                         { "file", id + ".wav" },
                                         { "sampleRate", 48000 },
                                         { "frames", frames },
                                         { "channels", 1 },
                                         { "rootKey", 48 + k } });
        // Low and high key are the same, so neighbouring hits do not overlap; velocity starts at 1
        // because a note-on at 0 means note-off.
        manifest["regions"].push_back ({ { "source", id },
                                         { "keyLow", 48 + k },
                                         { "keyHigh", 48 + k },
                                         { "velLow", 1 },
                                         { "velHigh", 127 },
                                         { "trigger", "attack" },
                                         { "oneShot", true },
                                         { "keyTracking", false },
                                         { "position", { { "kind", "keyboard" }, { "key", 48 + k } } } });
    }
    // The manifest comes after the WAV files it names, and the temporary stream is flushed and
    // closed at the end of this statement, before the path is returned.
    std::ofstream (pack / "pack.json") << manifest.dump (2);
    return pack;
}
} // namespace corvane::perk::fixtures
