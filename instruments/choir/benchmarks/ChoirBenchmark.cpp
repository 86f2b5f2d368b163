// qChoir at 48 kHz: the whole block at 32 voices with the hall, room and echo open, beside the bare
// engine rendering the same voices; the space stage alone with all three open, and idle beside a
// plain copy of the block.

#include "dsp/benchmarks/StereoBlocks.h"
#include "instrument/benchmarks/VoicePackBench.h"
#include "instruments/choir/ChoirProcessor.h"
#include "testing/PlainValues.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace corvane::choir
{
namespace
{
constexpr double rate = benchmarks::voiceRate;
// 192000 frames, four seconds at 48 kHz.
constexpr std::size_t sourceFrames = 4 * 48000;

/** The 32-voice pack in a fresh library folder, written once per process and removed at exit. */
const std::filesystem::path& packFolder()
{
    // The local static is built on the first call. Members initialise in declaration order, so
    // root must stay above voices, whose folder lies below it.
    static const struct Library
    {
        std::filesystem::path root = sampler::fixtures::freshFolder ("choir-bench");
        benchmarks::VoicePackOnDisk voices { root / "corvane.factory.choir.ah" };
        ~Library() { std::filesystem::remove_all (root); }
    } library;
    return library.voices.folder;
}

SpaceStage::Settings openSpace()
{
    // At 50, both rooms get a reverb level of -15 dB and the echo a level of 0.3; the mix keeps
    // its default of 100.
    SpaceStage::Settings s;
    s.hall = s.room = s.delay = 50.0;
    return s;
}

void BM_ChoirBesideBareEngine (benchmark::State& state)
{
    const int block = (int) state.range (0);
    // The processor takes the library folder, which is the parent of the pack folder.
    Processor choir (juce::File (packFolder().parent_path().string()));
    choir.prepareToPlay (rate, block);
    if (choir.loadPack (juce::String (packFolder().string())).failed())
    {
        // SkipWithError does not leave the function, so the return is needed to keep a choir
        // without its pack from being timed.
        state.SkipWithError ("the pack did not load");
        return;
    }
    for (const auto* id : { "hall", "room", "delay" })
        testing::setPlain (choir.parameterState(), id, 50.0f);
    juce::MidiBuffer played, none;
    // One note per voice, all at offset 0 and with no note-off; the timed blocks pass the empty
    // buffer, so they add no notes.
    for (int v = 0; v < benchmarks::voiceCount; ++v)
        played.addEvent (juce::MidiMessage::noteOn (1, benchmarks::firstVoiceNote + v, (juce::uint8) 100), 0);
    // This untimed block takes the note-ons, which keeps the cost of starting the voices out of
    // the measurement.
    juce::AudioBuffer<float> warm (2, block);
    choir.processBlock (warm, played);

    benchmarks::BareVoiceEngine bare (packFolder(), block);
    benchmarks::runStereoBlocksBeside (
        state, benchmarks::stereoNoise (1, sourceFrames), rate, 16,
        [&] (float* const* channels, std::size_t length)
        {
            // The buffer refers to the given channels without copying, so the choir renders
            // straight into them.
            juce::AudioBuffer<float> buffer (channels, 2, (int) length);
            choir.processBlock (buffer, none);
        },
        [&] (float* const* channels, std::size_t length) { bare.render (channels, length); });
    // Read after the run: the two counts should agree, or the times compare different loads.
    state.counters["voices"] = choir.soundingVoices();
    state.counters["baselineVoices"] = bare.engine.activeVoiceCount();
}
// Manual time makes the library report durations set by the run itself, since both renderers share
// one benchmark loop.
BENCHMARK (BM_ChoirBesideBareEngine)->Arg (512)->Arg (64)->UseManualTime();

void BM_SpaceStageOpen (benchmark::State& state)
{
    SpaceStage stage;
    // Settings go in before prepare, which applies them and snaps the mix to its target, so no
    // glide falls into the timing.
    stage.setSettings (openSpace());
    stage.prepare (rate, (int) state.range (0));
    benchmarks::runStereoBlocks (state, benchmarks::stereoNoise (2, sourceFrames), rate,
                                 [&stage] (float* const* channels, std::size_t length)
                                 { stage.process (channels[0], channels[1], (int) length); });
}
BENCHMARK (BM_SpaceStageOpen)->Arg (512)->Arg (64);

void BM_SpaceStageIdleBesideCopy (benchmark::State& state)
{
    const auto block = (std::size_t) state.range (0);
    SpaceStage stage;
    // The three zero amounts make the stage idle; the mix stays at 100 because it would not stop
    // the effects.
    stage.setSettings ({ 0.0, 0.0, 0.0, 100.0, 3 });
    stage.prepare (rate, (int) block);
    // Allocated ahead of the timed loop and sized to one block, the most the copy below may write
    // per channel.
    std::array<std::vector<float>, 2> copies { std::vector<float> (block), std::vector<float> (block) };
    benchmarks::runStereoBlocksBeside (
        state, benchmarks::stereoNoise (3, sourceFrames), rate, 64,
        [&stage] (float* const* channels, std::size_t length)
        { stage.process (channels[0], channels[1], (int) length); },
        [&copies] (float* const* channels, std::size_t length)
        {
            for (std::size_t c = 0; c < 2; ++c)
                std::memcpy (copies[c].data(), channels[c], length * sizeof (float));
            // Nothing reads the copies, so without this the compiler could drop the baseline's
            // work.
            benchmark::DoNotOptimize (copies[0].data());
        });
}
BENCHMARK (BM_SpaceStageIdleBesideCopy)->Arg (512)->Arg (64)->UseManualTime();
} // namespace
} // namespace corvane::choir
