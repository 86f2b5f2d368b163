// Loading a 100 MB 24-bit stereo WAV resident beside its floor: a plain read of the same file
// followed by the same integer-to-float loop; the load should stay within 1.5 times the floor.
// Then the cost of one frame read from a streaming sample, with its worker running, beside a
// resident one.
//
// The fixture is written once per process to the temporary folder and removed at exit.
// CORVANE_SAMPLE_BENCH_MB sets a smaller (or larger) file.

#include "sampler/samples/ResidentSample.h"
#include "sampler/samples/StreamingSample.h"
#include "sampler/samples/WavReader.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include <unistd.h>

namespace
{
using namespace corvane::sampler;

std::uint64_t fileMegabytes()
{
    if (const char* text = std::getenv ("CORVANE_SAMPLE_BENCH_MB"))
        return std::max<std::uint64_t> (1, std::strtoull (text, nullptr, 10));
    return 100;
}

/** A 24-bit stereo WAV of noise, about the given size. */
struct Fixture
{
    Fixture()
    {
        const std::uint64_t frames = fileMegabytes() * 1000000 / 6;
        auto header = fixtures::RiffBuilder()
                          .chunk ("fmt ", fixtures::formatBody (1, 2, 48000, 24))
                          .build (8 + (std::int64_t) (frames * 6));
        fixtures::putText (header, "data");
        fixtures::putLe (header, frames * 6, 4);

        std::ofstream out (path, std::ios::binary | std::ios::trunc);
        out.write (reinterpret_cast<const char*> (header.data()), (std::streamsize) header.size());
        std::vector<std::uint8_t> chunk (6 * 65536);
        std::uint32_t noise = 1;
        for (std::uint64_t written = 0; written < frames; written += 65536)
        {
            for (auto& byte : chunk)
                byte = (std::uint8_t) ((noise = noise * 1664525u + 1013904223u) >> 24);
            const auto count = std::min<std::uint64_t> (65536, frames - written);
            out.write (reinterpret_cast<const char*> (chunk.data()), (std::streamsize) (count * 6));
        }
        fileBytes = header.size() + frames * 6;
    }

    ~Fixture() { std::filesystem::remove (path); }

    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("corvane-sample-bench-" + std::to_string (::getpid()) + ".wav");
    std::uint64_t fileBytes = 0;
};

const Fixture& fixture()
{
    static const Fixture instance;
    return instance;
}

void reportBytes (benchmark::State& state, std::uint64_t bytes)
{
    state.SetBytesProcessed ((std::int64_t) (bytes * (std::uint64_t) state.iterations()));
}

void BM_PlainReadAndDecode (benchmark::State& state)
{
    const auto& f = fixture();
    const auto info = readWavInfo (f.path);
    for (auto _ : state)
    {
        std::ifstream in (f.path, std::ios::binary);
        std::vector<std::uint8_t> bytes (f.fileBytes);
        in.read (reinterpret_cast<char*> (bytes.data()), (std::streamsize) bytes.size());
        std::vector<StereoFrame> frames ((std::size_t) info.frames);
        decodePcmFrames (bytes.data() + 44, 24, 2, frames.data(), frames.size());
        benchmark::DoNotOptimize (frames.data());
    }
    reportBytes (state, f.fileBytes);
}
BENCHMARK (BM_PlainReadAndDecode)->Unit (benchmark::kMillisecond);

void BM_LoadResident (benchmark::State& state)
{
    const auto& f = fixture();
    for (auto _ : state)
    {
        auto sample = loadResidentSample (f.path, UINT64_MAX);
        benchmark::DoNotOptimize (sample.get());
    }
    reportBytes (state, f.fileBytes);
}
BENCHMARK (BM_LoadResident)->Unit (benchmark::kMillisecond);

/** The streaming worker, told when to catch up: between audio blocks the benchmark waits until
    it has nothing left to do, as it would in the time a real block lasts. */
class Worker
{
public:
    explicit Worker (Sample& s)
        : sample (s)
        , thread ([this] { run(); })
    {
    }

    ~Worker()
    {
        stop = true;
        thread.join();
    }

    void catchUp()
    {
        const auto wanted = generation.fetch_add (1) + 1;
        while (idleGeneration.load() < wanted)
            std::this_thread::yield();
    }

private:
    void run()
    {
        while (!stop.load())
        {
            const auto seen = generation.load();
            if (!sample.service())
            {
                idleGeneration.store (seen);
                std::this_thread::yield();
            }
        }
    }

    Sample& sample;
    std::atomic<bool> stop { false };
    std::atomic<std::uint64_t> generation { 0 };
    std::atomic<std::uint64_t> idleGeneration { 0 };
    std::thread thread;
};

constexpr std::uint64_t framesPerBlock = 512;

/** One audio block of frames per iteration; the worker catches up outside the timing. */
void readBlocks (benchmark::State& state, Sample& sample, Worker* worker)
{
    const auto frames = sample.info().frames;
    std::uint64_t index = 0;
    for (auto _ : state)
    {
        for (std::uint64_t i = 0; i < framesPerBlock; ++i)
        {
            benchmark::DoNotOptimize (sample.frame (index));
            index = index + 1 == frames ? 0 : index + 1;
        }
        if (worker != nullptr)
        {
            state.PauseTiming();
            worker->catchUp();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed ((std::int64_t) (framesPerBlock * (std::uint64_t) state.iterations()));
    state.counters["ns/frame"] = benchmark::Counter (
        (double) framesPerBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["underruns"] = (double) sample.underruns();
}

void BM_ResidentFrame (benchmark::State& state)
{
    static const auto sample = loadResidentSample (fixture().path, UINT64_MAX);
    readBlocks (state, *sample, nullptr);
}
BENCHMARK (BM_ResidentFrame);

void BM_StreamingFrame (benchmark::State& state)
{
    StreamingSample sample (fixture().path);
    Worker worker (sample);
    readBlocks (state, sample, &worker);
}
BENCHMARK (BM_StreamingFrame);
} // namespace
