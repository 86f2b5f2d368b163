#pragma once

// sox-made strings packs, one per articulation, in temporary factory library roots, and a processor
// that shows the buffer it renders from and the sections each note started on.

#include "instruments/strings/StringsProcessor.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace corvane::strings::fixtures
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

/** The constant level section k plays: 0.05 × (k + 1). */
inline float levelOf (int section)
{
    return 0.05f * (float) (section + 1);
}

/** A pack of the five sections over every key, written into root / folder. */
inline std::filesystem::path writePack (const std::filesystem::path& root, const std::string& folder,
                                        std::uint64_t frames = 24000)
{
    const auto pack = root / folder;
    std::filesystem::create_directories (pack);
    auto manifest =
        nlohmann::json::parse (R"({ "formatVersion": 1, "name": "Strings", "category": "Orchestral",
        "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
        "sources": [], "regions": [] })");
    manifest["id"] = folder;
    manifest["products"] = { "qstrings" };
    for (int k = 0; k < 5; ++k)
    {
        const auto id = "section" + std::to_string (k);
        constantWav (pack / (id + ".wav"), levelOf (k), frames);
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

/** A note as it reached the engine: its key, shaped velocity and section mask. */
struct Started
{
    int note, velocity;
    std::int32_t mask;
};

/** The strings processor with what its tests look at. */
class Strings : public Processor
{
public:
    explicit Strings (const juce::File& root)
        : Processor (root)
    {
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        if (!capture)
        {
            Processor::processBlock (buffer, midi);
            return;
        }
        captured.clear();
        started.clear();
        bends.clear();
        requestArticulation();
        const RenderCount counted (blocksInRender);
        if (swapping.load())
        {
            buffer.clear();
            midi.clear();
            return;
        }
        auto& events = collectNotes (buffer.getNumSamples(), midi);
        captured = events;
        renderBlock (buffer, events);
        midi.clear();
    }
    using Processor::processBlock;

    void noteStarted (int note, int& velocity, int& offset, int samples) override
    {
        Processor::noteStarted (note, velocity, offset, samples);
        if (capture)
            started.push_back ({ note, velocity, engine.settings.sourceMask });
    }

    /** The pitch-wheel values the block's chunks queued. */
    void beforeChunk (int start, int length) override
    {
        const auto before = engine.queuedCount();
        Processor::beforeChunk (start, length);
        if (capture)
            for (auto i = before; i < engine.queuedCount(); ++i)
                if (engine.queued (i).pitchWheel >= 0)
                    bends.push_back (engine.queued (i).pitchWheel);
    }

    melodic::Engine& melodicEngine() { return engine; }
    std::vector<int> bends;
    juce::MidiBuffer captured;
    std::vector<Started> started;
    bool capture = true; ///< off where a test counts allocations
};

/** Sets a parameter by its plain value, as a host would. */
inline void set (juce::AudioProcessor& processor, const juce::String& id, float plain)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (
        dynamic_cast<plugin::Base&> (processor).parameterState().getParameter (id));
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** A prepared processor over a fresh root holding the given articulations' packs, the current one
    loaded. */
struct LoadedStrings
{
    explicit LoadedStrings (std::vector<int> articulations = { 1 }, double rate = 48000.0, int block = 256)
        : root (sampler::fixtures::freshFolder ("strings"))
    {
        for (const int a : articulations)
            writePack (root, articulationPackId (a).toStdString());
        strings = std::make_unique<Strings> (juce::File (root.string()));
        strings->setNonRealtime (false);
        strings->prepareToPlay (rate, block);
        loaded = waitFor ([this] { return strings->isPackInstalled(); });
    }

    juce::AudioBuffer<float> render (int samples, const juce::MidiBuffer& events = {})
    {
        juce::AudioBuffer<float> buffer (2, samples);
        buffer.clear();
        auto midi = events;
        strings->processBlock (buffer, midi);
        return buffer;
    }

    std::filesystem::path root;
    std::unique_ptr<Strings> strings;
    bool loaded = false;
};

/** The note-ons and note-offs of a buffer as (position, on, note, velocity). */
struct NoteEvent
{
    int position;
    bool on;
    int note, velocity;
    bool operator== (const NoteEvent& o) const
    {
        return position == o.position && on == o.on && note == o.note && velocity == o.velocity;
    }
};

inline std::ostream& operator<< (std::ostream& out, const NoteEvent& e)
{
    return out << (e.on ? "on " : "off ") << e.note << " v" << e.velocity << " @" << e.position;
}

inline std::vector<NoteEvent> notesOf (const juce::MidiBuffer& midi)
{
    std::vector<NoteEvent> list;
    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        if (m.isNoteOn())
            list.push_back ({ metadata.samplePosition, true, m.getNoteNumber(), m.getVelocity() });
        else if (m.isNoteOff())
            list.push_back ({ metadata.samplePosition, false, m.getNoteNumber(), 0 });
    }
    return list;
}

inline juce::MidiBuffer midiOf (std::initializer_list<std::tuple<int, int, int>> notes)
{
    juce::MidiBuffer midi;
    for (const auto& [position, note, velocity] : notes)
        midi.addEvent (velocity > 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity)
                                    : juce::MidiMessage::noteOff (1, note),
                       position);
    return midi;
}
} // namespace corvane::strings::fixtures
