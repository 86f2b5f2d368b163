#pragma once

// Small packs on disk and in code, a test product on the melodic processor and the helpers that
// drive it offline, as a host's audio thread would.

#include "instrument/melodic/PackLoading.h"
#include "instrument/melodic/Processor.h"
#include "sampler/engine/tests/SamplerFixtures.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <thread>

namespace corvane::melodic::fixtures
{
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

/** The manifest of a keyboard pack with one source per level, each "src<k>" over every key. */
inline nlohmann::json manifestOf (const std::string& id, const std::string& name, std::size_t sources,
                                  std::uint64_t frames)
{
    auto manifest = nlohmann::json::parse (R"({ "formatVersion": 1, "category": "Grand",
        "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
        "sources": [], "regions": [] })");
    manifest["id"] = id;
    manifest["name"] = name;
    for (std::size_t k = 0; k < sources; ++k)
    {
        const auto source = "src" + std::to_string (k);
        manifest["sources"].push_back ({ { "id", source },
                                         { "kind", "sample" },
                                         { "file", source + ".wav" },
                                         { "sampleRate", 48000 },
                                         { "frames", frames },
                                         { "channels", 1 },
                                         { "rootKey", 60 } });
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

/** Pack folders in a fresh folder; source k of a pack plays the constant level 0.25 × (k + 1). */
struct PackShelf
{
    std::filesystem::path root = sampler::fixtures::freshFolder ("melodic");

    std::string write (const std::string& folder, const std::string& id, std::size_t sources,
                       std::uint64_t frames = 96000) const
    {
        const auto pack = root / folder;
        std::filesystem::create_directories (pack);
        for (std::size_t k = 0; k < sources; ++k)
            constantWav (pack / ("src" + std::to_string (k) + ".wav"), 0.25f * (float) (k + 1), frames);
        writeManifest (folder, manifestOf (id, "Pack " + id, sources, frames).dump (2));
        return pack.string();
    }

    void writeManifest (const std::string& folder, const std::string& text) const
    {
        sampler::fixtures::writeFile (root / folder / "pack.json", Bytes (text.begin(), text.end()));
    }

    std::string path (const std::string& folder) const { return (root / folder).string(); }
};

/** An instrument built in code: source s plays a constant 0.25 × (s + 1) over every key. */
inline sampler::Instrument constantInstrument (std::size_t sources, std::size_t framesPerSample = 200000)
{
    std::vector<std::unique_ptr<sampler::Sample>> samples;
    std::vector<std::vector<std::size_t>> takes;
    for (std::size_t s = 0; s < sources; ++s)
    {
        samples.push_back (sampler::fixtures::constantSample (0.25f * (float) (s + 1), framesPerSample));
        takes.push_back ({ s });
    }
    auto instrument = sampler::fixtures::instrumentOf (std::move (samples), takes);
    instrument.name = "Constant";
    instrument.id = "test.constant";
    return instrument;
}

/** An engine with the constant instrument installed. */
inline void installConstant (Engine& engine, std::size_t sources, double rate = 48000.0, int block = 512)
{
    engine.prepare (rate, block);
    engine.install (checkFace (engine.settings, constantInstrument (sources), rate, block));
}

/** Polls until the condition holds, for at most 20 s; whether it held. */
inline bool waitFor (const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}

inline shell::ShellSpec testSpec (float outputDefaultDb = 0.0f)
{
    shell::ShellSpec spec;
    spec.title = "Melodic Test";
    spec.outputDefaultDb = outputDefaultDb;
    return spec;
}

/** A product on the melodic processor whose hooks a test can steer. */
class TestProduct : public Processor
{
public:
    explicit TestProduct (std::size_t sources = 2, std::size_t enabled = 16, int allowUntracked = 0)
        : Processor (testSpec(), sources, allowUntracked, nullptr, enabled)
    {
        setInstrumentId ("melodictest");
    }
    ~TestProduct() override { stopLoader(); }

    juce::String fallbackPackPath (const juce::String&) override { return fallback; }
    bool handlesSustainPedal() const override { return pedal; }
    int chunkLength (int position, int maximumLength) override
    {
        if (recordChunks)
            chunkStarts.push_back (position);
        return chunkResult > 0 ? chunkResult : maximumLength;
    }
    int generateNotes (int, GeneratedNote* notes, int capacityOfArray) override
    {
        int made = 0;
        for (const auto& note : toGenerate)
            if (made < capacityOfArray)
                notes[made++] = note;
        toGenerate.clear();
        return made;
    }
    void noteStarted (int, int&, int& sampleOffset, int) override { sampleOffset += noteDelay; }
    void updateEffects (int) override
    {
        if (throwInRender)
            throw std::runtime_error ("render failed");
    }

    void setPendingPitchWheel (int value) { pendingPitchWheel = value; }
    Engine& melodicEngine() { return engine; }
    int rendersInProgress() const { return blocksInRender.load(); }
    bool isSwapping() const { return swapping.load(); }

    juce::String fallback;
    bool pedal = false;
    int chunkResult = 0;
    int noteDelay = 0; ///< samples every note-on is moved later by
    bool throwInRender = false;
    bool recordChunks = false;
    std::vector<int> chunkStarts;
    std::vector<GeneratedNote> toGenerate;
};

/** Renders one block of the processor's whole bus layout. */
inline juce::AudioBuffer<float> renderOnce (Processor& processor, int samples, juce::MidiBuffer midi = {})
{
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), samples);
    buffer.clear();
    processor.processBlock (buffer, midi);
    return buffer;
}

inline juce::MidiBuffer notesAt (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer midi;
    for (const auto& [message, offset] : events)
        midi.addEvent (message, offset);
    return midi;
}

/** The first sample of the channel whose magnitude is above 1e-6, or -1. */
inline int onsetOf (const float* channel, int samples)
{
    for (int i = 0; i < samples; ++i)
        if (std::abs (channel[i]) > 1e-6f)
            return i;
    return -1;
}
} // namespace corvane::melodic::fixtures
