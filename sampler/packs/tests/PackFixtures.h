#pragma once

// A pack folder on disk with one short mono sample and a manifest that loads.

#include "sampler/packs/PackReader.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace corvane::sampler::fixtures
{
/** The manifest of a one-source keyboard pack, for tests to alter. */
inline nlohmann::json basicManifest()
{
    return nlohmann::json::parse (R"({
        "formatVersion": 1, "id": "test.piano", "name": "Test Piano", "category": "Grand",
        "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
        "sources": [ { "id": "c4", "kind": "sample", "file": "c4.wav", "sampleRate": 48000, "frames": 100,
                       "channels": 1, "rootKey": 60 } ],
        "regions": [ { "source": "c4", "keyLow": 48, "keyHigh": 72, "velLow": 1, "velHigh": 127,
                       "trigger": "attack", "oneShot": false, "keyTracking": true,
                       "position": { "kind": "keyboard", "key": 60 } } ]
    })");
}

inline ProductProfile keyboardProfile()
{
    ProductProfile profile;
    profile.views = { "keyboard" };
    return profile;
}

/** A folder "pack" inside a fresh folder, holding "c4.wav" (100 mono frames at 48 kHz). */
struct PackFolder
{
    std::filesystem::path root = freshFolder ("packs");
    std::filesystem::path pack = root / "pack";

    PackFolder()
    {
        std::filesystem::create_directories (pack);
        countingWav (pack / "c4.wav", 100, 1);
    }

    void writeManifest (const std::string& text) const
    {
        writeFile (pack / "pack.json", Bytes (text.begin(), text.end()));
    }

    void writeManifest (const nlohmann::json& manifest) const { writeManifest (manifest.dump (2)); }

    /** The message parse fails with, or "" when the pack loads. */
    std::string failureOf (const ProductProfile& profile = keyboardProfile()) const
    {
        try
        {
            parse (pack, profile);
            return {};
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
    }
};
} // namespace corvane::sampler::fixtures
