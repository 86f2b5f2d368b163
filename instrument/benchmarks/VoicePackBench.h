/*
 * Writes a pack of looping sources to disk and offers two ways of playing it: a hand-written
 * interpolation loop and the melodic engine with the same 32 notes held. Both read the pack from
 * the folder given to them, so the pack must be written there before either starts. The constants
 * tie the three together: voice v is source v, on key 44 + v, with root key 60. Reported figures
 * count audio seconds per second of run time, so a higher one is faster.
 */
#pragma once

// The 32-voice pack the instrument benchmarks play, and the plain loop their figures stand
// beside: the same 32 samples interpolated into one pair, with nothing else.

#include "instrument/melodic/Engine.h"
#include "sampler/packs/PackReader.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvane::benchmarks
{
constexpr double voiceRate = 48000.0;
constexpr int voiceCount = 32;
// With root key 60 the voices run from 16 semitones below it to 15 above, at playback steps of
// about 0.40 to 2.38 frames per output sample.
constexpr int firstVoiceNote = 44;
constexpr std::uint64_t voiceFrames = 4 * 48000;
constexpr std::uint64_t voiceLoopStart = 1000;

/** 32 sox-made 4-second stereo looping sources on keys 44 to 75, one each, in slot 0. */
struct VoicePackOnDisk
{
    // The folder must exist already, since writing pack.json creates no directories. The files
    // stay there afterwards; removing them is left to the owner of the folder.
    explicit VoicePackOnDisk (std::filesystem::path packFolder)
        : folder (std::move (packFolder))
    {
        auto manifest = nlohmann::json::parse (R"({ "formatVersion": 1, "id": "bench.voices", "name": "Bench",
            "category": "Grand", "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
            "sources": [], "regions": [] })");
        for (int v = 0; v < voiceCount; ++v)
        {
            const auto id = "s" + std::to_string (v);
            // The frame and channel counts here must match the "frames" and "channels" entries in
            // the manifest below.
            sampler::fixtures::countingWav (folder / (id + ".wav"), voiceFrames, 2);
            manifest["sources"].push_back (
                { { "id", id },
                  { "kind", "sample" },
                  { "file", id + ".wav" },
                  { "sampleRate", 48000 },
                  { "frames", voiceFrames },
                  { "channels", 2 },
                  { "rootKey", 60 },
                  { "slot", 0 },
                  { "loop",
                    { { "mode", "continuous" }, { "start", voiceLoopStart }, { "end", voiceFrames } } } });
            // Low and high key are the same, so each note matches exactly one region and 32 notes
            // give one voice per source.
            const int key = firstVoiceNote + v;
            manifest["regions"].push_back ({ { "source", id },
                                             { "keyLow", key },
                                             { "keyHigh", key },
                                             { "velLow", 1 },
                                             { "velHigh", 127 },
                                             { "trigger", "attack" },
                                             { "oneShot", false },
                                             { "keyTracking", true },
                                             { "position", { { "kind", "keyboard" }, { "key", key } } } });
        }
        std::ofstream (folder / "pack.json") << manifest.dump (2);
    }

    std::filesystem::path folder;
};

/** "x_realtime": seconds of audio per second of run time, for blocks of that size. */
inline void reportVoiceRealTime (benchmark::State& state, int block)
{
    // The rate multiplies the value by the iterations and divides by the elapsed time. A block of
    // 480 is 0.01 s of audio, so an iteration of 10 µs reports 1000.
    state.counters["x_realtime"] =
        benchmark::Counter (block / voiceRate, benchmark::Counter::kIsIterationInvariantRate);
}

/** The plain loop over the pack's samples in blocks of state.range (0). */
inline void runPlainVoiceLoop (benchmark::State& state, const std::filesystem::path& packFolder)
{
    const int block = (int) state.range (0);
    sampler::ProductProfile profile;
    profile.views = { "keyboard" };
    profile.memoryBudget = UINT64_MAX;
    auto instrument = sampler::parse (packFolder, profile);
    // Frames are copied into plain arrays before timing starts, so the measured loop pays for no
    // calls to frame().
    std::vector<std::vector<sampler::StereoFrame>> data (voiceCount);
    for (int v = 0; v < voiceCount; ++v)
        for (std::uint64_t i = 0; i < voiceFrames; ++i)
            data[(std::size_t) v].push_back (instrument.samples[(std::size_t) v]->frame (i).value);
    // Kept across iterations, so each block goes on where the last one ended and the voices pass
    // through their loops.
    std::vector<double> position (voiceCount, 0.0);
    std::vector<float> left ((std::size_t) block), right ((std::size_t) block);
    for (auto _ : state)
    {
        // The voices add into the pair, so it has to start each block at zero.
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        for (int v = 0; v < voiceCount; ++v)
        {
            const auto* d = data[(std::size_t) v].data();
            // Equal-tempered step from root key 60: v = 16 is key 60 and gives 1.0, v = 4 is key
            // 48 and gives 0.5.
            const double step = std::exp2 ((firstVoiceNote + v - 60) / 12.0);
            double p = position[(std::size_t) v];
            for (int f = 0; f < block; ++f)
            {
                // Wraps before reading, so i0 + 1 stays within the last frame. With 192000 frames,
                // 191999.5 goes back by 190999 to 1000.5. One subtraction is enough because the
                // largest step is far shorter than the loop.
                if (p >= (double) (voiceFrames - 1))
                    p -= (double) (voiceFrames - 1 - voiceLoopStart);
                const auto i0 = (std::size_t) p;
                const auto t = (float) (p - (double) i0);
                left[(std::size_t) f] += (d[i0].left + (d[i0 + 1].left - d[i0].left) * t) * 0.5f;
                right[(std::size_t) f] += (d[i0].right + (d[i0 + 1].right - d[i0].right) * t) * 0.5f;
                p += step;
            }
            position[(std::size_t) v] = p;
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    reportVoiceRealTime (state, block);
}
/** The melodic engine alone with the pack loaded and its 32 voices held: the bare sampler an
    instrument's figure stands beside. */
struct BareVoiceEngine
{
    // Prepares the engine, loads the pack and only then starts the notes, which are never released
    // here. The block given is the longest length render() may be asked for, as each half of
    // scratch holds just that many samples.
    BareVoiceEngine (const std::filesystem::path& packFolder, int block)
        : scratch (2 * (std::size_t) block)
    {
        engine.prepare (voiceRate, block);
        engine.loadPack (packFolder.string());
        for (int v = 0; v < voiceCount; ++v)
            engine.startNote (firstVoiceNote + v, 1, 100, 0);
        // Left is the first half of scratch and right the second. These are raw pointers, so
        // scratch must not be resized afterwards.
        bus = { scratch.data(), scratch.data() + block };
    }

    /** Adds the next `length` samples of the voices to the pair. */
    void render (float* const* channels, std::size_t length)
    {
        // Rendered into the engine's own pair first and then added, so what the caller's channels
        // already hold is kept; clearing them is the caller's job.
        engine.render (&bus, 1, (int) length);
        for (std::size_t i = 0; i < length; ++i)
        {
            channels[0][i] += bus.left[i];
            channels[1][i] += bus.right[i];
        }
    }

    melodic::Engine engine { 1, 0 };
    std::vector<float> scratch;
    sampler::StereoBus bus {};
};
} // namespace corvane::benchmarks
