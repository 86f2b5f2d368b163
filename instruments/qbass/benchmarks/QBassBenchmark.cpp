// qBass on stereo 48 kHz audio in blocks of 512 and 64.
//
// BM_Busy: 32 voices of a looping pack with every stage of the voice chain and the effect stage on
// and a cabinet impulse convolving, as x_realtime, beside BM_PlainVoices (32 linearly interpolated
// table voices summed into one pair, nothing else). Goal: at least 100x real time at 512.
//
// BM_IdleBeside: the defaults and no note, timed in alternating short runs beside the melodic base
// alone on the same pack; timesBaseline is qBass's time over the base's. Goal: within 1.1.
//
// The user folders point into a fresh temporary folder, where the pack and the cab library live.

#include "dsp/benchmarks/StereoBlocks.h"
#include "instruments/qbass/Processor.h"
#include "sampler/samples/tests/WavFixtures.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace
{
using namespace corvane;

constexpr double rate = 48000.0;
constexpr int voiceCount = 32;
// The keys run from 28 to 59, one per voice. The manifest's regions and the note-ons in BM_Busy
// both count up from here, so each note finds a region of its own.
constexpr int firstNote = 28;
// Four seconds at 48 kHz, 192000 frames. The WAV, the manifest's frame count and the loop end all
// take this value and have to agree.
constexpr std::uint64_t frames = 4 * 48000;

/** A fresh home holding the default pack (one looping stereo source over 32 keys) and a cab
    library with one 43 ms impulse, as long as a close-miked cabinet rings, made once per process. */
struct Home
{
    // The two variables are set first because everything below, and each processor made later, is
    // meant to find its folders under this fresh home.
    Home()
    {
        const auto home = sampler::fixtures::freshFolder ("qbass-bench");
        setenv ("HOME", home.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        const auto library = home / ".config" / "Corvane" / "factory-library";
        pack = library / qbass::Processor::defaultPackFolder;
        std::filesystem::create_directories (pack);
        sampler::fixtures::countingWav (pack / "loop.wav", frames, 2);
        auto manifest = nlohmann::json::parse (R"({ "formatVersion": 1, "id": "bench.bass", "name": "Bench",
            "category": "Electric", "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
            "sources": [ { "id": "loop", "kind": "sample", "file": "loop.wav", "sampleRate": 48000,
                           "channels": 2, "rootKey": 40, "loop": { "mode": "continuous", "start": 1000 } } ],
            "regions": [] })");
        // Filled in from the constant rather than written in the JSON text, so the loop runs from
        // frame 1000 to 192000, the length of the WAV just written.
        manifest["sources"][0]["frames"] = frames;
        manifest["sources"][0]["loop"]["end"] = frames;
        // One region per key, all on the same source. With the root key at 40, key 28 lies twelve
        // semitones below it and key 59 nineteen above, so the voices are spread over different
        // pitches.
        for (int v = 0; v < voiceCount; ++v)
            manifest["regions"].push_back (
                { { "source", "loop" },
                  { "keyLow", firstNote + v },
                  { "keyHigh", firstNote + v },
                  { "velLow", 1 },
                  { "velHigh", 127 },
                  { "trigger", "attack" },
                  { "oneShot", false },
                  { "keyTracking", true },
                  { "position", { { "kind", "keyboard" }, { "key", firstNote + v } } } });
        // The temporary stream closes at the end of the statement, so the manifest is on disk
        // before a processor looks for it.
        std::ofstream (pack / "pack.json") << manifest.dump (2);

        const auto cabs = library / qbass::Processor::cabFolder;
        std::filesystem::create_directories (cabs);
        sampler::fixtures::Bytes raw;
        // A decaying exponential of 2048 samples, from 20000 at the start to about 22 at the end,
        // since 20000 * exp (-2047 / 300) is 21.8. Going through the 16-bit types keeps a sample
        // to two bytes without sign extension before putLe writes it.
        for (int i = 0; i < 2048; ++i)
            sampler::fixtures::putLe (
                raw,
                (std::uint64_t) (std::uint16_t) (std::int16_t) std::lround (20000.0 * std::exp (-i / 300.0)),
                2);
        sampler::fixtures::soxWav (cabs / "cab.wav", raw, "signed", 16, 1);
        std::ofstream (cabs / "cabs.json")
            << R"({"cabinets": [{"id": "c", "name": "Cab", "file": "cab.wav"}]})";
    }

    std::filesystem::path pack;
};

const Home& home()
{
    // Built on the first call and shared by all benchmarks in the process, so the folders are
    // written only once.
    static const Home instance;
    return instance;
}

/** qBass prepared at the rate and block with its default pack installed. */
std::unique_ptr<qbass::Processor> loaded (int block)
{
    // Called for its side effect: the environment must point at the temporary home before the
    // processor is constructed.
    home();
    auto processor = std::make_unique<qbass::Processor>();
    // The flag is on only around prepareToPlay. The pack is checked right after it, with no
    // waiting loop, so it has to be installed by the time prepareToPlay returns. The flag then
    // goes off so the timed blocks run in real-time mode.
    processor->setNonRealtime (true);
    processor->prepareToPlay (rate, block);
    processor->setNonRealtime (false);
    if (!processor->isPackInstalled())
        std::fprintf (stderr, "%s\n", processor->snapshotStatus().statusText.toRawUTF8());
    // Null tells the caller to skip its benchmark. The explicit move is needed because a
    // conditional expression does not move a local by itself, and a unique_ptr cannot be copied.
    return processor->isPackInstalled() ? std::move (processor) : nullptr;
}

// Takes the value in the parameter's own units and normalises it, as setValueNotifyingHost expects
// 0 to 1. An id that matches no ranged parameter changes nothing and reports nothing.
void set (juce::AudioProcessor& processor, const char* id, float plain)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && ranged->getParameterID() == id)
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (plain));
}

// A floor for the cost of 32 voices: each reads one sine cycle from a 4096-entry table with linear
// interpolation and adds itself to both channels.
void BM_PlainVoices (benchmark::State& state)
{
    const int block = (int) state.range (0);
    std::vector<float> table (4096);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = (float) std::sin (6.283185307179586 * (double) i / (double) table.size());
    // The phases live outside the callable, so every voice carries on from where the previous
    // block left it.
    std::vector<double> phase (voiceCount, 0.0);
    std::vector<float> left ((std::size_t) block), right ((std::size_t) block);
    testing::reportRealTime (state, block, rate,
                             [&]
                             {
                                 std::fill (left.begin(), left.end(), 0.0f);
                                 std::fill (right.begin(), right.end(), 0.0f);
                                 for (int v = 0; v < voiceCount; ++v)
                                 {
                                     // Voices are a semitone apart. The step grows from 3.7 table
                                     // entries per frame to about 22.2 for voice 31, far below the
                                     // table length, so a single subtraction is enough to wrap the
                                     // phase.
                                     const double step = 3.7 * std::exp2 (v / 12.0);
                                     double p = phase[(std::size_t) v];
                                     for (int f = 0; f < block; ++f)
                                     {
                                         const auto i0 = (std::size_t) p;
                                         const auto t = (float) (p - (double) i0);
                                         // The mask wraps the right-hand neighbour: at index 4095
                                         // it reads entry 0, the start of the next cycle.
                                         const float a = table[i0], b = table[(i0 + 1) & 4095];
                                         const float s = (a + (b - a) * t) * 0.5f;
                                         left[(std::size_t) f] += s;
                                         right[(std::size_t) f] += s;
                                         p += step;
                                         if (p >= 4096.0)
                                             p -= 4096.0;
                                     }
                                     phase[(std::size_t) v] = p;
                                 }
                                 // Marks the mixed output as used; otherwise the compiler could
                                 // drop the loop that produces it.
                                 benchmark::DoNotOptimize (left.data());
                                 benchmark::DoNotOptimize (right.data());
                             });
}
BENCHMARK (BM_PlainVoices)->Arg (512)->Arg (64);

void BM_Busy (benchmark::State& state)
{
    const int block = (int) state.range (0);
    auto processor = loaded (block);
    if (processor == nullptr)
    {
        state.SkipWithError ("the pack did not load");
        return;
    }
    // Values are in each parameter's own units; set normalises them.
    for (const auto& [id, plain] :
         std::initializer_list<std::pair<const char*, float>> { { "drive", 40 },
                                                                { "body", 70 },
                                                                { "punch", 50 },
                                                                { "tone", 65 },
                                                                { "character", 40 },
                                                                { "noise", 30 },
                                                                { "width", 40 },
                                                                { "comp", 50 },
                                                                { "saturate", 40 },
                                                                { "room", 30 },
                                                                { "amp", 2 },
                                                                { "cab", 1 },
                                                                { "presettrim", -2 },
                                                                { "attack", 10 },
                                                                { "release", 60 } })
        set (*processor, id, plain);
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), block);
    juce::MidiBuffer notes, none;
    // All notes start at frame 0 of one block and no note-off follows. Later blocks pass the empty
    // buffer, so the looping voices are held through the measurement.
    for (int v = 0; v < voiceCount; ++v)
        notes.addEvent (juce::MidiMessage::noteOn (1, firstNote + v, (juce::uint8) 100), 0);
    processor->processBlock (buffer, notes);
    processor->selectCabNow();
    // The impulse is built in the background; blocks run until it plays.
    for (int i = 0; i < 20000 && !processor->effectStage().cabEngineLoaded(); ++i)
    {
        processor->processBlock (buffer, none);
        std::this_thread::sleep_for (std::chrono::microseconds (100));
    }
    if (!processor->effectStage().cabEngineLoaded())
    {
        state.SkipWithError ("the cabinet impulse did not load");
        return;
    }
    testing::reportRealTime (state, block, rate, [&] { processor->processBlock (buffer, none); });
    // Read after the timing. A value below 32 means the result covers fewer voices than intended.
    state.counters["voices"] = processor->soundingVoices();
}
BENCHMARK (BM_Busy)->Arg (512)->Arg (64);

/** The melodic base on the same pack, with nothing of qBass's. */
class Base : public melodic::Processor
{
public:
    Base()
        : melodic::Processor (describe(), 5, 0, nullptr, 1)
    {
        // The same memory budget as qBass, so both sides load the pack under the same limit.
        engine.settings.memoryBudget = qbass::Processor::memoryBudget;
        setPackPath (juce::String (home().pack.string()));
    }
    // Stops the loader while the object is still a complete Base, before the parent's destructor
    // starts.
    ~Base() override { stopLoader(); }

private:
    // Static because it runs in the initialiser list, before the parent object exists.
    static shell::ShellSpec describe()
    {
        shell::ShellSpec spec;
        spec.title = "Bench Base";
        return spec;
    }
};

void BM_IdleBeside (benchmark::State& state)
{
    const int block = (int) state.range (0);
    // Comes before Base on purpose: loaded sets up the home, while Base's own constructor reaches
    // home() only after its parent has been constructed.
    auto processor = loaded (block);
    Base base;
    base.setNonRealtime (true);
    base.prepareToPlay (rate, block);
    base.setNonRealtime (false);
    if (processor == nullptr || !base.isPackInstalled())
    {
        state.SkipWithError ("the pack did not load");
        return;
    }
    juce::AudioBuffer<float> ours (processor->getTotalNumOutputChannels(), block),
        theirs (base.getTotalNumOutputChannels(), block);
    juce::MidiBuffer none;
    // The noise feeds the shared harness only. Both callables ignore the pointers they are given
    // and process their own buffers with no MIDI.
    const auto source = benchmarks::stereoNoise (7, 48000);
    benchmarks::runStereoBlocksBeside (
        state, source, rate, 64, [&] (float* const*, std::size_t) { processor->processBlock (ours, none); },
        [&] (float* const*, std::size_t) { base.processBlock (theirs, none); });
}
// Manual time makes the library report the durations handed to it by the harness, as the loop's
// wall time would cover both processors.
BENCHMARK (BM_IdleBeside)->Arg (512)->Arg (64)->UseManualTime();
} // namespace
