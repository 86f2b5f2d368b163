#pragma once

// The factory library of the sandboxed home as an installed qGuitar finds it: the default pack
// with one sine per source, and four cabinet and four room impulses, all made by sox.

#include "instrument/melodic/tests/MelodicFixtures.h"
#include "platform/UserDataFolder.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace corvane::qguitar::fixtures
{
/** A 16-bit mono WAV of the function's values over frames samples. */
template <typename Shape>
void writeWav (const std::filesystem::path& wav, int frames, Shape shape)
{
    sampler::fixtures::Bytes raw;
    for (int i = 0; i < frames; ++i)
    {
        const auto value = (std::int16_t) std::lround (std::clamp (shape (i), -1.0, 1.0) * 32000.0);
        sampler::fixtures::putLe (raw, (std::uint64_t) (std::uint16_t) value, 2);
    }
    sampler::fixtures::soxWav (wav, raw, "signed", 16, 1);
}

/** A decaying click the length of an impulse, its first sample at level. */
inline void writeImpulse (const std::filesystem::path& wav, int frames, double level)
{
    writeWav (wav, frames,
              [frames, level] (int i)
              { return level * std::exp (-6.0 * i / frames) * (i % 2 == 0 ? 1.0 : -0.5); });
}

/** A library folder of four impulses, the k-th (frames + k × growth) long, and its list. */
inline void writeImpulseLibrary (const std::filesystem::path& folder, const char* listName,
                                 const char* member, const std::array<const char*, 4>& ids, int frames,
                                 int growth)
{
    std::filesystem::create_directories (folder);
    nlohmann::json list { { member, nlohmann::json::array() } };
    for (int k = 0; k < 4; ++k)
    {
        const auto file = std::string (ids[(std::size_t) k]) + ".wav";
        writeImpulse (folder / file, frames + growth * k, 0.9 - 0.1 * k);
        list[member].push_back ({ { "id", ids[(std::size_t) k] }, { "file", file } });
    }
    std::ofstream (folder / listName) << list.dump (2);
}

/** The root of the library, written once per process. */
inline std::filesystem::path installFactoryLibrary()
{
    static const std::filesystem::path root = []
    {
        const std::filesystem::path base (
            platform::userDataFolder().getChildFile ("factory-library").getFullPathName().toStdString());
        const auto pack = base / "corvane.factory.guitar.qguitar";
        std::filesystem::create_directories (pack);
        auto manifest = melodic::fixtures::manifestOf ("corvane.factory.guitar.qguitar", "qGuitar", 3, 48000);
        manifest["category"] = "Electric";
        for (int k = 0; k < 3; ++k)
        {
            const double step = 0.0572 * (k + 1);
            writeWav (pack / ("src" + std::to_string (k) + ".wav"), 48000,
                      [step] (int i) { return 0.4 * std::sin (i * step); });
        }
        std::ofstream (pack / "pack.json") << manifest.dump (2);

        writeImpulseLibrary (base / "corvane.factory.guitar.cabs", "cabs.json", "cabinets",
                             { "2x12-boutique", "1x12-open", "4x12-closed", "1x10-small" }, 256, 128);
        writeImpulseLibrary (base / "corvane.factory.guitar.rooms", "rooms.json", "rooms",
                             { "hall", "studio", "plate", "cathedral" }, 4000, 2000);
        return base;
    }();
    return root;
}
} // namespace corvane::qguitar::fixtures
