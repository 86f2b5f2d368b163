#pragma once

// The sandboxed home the guitar benchmarks play in: a 512-tap cabinet and a 200704-sample room
// made by sox in the factory library, and a resident looping pack in the temporary folder. Made
// once per process and removed at exit.

#include "instrument/benchmarks/VoicePackBench.h"
#include "instruments/guitar/CabinetRoomImpulses.h"
#include "instruments/guitar/Processor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace corvane::benchmarks
{
/** A mono float impulse of decaying noise, the same every run, converted by sox. */
inline void writeImpulse (const std::filesystem::path& wav, int frames, double decaySamples)
{
    sampler::fixtures::Bytes raw;
    std::uint32_t state = 0x2545f491u;
    for (int i = 0; i < frames; ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const float noise = (float) state / 4294967296.0f * 2.0f - 1.0f;
        const float value = (i == 0 ? 0.9f : noise * 0.45f) * (float) std::exp (-(double) i / decaySamples);
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        sampler::fixtures::putLe (raw, bits, 4);
    }
    sampler::fixtures::soxWav (wav, raw, "floating-point", 32, 1);
}

/** HOME and the XDG folders in a fresh temporary folder holding the factory impulse libraries and
    the pack, so the product reads what the benchmark made and nothing of the real user's. */
struct Sandbox
{
    Sandbox()
    {
        std::filesystem::create_directories (home);
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
        setenv ("TMPDIR", home.c_str(), 1);

        const auto roots = guitar::factoryLibraryRoots();
        const std::filesystem::path library (roots.front().getFullPathName().toStdString());
        const auto cabs = library / guitar::CabinetRoomImpulses::cabinetFolder;
        const auto rooms = library / guitar::CabinetRoomImpulses::roomFolder;
        std::filesystem::create_directories (cabs);
        std::filesystem::create_directories (rooms);
        writeImpulse (cabs / "cab.wav", 10000, 800.0);
        writeImpulse (rooms / "room.wav", 200704, 40000.0);
        std::ofstream (cabs / "cabs.json") << R"({"cabinets": [{"id": "2x12-boutique", "file": "cab.wav"}]})";
        std::ofstream (rooms / "rooms.json") << R"({"rooms": [{"id": "hall", "file": "room.wav"}]})";
        pack = std::make_unique<VoicePackOnDisk> (home / "pack");
    }
    ~Sandbox() { std::filesystem::remove_all (home); }

    std::filesystem::path home = sampler::fixtures::freshFolder ("guitar-bench");
    std::unique_ptr<VoicePackOnDisk> pack;
};

inline const Sandbox& sandbox()
{
    static const Sandbox instance;
    return instance;
}

/** Prepares the product, loads the pack, starts 32 voices one a block, runs past the room's whole
    length and then measures one block per iteration: x_realtime, worst_block_share (the slowest
    block seen) and worst_place_share (the slowest place in the room's cycle, each place timed by
    the fastest of its repeats). */
inline void playThirtyTwoVoices (benchmark::State& state, guitar::Processor& product, int block)
{
    const auto& made = sandbox();
    product.prepareToPlay (voiceRate, block);
    if (product.loadPack (juce::String (made.pack->folder.string())).failed())
    {
        state.SkipWithError ("the pack did not load");
        return;
    }
    juce::AudioBuffer<float> buffer (product.getTotalNumOutputChannels(), block);
    juce::MidiBuffer none;
    // Lead mode still ties notes that start together: one note a block.
    for (int v = 0; v < voiceCount; ++v)
    {
        juce::MidiBuffer note;
        note.addEvent (juce::MidiMessage::noteOn (1, firstVoiceNote + v, (juce::uint8) 100), 0);
        product.processBlock (buffer, note);
    }
    // Past the room's whole length, so every stage runs on a full history.
    for (int i = 0; i < 250000 / block; ++i)
        product.processBlock (buffer, none);

    const juce::ScopedNoDenormals noDenormals;
    // The chain's work repeats with the room's long partition; a block's cost at each place in
    // that cycle is taken as the least of its repeats, so a descheduled block does not count.
    constexpr int roomCycle = 4096;
    std::vector<double> fastest ((size_t) std::max (1, roomCycle / block), 1e9);
    long long played = 0;
    double worst = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        product.processBlock (buffer, none);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        worst = std::max (worst, took.count());
        auto& least = fastest[(size_t) (played++ % (long long) fastest.size())];
        least = std::min (least, took.count());
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["voices"] = product.soundingVoices();
    state.counters["worst_block_share"] = worst / (block / voiceRate);
    state.counters["worst_place_share"] =
        *std::max_element (fastest.begin(), fastest.end()) / (block / voiceRate);
    reportVoiceRealTime (state, block);
}
} // namespace corvane::benchmarks
