// qStrings at 48 kHz: the whole block at 32 voices (Divisi, space mix 50) beside the bare engine
// rendering the same voices; the space stage alone, Hall and Shimmer at mix 50, and asleep beside
// a plain copy of the block.

#include "dsp/benchmarks/StereoBlocks.h"
#include "instruments/strings/SpaceStage.h"
#include "instruments/strings/StringsProcessor.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace corvane::strings
{
namespace
{
constexpr double rate = 48000.0;
constexpr int voiceCount = 32;
// Two seconds at 48 kHz. The loop in each source ends at frame 90000, so it stays inside the
// written data; a shorter length would need a shorter loop too.
constexpr std::uint64_t frames = 96000;

/** Five looping sines, one per section, as the Sustain pack; written once. */
struct SustainPack
{
    // The folder member is declared last, yet it is initialised before this body runs, so the path
    // is ready for the first line here.
    SustainPack()
    {
        std::filesystem::create_directories (folder);
        // The id repeats the folder's name because a factory pack is looked up as root / id, and
        // the product entry is what offers the pack to this instrument. Changing one without the
        // other leaves the pack unfound.
        nlohmann::json manifest { { "formatVersion", 1 },
                                  { "id", folder.filename().string() },
                                  { "name", "Strings" },
                                  { "category", "Orchestral" },
                                  { "products", { "qstrings" } } };
        manifest["requires"] = { { "views", { "keyboard" } },
                                 { "controls", nlohmann::json::array() },
                                 { "destinations", nlohmann::json::array() } };
        for (int k = 0; k < sectionCount; ++k)
        {
            const auto name = "section" + std::to_string (k);
            sampler::fixtures::Bytes raw;
            for (std::uint64_t i = 0; i < frames; ++i)
            {
                // The peak of 7000 fits a signed 16-bit sample. The step is 0.02 radians per frame
                // for section 0, about 153 Hz, and five times that for section 4, so the sections
                // differ in pitch.
                const double v = 7000.0 * std::sin ((double) i * 0.02 * (k + 1));
                // Going through uint16_t keeps the two's complement bits without sign extension:
                // -1 becomes 0xFFFF, which is exactly the two bytes wanted.
                sampler::fixtures::putLe (raw, (std::uint64_t) (std::uint16_t) (std::int16_t) std::lround (v),
                                          2);
            }
            sampler::fixtures::soxWav (folder / (name + ".wav"), raw, "signed", 16, 1);
            auto source = nlohmann::json::parse (R"({ "kind": "sample", "sampleRate": 48000, "channels": 1,
                "rootKey": 60, "loop": { "mode": "continuous", "start": 1000, "end": 90000 } })");
            source["id"] = name;
            source["slot"] = k;
            source["file"] = name + ".wav";
            source["frames"] = frames;
            manifest["sources"].push_back (source);
            // One region per source spans every key and velocity, so a section can play whichever
            // chord note it is given.
            auto region =
                nlohmann::json::parse (R"({ "keyLow": 0, "keyHigh": 127, "velLow": 1, "velHigh": 127,
                "trigger": "attack", "oneShot": false, "keyTracking": true,
                "position": { "kind": "keyboard", "key": 60 } })");
            region["source"] = name;
            manifest["regions"].push_back (region);
        }
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a processor or engine opens the manifest.
        std::ofstream (folder / "pack.json") << manifest.dump (2);
    }
    // Removes the fresh root above the pack folder too, so nothing stays behind in the temporary
    // location.
    ~SustainPack() { std::filesystem::remove_all (folder.parent_path()); }

    std::filesystem::path folder =
        sampler::fixtures::freshFolder ("strings-bench") / "corvane.factory.strings.sustain";
};

const SustainPack& pack()
{
    // Built at the first call and destroyed at process exit, so both loads in the benchmark read
    // the same files and repeated runs don't write them again.
    static const SustainPack instance;
    return instance;
}

/** The section Divisi gives the chord's note at index n from the top. */
int sectionFromTop (int n)
{
    // Notes 0 to 3 get sections 0 to 3 and the rest get section 4, so of 32 voices the last
    // section carries 28.
    return std::min (n, sectionCount - 1);
}

// Takes the value in the parameter's own units and converts it to the 0..1 range the host call
// expects. The id must exist, as the pointer is used directly.
void setPlain (Processor& processor, const juce::String& id, float plain)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

void BM_ProcessBlockBesideEngine (benchmark::State& state)
{
    const int block = (int) state.range (0);
    Processor strings (juce::File (pack().folder.parent_path().string()));
    setPlain (strings, "playmode", 2.0f);
    setPlain (strings, "spacemix", 50.0f);
    strings.prepareToPlay (rate, block);
    // The pack has to be loaded before the chord is sent, otherwise there would be no voices to
    // measure.
    if (strings.loadPack (juce::String (pack().folder.string())).failed())
    {
        state.SkipWithError ("the pack did not load");
        return;
    }
    // Keys 100, 98 and so on down to 38, in one block at offset 0. No note-off follows and the
    // samples loop, so the chord is meant to sound for the whole run.
    juce::MidiBuffer chord;
    for (int n = 0; n < voiceCount; ++n)
        chord.addEvent (juce::MidiMessage::noteOn (1, 100 - 2 * n, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> warm (2, block);
    // Starts the voices outside the timed part; the timed blocks then get an empty MIDI buffer
    // instead of the chord.
    strings.processBlock (warm, chord);

    melodic::Engine engine (sectionCount, 0);
    engine.settings.capacity = sectionCount;
    engine.settings.productId = "qstrings";
    engine.settings.slotNames = sectionNames();
    engine.settings.articulationNames = articulationNames();
    engine.prepare (rate, block);
    engine.loadPack (pack().folder.string());
    for (int n = 0; n < voiceCount; ++n)
    {
        // The mask is set before each startNote so that the note sounds in one section, as under
        // Divisi: n = 2 gives 4, n = 10 gives 16. With several bits set the engine would carry
        // more voices than the processor.
        engine.settings.sourceMask = 1 << sectionFromTop (n);
        engine.startNote (100 - 2 * n, 1, 100, 0);
    }
    // Each section owns two consecutive stretches of one block. At 512 frames, section 1 has its
    // left channel at 1024 and its right at 1536, in 5120 floats altogether.
    std::vector<float> scratch (2 * sectionCount * (std::size_t) block);
    std::array<sampler::StereoBus, sectionCount> buses {};
    for (std::size_t k = 0; k < buses.size(); ++k)
        buses[k] = { scratch.data() + 2 * k * (std::size_t) block,
                     scratch.data() + (2 * k + 1) * (std::size_t) block };

    const auto source = benchmarks::stereoNoise (3, frames);
    juce::MidiBuffer none;
    benchmarks::runStereoBlocksBeside (
        state, source, rate, 16,
        [&] (float* const* channels, std::size_t length)
        {
            // Wraps the caller's channels without copying, so the processor works in place on the
            // block being timed.
            juce::AudioBuffer<float> buffer (channels, 2, (int) length);
            strings.processBlock (buffer, none);
        },
        [&] (float* const* channels, std::size_t length)
        {
            // The sections are rendered apart and then summed into the stereo block, which gives
            // the baseline the mixing it needs to yield the same kind of output.
            engine.render (buses.data(), buses.size(), (int) length);
            for (const auto& bus : buses)
            {
                juce::FloatVectorOperations::add (channels[0], bus.left, (int) length);
                juce::FloatVectorOperations::add (channels[1], bus.right, (int) length);
            }
        });
    // Both counts are reported so that a reader can see whether the two sides really carried the
    // same load.
    state.counters["voices"] = strings.soundingVoices();
    state.counters["baselineVoices"] = engine.activeVoiceCount();
}
BENCHMARK (BM_ProcessBlockBesideEngine)->Arg (512)->Arg (64)->UseManualTime();

void BM_SpaceStage (benchmark::State& state)
{
    SpaceStage stage;
    stage.prepare (rate, (int) state.range (0));
    SpaceSettings settings;
    settings.type = (int) state.range (1);
    settings.mix = 50.0;
    stage.setSettings (settings);
    const auto source = benchmarks::stereoNoise (1, 48000);
    benchmarks::runStereoBlocks (state, source, rate,
                                 [&] (float* const* channels, std::size_t length)
                                 { stage.process (channels[0], channels[1], (int) length); });
}
// Hall, then Shimmer.
BENCHMARK (BM_SpaceStage)->Args ({ 512, 0 })->Args ({ 64, 0 })->Args ({ 512, 3 })->Args ({ 64, 3 });

// No settings are applied after prepare, so this times the stage in its resting state. The empty
// second callable leaves just the helper's own handling of the block as the baseline.
void BM_SpaceStageAsleepBesideCopy (benchmark::State& state)
{
    SpaceStage stage;
    stage.prepare (rate, (int) state.range (0));
    const auto source = benchmarks::stereoNoise (2, 48000);
    benchmarks::runStereoBlocksBeside (
        state, source, rate, 64,
        [&] (float* const* channels, std::size_t length)
        { stage.process (channels[0], channels[1], (int) length); },
        [] (float* const*, std::size_t) {});
}
BENCHMARK (BM_SpaceStageAsleepBesideCopy)->Arg (512)->Arg (64)->UseManualTime();
} // namespace
} // namespace corvane::strings
