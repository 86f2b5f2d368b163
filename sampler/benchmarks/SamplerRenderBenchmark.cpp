// Sampler::render with 32 voices of stereo samples at 48 kHz in blocks of 512, as ×real time,
// beside a plain loop that plays the same 32 samples with linear interpolation and gain into one
// pair. Target: at least 100× real time and within 2× of the plain loop. Then the same with pitch
// moving every block.
//
// Streaming samples are rendered as a host would: one block per block duration, so the worker
// has the time it has in real time (an offline loop would outrun it and time silence). A
// resident sampler renders the same voices in the same iterations, taking turns to go first.
// Counter residentRatio = streaming render time / resident render time; target at most 1.5,
// with no underruns. frameByFrame:1 renders both in the frame-by-frame form, so the underruns of
// the two forms can be set side by side (--benchmark_enable_random_interleaving alternates them).
//
// The same 32 voices in blocks of 512 and 64 are timed beside themselves rendered frame by frame
// (the form the engine's runs across frames replace), in alternating runs in the same process:
// held, with the pitch gliding every block, and in a long attack, whose level moves every frame.
// Counters xRealTime and baselineXRealTime, and timesBaseline = runs' time / frame-by-frame time.
//
// The pack (32 sox-made 4-second stereo files) is written once per process to the temporary
// folder and removed at exit.

#include "sampler/engine/Sampler.h"
#include "sampler/packs/PackReader.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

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

/** Prepares the sampler with the pack and starts one voice per sample; the samples, still owned
    by the sampler. */
std::vector<const Sample*> startVoices (Sampler& sampler, bool streaming, double attackSeconds = -1.0)
{
    auto instrument = readPack (streaming);
    std::vector<const Sample*> samples;
    for (const auto& sample : instrument.samples)
        samples.push_back (sample.get());
    sampler.prepare (std::move (instrument), rate, 64, block, true);
    std::uint64_t region = 0;
    for (int v = 0; v < voiceCount; ++v)
    {
        region = (std::uint64_t) v;
        sampler.setNextNoteEnvelope (attackSeconds, -1.0, -1.0);
        sampler.noteOn (&region, 1, firstNote + v, 1, 0.8f, 0.5f);
    }
    return samples;
}

double underrunsOf (const std::vector<const Sample*>& samples)
{
    std::uint64_t underruns = 0;
    for (const auto* sample : samples)
        underruns += sample->underruns();
    return (double) underruns;
}

void renderSampler (benchmark::State& state, bool pitchMoving)
{
    Sampler sampler;
    const auto samples = startVoices (sampler, false);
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
    state.counters["underruns"] = underrunsOf (samples);
    reportRealTime (state);
}

void BM_SamplerResident (benchmark::State& state)
{
    renderSampler (state, false);
}
BENCHMARK (BM_SamplerResident);

void BM_SamplerPitchMoving (benchmark::State& state)
{
    renderSampler (state, true);
}
BENCHMARK (BM_SamplerPitchMoving);

enum class Motion
{
    held,
    gliding,
    attacking
};

void BM_RunsBesideFrameByFrame (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int blockFrames = (int) state.range (0);
    const auto motion = (Motion) state.range (1);
    Sampler runs, frameByFrame;
    frameByFrame.renderFrameByFrame (true);
    for (auto* sampler : { &runs, &frameByFrame })
        startVoices (*sampler, false, motion == Motion::attacking ? 1000.0 : -1.0);
    std::vector<float> left ((std::size_t) blockFrames), right ((std::size_t) blockFrames);
    const StereoBus bus { left.data(), right.data() };
    constexpr int runBlocks = 16;
    int bend = 0;
    const auto timeRun = [&] (Sampler& sampler)
    {
        const auto from = Clock::now();
        for (int b = 0; b < runBlocks; ++b)
        {
            if (motion == Motion::gliding)
                sampler.pitchBend (1, bend = (bend + 331) % 16384);
            sampler.render (&bus, 1, blockFrames);
            benchmark::DoNotOptimize (left.data());
        }
        return std::chrono::duration<double> (Clock::now() - from).count();
    };
    double runsSeconds = 0.0, frameByFrameSeconds = 0.0;
    bool runsFirst = true;
    for (auto _ : state)
    {
        // Load that comes and goes falls on both alike; the order swaps so neither always goes first.
        double baseline = runsFirst ? 0.0 : timeRun (frameByFrame);
        const double measured = timeRun (runs);
        if (runsFirst)
            baseline = timeRun (frameByFrame);
        runsFirst = !runsFirst;
        runsSeconds += measured;
        frameByFrameSeconds += baseline;
        state.SetIterationTime (measured);
    }
    const double audioSeconds = (double) state.iterations() * runBlocks * blockFrames / rate;
    state.counters["voices"] = runs.activeVoices();
    state.counters["xRealTime"] = audioSeconds / runsSeconds;
    state.counters["baselineXRealTime"] = audioSeconds / frameByFrameSeconds;
    state.counters["timesBaseline"] = runsSeconds / frameByFrameSeconds;
}
BENCHMARK (BM_RunsBesideFrameByFrame)
    ->ArgNames ({ "frames", "motion" })
    ->ArgsProduct ({ { 512, 64 }, { (int) Motion::held, (int) Motion::gliding, (int) Motion::attacking } })
    ->UseManualTime();

void BM_SamplerStreaming (benchmark::State& state)
{
    Sampler streaming, resident;
    const auto samples = startVoices (streaming, true);
    startVoices (resident, false);
    streaming.renderFrameByFrame (state.range (0) != 0);
    resident.renderFrameByFrame (state.range (0) != 0);
    std::vector<float> left (block), right (block);
    const StereoBus bus { left.data(), right.data() };
    using Clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (block / rate));
    double streamingSeconds = 0.0, residentSeconds = 0.0;
    bool streamingFirst = true;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        Clock::duration streamingTime {}, residentTime {};
        for (int turn = 0; turn < 2; ++turn)
        {
            const bool streamingTurn = (turn == 0) == streamingFirst;
            const auto from = Clock::now();
            (streamingTurn ? streaming : resident).render (&bus, 1, block);
            benchmark::DoNotOptimize (left.data());
            (streamingTurn ? streamingTime : residentTime) = Clock::now() - from;
        }
        streamingFirst = !streamingFirst;
        streamingSeconds += std::chrono::duration<double> (streamingTime).count();
        residentSeconds += std::chrono::duration<double> (residentTime).count();
        state.SetIterationTime (std::chrono::duration<double> (streamingTime).count());
        std::this_thread::sleep_until (start + period);
    }
    state.counters["voices"] = streaming.activeVoices();
    state.counters["underruns"] = underrunsOf (samples);
    if (residentSeconds > 0.0)
        state.counters["residentRatio"] = streamingSeconds / residentSeconds;
    reportRealTime (state);
}
// 4 s of audio, rendered in as much wall time.
BENCHMARK (BM_SamplerStreaming)
    ->ArgName ("frameByFrame")
    ->Arg (0)
    ->Arg (1)
    ->UseManualTime()
    ->Iterations (375);
} // namespace
