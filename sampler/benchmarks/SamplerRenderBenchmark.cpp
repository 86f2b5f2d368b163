// Sampler::render with 32 voices of stereo samples at 48 kHz in blocks of 512, as ×real time,
// beside a plain loop that plays the same 32 samples with linear interpolation and gain into one
// pair. Target: at least 100× real time and within 2× of the plain loop. Then the same with pitch
// moving every block, and with streaming samples read by the worker: within 1.5× of the
// resident samples, with no underruns.
//
// The pack (32 sox-made 4-second stereo files) is written once per process to the temporary
// folder and removed at exit.

#include "sampler/engine/Sampler.h"
#include "sampler/packs/PackReader.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace
{
using namespace corvane::sampler;

constexpr int voiceCount = 32;
constexpr int block = 512;
constexpr double rate = 48000.0;
constexpr std::uint64_t frames = 4 * 48000;
constexpr std::uint64_t loopStart = 1000;
constexpr int firstNote = 44;

struct PackOnDisk
{
    PackOnDisk()
    {
        auto manifest = nlohmann::json::parse (R"({ "formatVersion": 1, "id": "bench", "name": "Bench",
            "category": "Grand", "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
            "sources": [], "regions": [] })");
        for (int v = 0; v < voiceCount; ++v)
        {
            const auto file = "s" + std::to_string (v) + ".wav";
            fixtures::countingWav (folder / file, frames, 2);
            const auto id = "s" + std::to_string (v);
            manifest["sources"].push_back (
                { { "id", id },
                  { "kind", "sample" },
                  { "file", file },
                  { "sampleRate", 48000 },
                  { "frames", frames },
                  { "channels", 2 },
                  { "rootKey", 60 },
                  { "loop", { { "mode", "continuous" }, { "start", loopStart }, { "end", frames } } } });
            const int key = firstNote + v;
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

    ~PackOnDisk() { std::filesystem::remove_all (folder.parent_path()); }

    std::filesystem::path folder = fixtures::freshFolder ("sampler-bench") / "pack";
};

const PackOnDisk& pack()
{
    static const PackOnDisk instance;
    return instance;
}

Instrument readPack (bool streaming)
{
    ProductProfile profile;
    profile.views = { "keyboard" };
    profile.streaming = streaming;
    profile.memoryBudget = UINT64_MAX;
    return parse (pack().folder, profile);
}

double increment (int voice)
{
    return std::exp2 ((firstNote + voice - 60) / 12.0);
}

void reportRealTime (benchmark::State& state)
{
    state.counters["xRealTime"] =
        benchmark::Counter (block / rate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PlainLoop (benchmark::State& state)
{
    auto instrument = readPack (false);
    std::vector<std::vector<StereoFrame>> data (voiceCount);
    for (int v = 0; v < voiceCount; ++v)
        for (std::uint64_t i = 0; i < frames; ++i)
            data[(std::size_t) v].push_back (instrument.samples[(std::size_t) v]->frame (i).value);
    std::vector<double> position (voiceCount, 0.0);
    std::vector<float> left (block), right (block);
    const float gain = 0.5f;
    for (auto _ : state)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        for (int v = 0; v < voiceCount; ++v)
        {
            const auto* d = data[(std::size_t) v].data();
            const double step = increment (v);
            double p = position[(std::size_t) v];
            for (int f = 0; f < block; ++f)
            {
                if (p >= (double) (frames - 1))
                    p -= (double) (frames - 1 - loopStart);
                const auto i0 = (std::size_t) p;
                const auto t = (float) (p - (double) i0);
                left[(std::size_t) f] += (d[i0].left + (d[i0 + 1].left - d[i0].left) * t) * gain;
                right[(std::size_t) f] += (d[i0].right + (d[i0 + 1].right - d[i0].right) * t) * gain;
                p += step;
            }
            position[(std::size_t) v] = p;
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    reportRealTime (state);
}
BENCHMARK (BM_PlainLoop);

void renderSampler (benchmark::State& state, bool streaming, bool pitchMoving)
{
    Sampler sampler;
    auto instrument = readPack (streaming);
    std::vector<const Sample*> samples; // still owned by the sampler while it lives
    for (const auto& sample : instrument.samples)
        samples.push_back (sample.get());
    sampler.prepare (std::move (instrument), rate, 64, block, true);
    std::uint64_t region = 0;
    for (int v = 0; v < voiceCount; ++v)
    {
        region = (std::uint64_t) v;
        sampler.noteOn (&region, 1, firstNote + v, 1, 0.8f, 0.5f);
    }
    std::vector<float> left (block), right (block);
    const StereoBus bus { left.data(), right.data() };
    int bend = 0;
    for (auto _ : state)
    {
        if (pitchMoving)
            sampler.pitchBend (1, bend = (bend + 331) % 16384);
        sampler.render (&bus, 1, block);
        benchmark::DoNotOptimize (left.data());
    }
    state.counters["voices"] = sampler.activeVoices();
    std::uint64_t underruns = 0;
    for (const auto* sample : samples)
        underruns += sample->underruns();
    state.counters["underruns"] = (double) underruns;
    reportRealTime (state);
}

void BM_SamplerResident (benchmark::State& state)
{
    renderSampler (state, false, false);
}
BENCHMARK (BM_SamplerResident);

void BM_SamplerPitchMoving (benchmark::State& state)
{
    renderSampler (state, false, true);
}
BENCHMARK (BM_SamplerPitchMoving);

void BM_SamplerStreaming (benchmark::State& state)
{
    renderSampler (state, true, false);
}
BENCHMARK (BM_SamplerStreaming);
} // namespace
