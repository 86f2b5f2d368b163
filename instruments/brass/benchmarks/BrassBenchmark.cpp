// qBrass at 48 kHz: the whole block at 32 voices with default settings beside the bare engine
// rendering the same voices, and the effect rack with every stage on, and powered off beside a
// plain copy of the block.

#include "dsp/benchmarks/StereoBlocks.h"
#include "instruments/brass/BrassProcessor.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace corvane::brass
{
namespace
{
// The processor, the engine, the rack and the noise sources all run at this one rate, so the two
// sides of a comparison do the same work per second.
constexpr double rate = 48000.0;
constexpr int notes = 8; // four instruments each: 32 voices
// Two seconds at 48 kHz. The loop written into the manifest, 1000 to 90000, has to stay inside
// this length.
constexpr std::uint64_t frames = 96000;

/** Four looping sines, one per instrument, written once. */
struct PackOnDisk
{
    // The member initialiser has already made the fresh folder path, so the body only adds the
    // pack folder, one WAV file per instrument and, last, the manifest that names them.
    PackOnDisk()
    {
        std::filesystem::create_directories (folder);
        auto manifest = nlohmann::json::parse (R"({ "formatVersion": 1, "id": "corvane.factory.brass",
            "name": "Brass", "category": "Orchestral", "products": ["qbrass"],
            "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
            "sources": [], "regions": [] })");
        for (int k = 0; k < 4; ++k)
        {
            const auto id = "src" + std::to_string (k);
            sampler::fixtures::Bytes raw;
            // Instrument k is a sine of 0.03 * (k + 1) radians per frame, about 229 Hz for the
            // first and 917 Hz for the fourth. The value passes through int16 and uint16 before it
            // is widened, so -1 becomes 0xFFFF and its two low bytes are the sample's two's
            // complement form.
            for (std::uint64_t i = 0; i < frames; ++i)
                sampler::fixtures::putLe (raw,
                                          (std::uint64_t) (std::uint16_t) (std::int16_t) std::lround (
                                              8000.0 * std::sin ((double) i * 0.03 * (k + 1))),
                                          2);
            sampler::fixtures::soxWav (folder / (id + ".wav"), raw, "signed", 16, 1);
            manifest["sources"].push_back (
                { { "id", id },
                  { "kind", "sample" },
                  { "slot", k },
                  { "file", id + ".wav" },
                  { "sampleRate", 48000 },
                  { "frames", frames },
                  { "channels", 1 },
                  { "rootKey", 60 },
                  { "loop", { { "mode", "continuous" }, { "start", 1000 }, { "end", 90000 } } } });
            // The region spans keys 0 to 127 and velocities 1 to 127, so a note of the chord finds
            // a region in each of the four sources. With the continuous loop and oneShot off, a
            // held note keeps sounding for as long as the run lasts.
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
        // The stream is a temporary: it closes at the end of the statement, so the manifest is
        // fully on disk before a loader can open it.
        std::ofstream (folder / "pack.json") << manifest.dump (2);
    }
    // The pack folder sits one level inside the fresh folder, so its parent is what has to go;
    // removing the pack folder alone would leave an empty directory behind.
    ~PackOnDisk() { std::filesystem::remove_all (folder.parent_path()); }

    std::filesystem::path folder = sampler::fixtures::freshFolder ("brass-bench") / "corvane.factory.brass";
};

// The pack is written on the first call and shared by later runs, which keeps disk work out of
// repeated set-ups. The static's destructor deletes the files when the process ends.
const PackOnDisk& pack()
{
    static const PackOnDisk instance;
    return instance;
}

juce::MidiBuffer chord()
{
    juce::MidiBuffer midi;
    // Eight notes a minor third apart, 48, 51 and so on up to 69, all at sample 0 of the block.
    for (int n = 0; n < notes; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 3 * n, (juce::uint8) 100), 0);
    return midi;
}

/** The processor at 32 voices beside the bare melodic engine playing the same 32. */
void BM_ProcessBlockBesideEngine (benchmark::State& state)
{
    const int block = (int) state.range (0);
    // The processor takes the folder that contains packs, while loadPack below takes the pack's
    // own folder.
    Processor brass (juce::File (pack().folder.parent_path().string()));
    brass.prepareToPlay (rate, block);
    if (brass.loadPack (juce::String (pack().folder.string())).failed())
    {
        state.SkipWithError ("the pack did not load");
        return;
    }
    auto played = chord();
    juce::AudioBuffer<float> warm (2, block);
    // This untimed block delivers the note-ons, so the voices already sound when measuring begins;
    // the timed blocks get an empty MIDI buffer.
    brass.processBlock (warm, played);

    melodic::Engine engine (4, 0);
    engine.settings.capacity = 4;
    engine.settings.productId = "qbrass";
    engine.settings.slotNames = sourceNames();
    engine.settings.articulationNames = articulationNames();
    engine.prepare (rate, block);
    engine.loadPack (pack().folder.string());
    // The same eight keys and velocity as chord(), so both sides play the same notes.
    for (int n = 0; n < notes; ++n)
        engine.startNote (48 + 3 * n, 1, 100, 0);
    // Room for four stereo buses in one allocation: bus k has its left channel at 2k blocks and
    // its right at 2k + 1. With a block of 512, bus 3 starts at 3072 and 3584 and ends at 4096,
    // the vector's size. A length above block would run one channel into the next.
    std::vector<float> scratch (8 * (std::size_t) block);
    std::array<sampler::StereoBus, 4> buses {};
    for (std::size_t k = 0; k < 4; ++k)
        buses[k] = { scratch.data() + 2 * k * (std::size_t) block,
                     scratch.data() + (2 * k + 1) * (std::size_t) block };

    const auto source = benchmarks::stereoNoise (1, frames);
    juce::MidiBuffer none;
    benchmarks::runStereoBlocksBeside (
        state, source, rate, 16,
        [&] (float* const* channels, std::size_t length)
        {
            // This AudioBuffer constructor refers to the given channels without copying, so the
            // processor renders straight into the block under test.
            juce::AudioBuffer<float> buffer (channels, 2, (int) length);
            brass.processBlock (buffer, none);
        },
        [&] (float* const* channels, std::size_t length)
        {
            // The engine writes to separate instrument buses, so the baseline also pays for
            // summing the four of them into the stereo block.
            engine.render (buses.data(), buses.size(), (int) length);
            for (const auto& bus : buses)
                for (std::size_t i = 0; i < length; ++i)
                {
                    channels[0][i] += bus.left[i];
                    channels[1][i] += bus.right[i];
                }
        });
    // Both voice counts are reported with the timing, so a run in which the two sides carry
    // different loads shows up in the results.
    state.counters["voices"] = brass.soundingVoices();
    state.counters["baselineVoices"] = engine.activeVoiceCount();
}
BENCHMARK (BM_ProcessBlockBesideEngine)->Arg (512)->Arg (64)->UseManualTime();

void BM_RackAllStagesOn (benchmark::State& state)
{
    EffectRack rack;
    rack.prepare (rate, (int) state.range (0));
    RackSettings settings;
    // Only the switches are set; the types stay at their zero defaults, so this measures type 0 of
    // each of the five stages.
    settings.on.fill (true);
    rack.setSettings (settings);
    const auto source = benchmarks::stereoNoise (2, 48000);
    benchmarks::runStereoBlocks (state, source, rate,
                                 [&] (float* const* channels, std::size_t length)
                                 { rack.process (channels[0], channels[1], (int) length); });
}
BENCHMARK (BM_RackAllStagesOn)->Arg (512)->Arg (64);

void BM_RackPoweredOffBesideCopy (benchmark::State& state)
{
    EffectRack rack;
    rack.prepare (rate, (int) state.range (0));
    RackSettings settings;
    settings.on.fill (true);
    // The stage switches stay on to show that power alone decides: EffectRack::live needs both, so
    // no stage counts as live here.
    settings.power = false;
    rack.setSettings (settings);
    const auto source = benchmarks::stereoNoise (3, 48000);
    // The second callback is empty, which leaves the baseline with only the helper's own handling
    // of each block.
    benchmarks::runStereoBlocksBeside (
        state, source, rate, 64,
        [&] (float* const* channels, std::size_t length)
        { rack.process (channels[0], channels[1], (int) length); },
        [] (float* const*, std::size_t) {});
}
BENCHMARK (BM_RackPoweredOffBesideCopy)->Arg (512)->Arg (64)->UseManualTime();
} // namespace
} // namespace corvane::brass
