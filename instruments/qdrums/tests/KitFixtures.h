/*
 * Builds small drum packs on disk: a JSON manifest with a WAV file beside it, and the folder path
 * handed back for loading. gridManifest makes only the JSON, so a test can alter it before
 * writePack stores it, while fourByFourKit does both in one call. Each pack gets its own copy of
 * the tone, so a test may delete a pack folder and leave the shared file alone.
 */
#pragma once

#include "sampler/samples/tests/WavFixtures.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <string>

/** Small grid drum packs for the qDrums tests: one sox-made 16-bit tone shared by every source. */
namespace corvane::drums::fixtures
{
using nlohmann::json;

/** A 0.2 s decaying 440 Hz tone, written once per process. */
inline std::filesystem::path toneFile()
{
    // The initialiser of the static runs on the first call only; later calls return the same path
    // without running sox again.
    static const auto path = []
    {
        const auto file = sampler::fixtures::freshFolder ("qdrums-tone") / "hit.wav";
        sampler::fixtures::Bytes raw;
        // The 9600 samples must agree with the frames entry in gridManifest. The peak stays under
        // 20000 and so fits 16 bits. Casting through int16 and then uint16 keeps the bit pattern
        // of negative samples without extending their sign into the upper bytes.
        for (int i = 0; i < 9600; ++i)
            sampler::fixtures::putLe (raw,
                                      (std::uint64_t) (std::uint16_t) (std::int16_t) std::lround (
                                          20000.0 * std::exp (-i / 2000.0) *
                                          std::sin (i * 2.0 * 3.14159265358979 * 440.0 / 48000.0)),
                                      2);
        sampler::fixtures::soxWav (file, raw, "signed", 16, 1);
        return file;
    }();
    return path;
}

/** A pack of rows × cols pads, pad (r, c) one source "<prefix>r<r>c<c>" on note 36 + r × cols + c. */
inline json gridManifest (const std::string& id, int rows, int cols, const std::string& prefix = "pad")
{
    json m { { "formatVersion", 1 }, { "id", id }, { "name", id }, { "category", "Drums" } };
    // A grid of more than 4 rows or columns is a valid manifest but does not fit the kit; the
    // refusal test writes 5 × 4 for this reason.
    m["requires"] = { { "views", { "grid" } },
                      { "grid", { { "rows", rows }, { "cols", cols } } },
                      { "controls", json::array() },
                      { "destinations", json::array() } };
    m["sources"] = json::array();
    m["regions"] = json::array();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            const auto source = prefix + "r" + std::to_string (r) + "c" + std::to_string (c);
            // Notes run along a row first: with 4 columns, pad (1, 3) gets 36 + 4 + 3 = 43.
            const int note = 36 + r * cols + c;
            m["sources"].push_back ({ { "id", source },
                                      { "kind", "sample" },
                                      { "file", "hit.wav" },
                                      { "sampleRate", 48000 },
                                      { "frames", 9600 },
                                      { "channels", 1 },
                                      { "rootKey", 60 } });
            m["regions"].push_back ({ { "source", source },
                                      { "keyLow", note },
                                      { "keyHigh", note },
                                      { "velLow", 1 },
                                      { "velHigh", 127 },
                                      { "trigger", "attack" },
                                      { "oneShot", true },
                                      { "keyTracking", false },
                                      { "position", { { "kind", "grid" }, { "row", r }, { "col", c } } } });
        }
    return m;
}

/** Writes the manifest and the tone into folder (created). */
inline std::filesystem::path writePack (const std::filesystem::path& folder, const json& manifest)
{
    std::filesystem::create_directories (folder);
    // Without overwrite_existing, writing a pack twice into one folder would throw at the existing
    // hit.wav.
    std::filesystem::copy_file (toneFile(), folder / "hit.wav",
                                std::filesystem::copy_options::overwrite_existing);
    // The stream is a temporary, closed at the end of the statement, so the manifest is complete
    // on disk before the folder is returned.
    std::ofstream (folder / "pack.json") << manifest.dump (2);
    return folder;
}

/** A fresh 4 × 4 kit in a folder of its own. */
inline std::filesystem::path fourByFourKit (const std::string& id = "test.kit")
{
    return writePack (sampler::fixtures::freshFolder ("qdrums-kit") / id, gridManifest (id, 4, 4));
}
} // namespace corvane::drums::fixtures
