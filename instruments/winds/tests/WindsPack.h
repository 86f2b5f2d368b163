#pragma once

// A five-source wind pack written with sox, for the tests and the benchmark.

#include "instruments/winds/WindsParameters.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace corvane::winds::fixtures
{
/** One source per instrument over every key, rooted at 60, frame f of source k at level (k, f)
    (-1..1, stored as 16 bits); with `loopEnd` above 0 each loops from frame 1000 to it. Written
    into root / folder with a manifest offering it to `product`. */
inline std::filesystem::path writeWindsPack (const std::filesystem::path& root, const std::string& folder,
                                             const std::string& product, std::uint64_t frames,
                                             const std::function<float (int, std::uint64_t)>& level,
                                             std::uint64_t loopEnd = 0)
{
    const auto pack = root / folder;
    std::filesystem::create_directories (pack);
    auto manifest = nlohmann::json::parse (R"({ "formatVersion": 1, "name": "Winds", "category": "Orchestral",
        "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
        "sources": [], "regions": [] })");
    manifest["id"] = folder;
    manifest["products"] = { product };
    for (int k = 0; k < sourceCount; ++k)
    {
        const auto id = "src" + std::to_string (k);
        sampler::fixtures::Bytes raw;
        for (std::uint64_t f = 0; f < frames; ++f)
            sampler::fixtures::putLe (
                raw, (std::uint64_t) (std::uint16_t) (std::int16_t) std::lround (level (k, f) * 32768.0f), 2);
        sampler::fixtures::soxWav (pack / (id + ".wav"), raw, "signed", 16, 1);
        nlohmann::json source { { "id", id },
                                { "kind", "sample" },
                                { "slot", k },
                                { "file", id + ".wav" },
                                { "sampleRate", 48000 },
                                { "frames", frames },
                                { "channels", 1 },
                                { "rootKey", 60 } };
        if (loopEnd > 0)
            source["loop"] = { { "mode", "continuous" }, { "start", 1000 }, { "end", loopEnd } };
        manifest["sources"].push_back (source);
        manifest["regions"].push_back ({ { "source", id },
                                         { "keyLow", 0 },
                                         { "keyHigh", 127 },
                                         { "velLow", 1 },
                                         { "velHigh", 127 },
                                         { "trigger", "attack" },
                                         { "oneShot", false },
                                         { "keyTracking", true },
                                         { "position", { { "kind", "keyboard" }, { "key", 60 } } } });
    }
    std::ofstream (pack / "pack.json") << manifest.dump (2);
    return pack;
}
} // namespace corvane::winds::fixtures
