#pragma once

// The manifest of a two-source Dorvik Keys pack, for the hosted tests and the benchmark, which
// cannot use the plug-in side's fixtures.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace corvane::keys::fixtures
{
/** Sources "src0" and "src1" ("src<k>.wav", at 48 kHz) over every key, offered to Dorvik Keys;
    looping from loopStart to the end when loopStart is above 0. */
inline nlohmann::json keysPackManifest (const std::string& id, int channels, std::uint64_t frames,
                                        std::uint64_t loopStart = 0)
{
    auto manifest = nlohmann::json::parse (R"({ "formatVersion": 1, "name": "Keys", "category": "Electric",
        "products": ["dorvik"], "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
        "sources": [], "regions": [] })");
    manifest["id"] = id;
    for (int k = 0; k < 2; ++k)
    {
        const auto source = "src" + std::to_string (k);
        nlohmann::json entry { { "id", source },        { "kind", "sample" }, { "file", source + ".wav" },
                               { "sampleRate", 48000 }, { "frames", frames }, { "channels", channels },
                               { "rootKey", 60 } };
        if (loopStart > 0)
            entry["loop"] = { { "mode", "continuous" }, { "start", loopStart }, { "end", frames } };
        manifest["sources"].push_back (entry);
        manifest["regions"].push_back ({ { "source", source },
                                         { "keyLow", 0 },
                                         { "keyHigh", 127 },
                                         { "velLow", 1 },
                                         { "velHigh", 127 },
                                         { "trigger", "attack" },
                                         { "oneShot", false },
                                         { "keyTracking", true },
                                         { "position", { { "kind", "keyboard" }, { "key", 60 } } } });
    }
    return manifest;
}
} // namespace corvane::keys::fixtures
