// qWinds at 48 kHz: the whole block at 32 voices with the hall, room and delay open, beside the
// bare engine rendering the same voices.

#include "dsp/benchmarks/StereoBlocks.h"
#include "instruments/winds/WindsProcessor.h"
#include "instruments/winds/tests/WindsPack.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace corvane::winds
{
namespace
{
constexpr double rate = 48000.0;
constexpr int notes = 32; // one source each: 32 voices
constexpr std::uint64_t frames = 96000;

/** Five looping sines, one per instrument, written once. */
struct PackOnDisk
{
    // The folder member is initialised before this body runs, although it is declared further
    // down, so its path is ready for the writer.
    PackOnDisk()
    {
        fixtures::writeWindsPack (
            folder.parent_path(), folder.filename().string(), "qwinds", frames,
            [] (int source, std::uint64_t frame)
            { return (float) (0.125 * std::sin ((double) frame * 0.02 * (source + 1))); },
            90000);
    }
    // Removes the parent as well, since the pack folder sits inside the fresh folder made for this
    // run.
    ~PackOnDisk() { std::filesystem::remove_all (folder.parent_path()); }

    std::filesystem::path folder = sampler::fixtures::freshFolder ("winds-bench") / "corvane.factory.winds";
};

const PackOnDisk& pack()
{
    // Written on first use and shared by both block sizes, then deleted from disk when the program
    // ends.
    static const PackOnDisk instance;
    return instance;
}

void setPlain (Processor& processor, const char* id, float plain)
{
    // The id must belong to a registered parameter, because the pointer is used directly. The host
    // call expects a value from 0 to 1, hence the conversion.
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** The processor at 32 voices with its space stage open beside the bare engine playing the same 32. */
void BM_ProcessBlockBesideEngine (benchmark::State& state)
{
    const int block = (int) state.range (0);
    // The parent folder is the factory root, so the processor's own search looks there and not in
    // the default locations.
    Processor winds (juce::File (pack().folder.parent_path().string()));
    winds.prepareToPlay (rate, block);
    // Loaded explicitly, so that the result can be checked before any timing starts.
    if (winds.loadPack (juce::String (pack().folder.string())).failed())
    {
        state.SkipWithError ("the pack did not load");
        return;
    }
    setPlain (winds, "spacehall", 60.0f);
    setPlain (winds, "spaceroom", 40.0f);
    setPlain (winds, "spacedelay", 30.0f);
    juce::MidiBuffer played;
    // Keys 40 to 71, all at the start of one block. No note-offs follow, so the looping voices are
    // held through the measurement.
    for (int n = 0; n < notes; ++n)
        played.addEvent (juce::MidiMessage::noteOn (1, 40 + n, (juce::uint8) 100), 0);
    juce::AudioBuffer<float> warm (2, block);
    // Starts the voices in an untimed block; the timed calls then pass an empty MIDI buffer.
    winds.processBlock (warm, played);

    melodic::Engine engine (sourceCount, 0);
    engine.settings.capacity = sourceCount;
    engine.settings.productId = "qwinds";
    engine.settings.slotNames = sourceNames();
    engine.prepare (rate, block);
    engine.loadPack (pack().folder.string());
    // Bit 0 is Flute, the source the processor plays with its instrument choice at the default of
    // 0.
    engine.settings.sourceMask = 1;
    for (int n = 0; n < notes; ++n)
        engine.startNote (40 + n, 1, 100, 0);
    // One allocation holds a left and a right run for each source. With a block of 512, bus 1 has
    // its left at offset 1024 and its right at 1536.
    std::vector<float> scratch (2 * sourceCount * (std::size_t) block);
    std::array<sampler::StereoBus, sourceCount> buses {};
    for (std::size_t k = 0; k < buses.size(); ++k)
        buses[k] = { scratch.data() + 2 * k * (std::size_t) block,
                     scratch.data() + (2 * k + 1) * (std::size_t) block };

    const auto source = benchmarks::stereoNoise (1, frames);
    juce::MidiBuffer none;
    benchmarks::runStereoBlocksBeside (
        state, source, rate, 16,
        [&] (float* const* channels, std::size_t length)
        {
            // Wraps the given channels without copying, so the processor writes straight into
            // them.
            juce::AudioBuffer<float> buffer (channels, 2, (int) length);
            winds.processBlock (buffer, none);
        },
        [&] (float* const* channels, std::size_t length)
        {
            engine.render (buses.data(), buses.size(), (int) length);
            // The engine renders to separate source buses, so the baseline also includes summing
            // them to stereo.
            for (const auto& bus : buses)
                for (std::size_t i = 0; i < length; ++i)
                {
                    channels[0][i] += bus.left[i];
                    channels[1][i] += bus.right[i];
                }
        });
    // Both voice counts are reported, so a result can be checked for equal load on the two sides.
    state.counters["voices"] = winds.soundingVoices();
    state.counters["baselineVoices"] = engine.activeVoiceCount();
}
BENCHMARK (BM_ProcessBlockBesideEngine)->Arg (512)->Arg (64)->UseManualTime();
} // namespace
} // namespace corvane::winds
