// A guitar product playing 32 voices of a resident, looping pack through every stage of its
// effect chain (compressor, drive, chorus, delay, amplifier, a 512-tap cabinet, equaliser, a
// 200704-sample convolved room, width), stereo at 48 kHz, in blocks of 512 and 64, as x_realtime
// beside BM_PlainLoop (the same 32 samples interpolated into one pair). Goal: at least 100× real
// time at 512. worst_block_share is the slowest single block's time over the block's own duration;
// at 64 the room's long stage must keep it at most 0.1.
//
// The impulses are sox-made and stand in the factory library of a sandboxed home; the pack is
// written to the sandbox's temporary folder. Both are made once per process and removed at exit.

#include "instrument/benchmarks/VoicePackBench.h"
#include "instruments/guitar/CabinetRoomImpulses.h"
#include "instruments/guitar/EffectChain.h"
#include "instruments/guitar/Processor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace
{
using namespace corvane;

/** A mono float impulse of decaying noise, the same every run, converted by sox. */
void writeImpulse (const std::filesystem::path& wav, int frames, double decaySamples)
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
        pack = std::make_unique<benchmarks::VoicePackOnDisk> (home / "pack");
    }
    ~Sandbox() { std::filesystem::remove_all (home); }

    std::filesystem::path home = sampler::fixtures::freshFolder ("guitar-bench");
    std::unique_ptr<benchmarks::VoicePackOnDisk> pack;
};

const Sandbox& sandbox()
{
    static const Sandbox instance;
    return instance;
}

/** Every stage of the chain on, notes as they come. */
guitar::EngineSettings everyStageOn()
{
    guitar::EngineSettings s;
    s.playMode = 3; // Lead: each note as it comes
    s.humanize = 0.0;
    s.timing = 0.0;
    s.realistic = false;
    s.compOn = s.driveOn = s.chorusOn = s.delayOn = s.ampOn = s.roomOn = true;
    s.ampModel = 2;
    s.ampDrive = 4.0;
    s.cab = 0;
    s.room = 0;
    s.eqLow = 3.0;
    s.eqMid = -2.0;
    s.eqTone = 1.5;
    s.eqPresence = 2.0;
    s.eqAir = 1.0;
    s.roomMix = 30.0;
    s.width = 130.0;
    return s;
}

class BenchGuitar : public guitar::Processor
{
public:
    BenchGuitar()
        : guitar::Processor (spec(), 1, nullptr, 1, "benchguitar", { "Clean" }, { "sustain" },
                             std::make_unique<guitar::EffectChain>())
    {
    }

    void readSettings (guitar::EngineSettings& into) override { into = everyStageOn(); }

private:
    static shell::ShellSpec spec()
    {
        shell::ShellSpec description;
        description.title = "Guitar Bench";
        return description;
    }
};

void BM_PlainLoop (benchmark::State& state)
{
    benchmarks::runPlainVoiceLoop (state, sandbox().pack->folder);
}
BENCHMARK (BM_PlainLoop)->Arg (512)->Arg (64);

void BM_Guitar (benchmark::State& state)
{
    const int block = (int) state.range (0);
    const auto& made = sandbox();
    BenchGuitar product;
    product.prepareToPlay (benchmarks::voiceRate, block);
    if (product.loadPack (juce::String (made.pack->folder.string())).failed())
    {
        state.SkipWithError ("the pack did not load");
        return;
    }
    juce::AudioBuffer<float> buffer (product.getTotalNumOutputChannels(), block);
    juce::MidiBuffer none;
    // Lead mode still ties notes that start together: one note a block.
    for (int v = 0; v < benchmarks::voiceCount; ++v)
    {
        juce::MidiBuffer note;
        note.addEvent (juce::MidiMessage::noteOn (1, benchmarks::firstVoiceNote + v, (juce::uint8) 100), 0);
        product.processBlock (buffer, note);
    }
    // Past the room's whole length, so every stage runs on a full history.
    for (int i = 0; i < 250000 / block; ++i)
        product.processBlock (buffer, none);

    const juce::ScopedNoDenormals noDenormals;
    double worst = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        product.processBlock (buffer, none);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        worst = std::max (worst, took.count());
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["voices"] = product.soundingVoices();
    state.counters["worst_block_share"] = worst / (block / benchmarks::voiceRate);
    benchmarks::reportVoiceRealTime (state, block);
}
BENCHMARK (BM_Guitar)->Arg (512)->Arg (64);
} // namespace
