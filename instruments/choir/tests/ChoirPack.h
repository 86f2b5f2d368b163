#pragma once

// sox-made vowel packs whose sources are named after the registers, for the tests and the
// benchmark.

#include "instrument/melodic/tests/MelodicFixtures.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvane::choir::fixtures
{
/** The sources of the test packs: two Soprano sections, one of each other register and a source of
    no register. */
inline const std::vector<std::string>& sectionNames()
{
    static const std::vector<std::string> names {
        "Soprano-1", "Soprano-2", "Alto", "Tenor", "Bass", "Breath"
    };
    return names;
}

/** A pack of the named sources over every key, rooted at 60, each a constant level of 0.1 ×
    (k + 1), `frames` long at 48 kHz; written into root / folder with a manifest offering it to
    `product`. */
inline std::filesystem::path writeChoirPack (const std::filesystem::path& root, const std::string& folder,
                                             const std::vector<std::string>& sources = sectionNames(),
                                             std::uint64_t frames = 48000,
                                             const std::string& product = "qchoir")
{
    const auto pack = root / folder;
    std::filesystem::create_directories (pack);
    // The melodic keyboard pack, its sources renamed after the sections.
    auto manifest = melodic::fixtures::manifestOf (folder, "Choir " + folder, sources.size(), frames);
    manifest["products"] = { product };
    for (std::size_t k = 0; k < sources.size(); ++k)
    {
        melodic::fixtures::constantWav (pack / ("src" + std::to_string (k) + ".wav"), 0.1f * (float) (k + 1),
                                        frames);
        manifest["sources"][k]["id"] = sources[k];
        manifest["regions"][k]["source"] = sources[k];
    }
    std::ofstream (pack / "pack.json") << manifest.dump (2);
    return pack;
}
} // namespace corvane::choir::fixtures
