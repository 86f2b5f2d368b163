#pragma once

// sox-made five-source wind packs in temporary factory library roots, and a processor that shows
// the buffer it renders from and the engine it plays.

#include "instrument/orchestral/tests/NoteFixtures.h"
#include "instruments/winds/WindsProcessor.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace corvane::winds::fixtures
{
using namespace orchestral::fixtures;

/** The constant level source k plays: Flute 0.05, Clarinet 0.1 … Saxophone 0.25. */
inline float levelOf (int source)
{
    return 0.05f * (float) (source + 1);
}

/** A pack of the five instruments over every key, each a constant level, in root / folder. */
inline std::filesystem::path writePack (const std::filesystem::path& root, const std::string& folder,
                                        const std::string& product = "qwinds", std::uint64_t frames = 48000)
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
        const auto level =
            (std::uint64_t) (std::uint16_t) (std::int16_t) std::lround (levelOf (k) * 32768.0f);
        for (std::uint64_t f = 0; f < frames; ++f)
            sampler::fixtures::putLe (raw, level, 2);
        sampler::fixtures::soxWav (pack / (id + ".wav"), raw, "signed", 16, 1);
        manifest["sources"].push_back ({ { "id", id },
                                         { "kind", "sample" },
                                         { "slot", k },
                                         { "file", id + ".wav" },
                                         { "sampleRate", 48000 },
                                         { "frames", frames },
                                         { "channels", 1 },
                                         { "rootKey", 60 } });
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

inline juce::File rootOf (const std::filesystem::path& path)
{
    return juce::File (path.string());
}

/** The winds processor with what its tests look at. */
class Winds : public Processor
{
public:
    explicit Winds (const juce::File& root)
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
struct LoadedWinds
{
    explicit LoadedWinds (double rate = 48000.0, int block = 256)
        : root (sampler::fixtures::freshFolder ("winds"))
    {
        writePack (root, "corvane.factory.winds");
        winds = std::make_unique<Winds> (rootOf (root));
        winds->setNonRealtime (false);
        winds->prepareToPlay (rate, block);
        loaded = waitFor ([this] { return winds->isPackInstalled(); });
    }

    /** One stereo block of the given length with the events. */
    juce::AudioBuffer<float> render (int samples, const juce::MidiBuffer& events = {}, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        buffer.clear();
        auto midi = events;
        winds->processBlock (buffer, midi);
        return buffer;
    }

    std::filesystem::path root;
    std::unique_ptr<Winds> winds;
    bool loaded = false;
};

} // namespace corvane::winds::fixtures
