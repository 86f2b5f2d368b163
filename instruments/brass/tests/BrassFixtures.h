#pragma once

// sox-made brass packs in temporary factory library roots, and a processor that shows the
// buffer it renders from and the engine it plays.

#include "instrument/orchestral/tests/NoteFixtures.h"
#include "instruments/brass/BrassProcessor.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace corvane::brass::fixtures
{
using namespace orchestral::fixtures;
using sampler::fixtures::Bytes;

/** A 16-bit mono WAV whose every frame holds value. */
inline void constantWav (const std::filesystem::path& wav, float value, std::uint64_t frames)
{
    Bytes raw;
    const auto level = (std::uint64_t) (std::uint16_t) (std::int16_t) std::lround (value * 32768.0f);
    for (std::uint64_t f = 0; f < frames; ++f)
        sampler::fixtures::putLe (raw, level, 2);
    sampler::fixtures::soxWav (wav, raw, "signed", 16, 1);
}

/** The constant level instrument k plays: Trumpet 0.1, Trombone 0.2, Horn 0.3, Tuba 0.4. */
inline float levelOf (int source)
{
    return 0.1f * (float) (source + 1);
}

/** The Trumpet's second round-robin take, when the pack has one. */
inline constexpr float secondTakeLevel = 0.05f;

struct PackOptions
{
    std::vector<std::string> products { "qbrass" };
    bool roundRobin = false; ///< the Trumpet plays two takes
    std::uint64_t frames = 48000;
};

/** A pack of the four instruments over every key, written into root / folder. */
inline std::filesystem::path writePack (const std::filesystem::path& root, const std::string& folder,
                                        const PackOptions& options = {})
{
    const auto pack = root / folder;
    std::filesystem::create_directories (pack);
    auto manifest = nlohmann::json::parse (R"({ "formatVersion": 1, "name": "Brass", "category": "Orchestral",
        "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
        "sources": [], "regions": [] })");
    manifest["id"] = folder;
    if (!options.products.empty() && options.products.front() != "-")
        manifest["products"] = options.products;
    for (int k = 0; k < 4; ++k)
    {
        const auto id = "src" + std::to_string (k);
        constantWav (pack / (id + ".wav"), levelOf (k), options.frames);
        nlohmann::json source { { "id", id }, { "kind", "sample" }, { "slot", k } };
        const nlohmann::json take {
            { "file", id + ".wav" }, { "sampleRate", 48000 }, { "frames", options.frames }, { "channels", 1 }
        };
        if (k == 0 && options.roundRobin)
        {
            constantWav (pack / "src0b.wav", secondTakeLevel, options.frames);
            auto second = take;
            second["file"] = "src0b.wav";
            source["roundRobin"] = { { "takes", { take, second } },
                                     { "repeat", "cycle" },
                                     { "resetAfterSilence", 0 } };
        }
        else
        {
            source.update (take);
        }
        source["rootKey"] = 60;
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

/** The brass processor with what its tests look at. */
class Brass : public Processor
{
public:
    explicit Brass (const juce::File& root)
        : Processor (root)
    {
    }

    /** The block flow with a copy of what the base was given to render. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        const RenderCount counted (blocksInRender);
        auto& events = collectNotes (buffer.getNumSamples(), midi);
        if (capture)
            captured = events;
        renderBlock (buffer, events);
        midi.clear();
    }
    using Processor::processBlock;

    const juce::MidiBuffer& rendered() const { return captured; }
    melodic::Engine& melodicEngine() { return engine; }
    juce::MidiBuffer captured;
    bool capture = true; ///< off where a test counts allocations
};

/** A prepared processor over a fresh root holding one factory pack, loaded. */
struct LoadedBrass
{
    explicit LoadedBrass (const PackOptions& options = {}, double rate = 48000.0, int block = 256)
        : root (sampler::fixtures::freshFolder ("brass"))
    {
        writePack (root, "corvane.factory.brass", options);
        brass = std::make_unique<Brass> (juce::File (root.string()));
        brass->setNonRealtime (false);
        brass->prepareToPlay (rate, block);
        loaded = waitFor ([this] { return brass->isPackInstalled(); });
    }

    /** One block of the given length with the events. */
    juce::AudioBuffer<float> render (int samples, const juce::MidiBuffer& events = {})
    {
        juce::AudioBuffer<float> buffer (2, samples);
        buffer.clear();
        auto midi = events;
        brass->processBlock (buffer, midi);
        return buffer;
    }

    std::filesystem::path root;
    std::unique_ptr<Brass> brass;
    bool loaded = false;
};

} // namespace corvane::brass::fixtures
