// Dorvik Keys playing 32 voices of a stereo, looping two-source pack at 48 kHz, in blocks of 512 and
// 64, beside the bare melodic processor playing the same voices of the same pack in the same run
// (alternating short runs, so load on a shared machine falls on both alike).
//
// BM_Keys/neutral: every macro at its default; goal within 1.1x of the bare processor
// (timesBaseline).
// BM_Keys/macros: warmth, wood, motion, space, tone, blend, attack and release all away from their
// defaults, Hybrid; goal at least 100x real time at 512 (xRealTime).
// BM_Keys/flood: as macros, with 256 controller-1 changes spread over every block, so each block
// renders in 256 segments.

#include "dsp/benchmarks/StereoBlocks.h"
#include "instrument/melodic/Processor.h"
#include "instruments/dorvik-keys/KeysParameters.h"
#include "instruments/dorvik-keys/KeysProcessor.h"
#include "instruments/dorvik-keys/tests/KeysPackManifest.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace
{
using namespace corvane;

constexpr double rate = 48000.0;
constexpr int noteCount = 16; // two sources each: 32 voices
constexpr int firstNote = 48;
constexpr std::uint64_t frames = 2 * 48000;
constexpr std::uint64_t loopStart = 1000;

/** Two sox-made 2-second stereo looping sources over every key, written once per process. */
struct PackOnDisk
{
    PackOnDisk()
    {
        for (int s = 0; s < 2; ++s)
            sampler::fixtures::countingWav (folder / ("src" + std::to_string (s) + ".wav"), frames, 2);
        const auto manifest = keys::fixtures::keysPackManifest ("bench.keys", 2, frames, loopStart);
        std::ofstream (folder / "pack.json") << manifest.dump (2);
    }
    ~PackOnDisk() { std::filesystem::remove_all (folder.parent_path()); }

    std::filesystem::path folder = sampler::fixtures::freshFolder ("keys-bench") / "pack";
};

const PackOnDisk& pack()
{
    static const PackOnDisk instance;
    return instance;
}

/** The melodic processor with no product hooks: what Dorvik Keys costs is measured against it. */
class BareProduct : public melodic::Processor
{
public:
    BareProduct()
        : melodic::Processor (keys::makeDescription(), 2, 0, nullptr, 2)
    {
    }
    ~BareProduct() override { stopLoader(); }
};

/** A prepared processor holding the chord; false when the pack did not load. */
bool startPlaying (melodic::Processor& processor, int block)
{
    processor.prepareToPlay (rate, block);
    if (processor.loadPack (juce::String (pack().folder.string())).failed())
        return false;
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), block);
    juce::MidiBuffer notes;
    for (int n = 0; n < noteCount; ++n)
        notes.addEvent (juce::MidiMessage::noteOn (1, firstNote + n, (juce::uint8) 100), 0);
    processor.processBlock (buffer, notes);
    return true;
}

void setPlain (keys::Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

enum Setting
{
    neutral,
    macros,
    flood
};

void BM_Keys (benchmark::State& state)
{
    const int block = (int) state.range (0);
    const auto setting = (Setting) state.range (1);
    keys::Processor product;
    BareProduct bare;
    if (!startPlaying (product, block) || !startPlaying (bare, block))
    {
        state.SkipWithError ("the pack did not load");
        return;
    }
    if (setting != neutral)
        for (const auto& [id, value] : { std::pair { keys::ids::warmth, 40.0f },
                                         { keys::ids::wood, 30.0f },
                                         { keys::ids::motion, 35.0f },
                                         { keys::ids::space, 45.0f },
                                         { keys::ids::tone, 65.0f },
                                         { keys::ids::blend, 70.0f },
                                         { keys::ids::attack, 20.0f },
                                         { keys::ids::release, 900.0f },
                                         { keys::ids::mode, 2.0f } })
            setPlain (product, id, value);

    juce::MidiBuffer controllers;
    if (setting == flood)
        for (int i = 0; i < 256; ++i)
            controllers.addEvent (juce::MidiMessage::controllerEvent (1, 1, i % 128), i * block / 256);
    juce::AudioBuffer<float> productBuffer (product.getTotalNumOutputChannels(), block);
    juce::AudioBuffer<float> bareBuffer (bare.getTotalNumOutputChannels(), block);
    juce::MidiBuffer midi, none;
    const auto source = benchmarks::stereoNoise (1, 48000);
    benchmarks::runStereoBlocksBeside (
        state, source, rate, 16,
        [&] (float* const*, std::size_t)
        {
            midi = controllers;
            product.processBlock (productBuffer, midi);
            benchmark::DoNotOptimize (productBuffer.getReadPointer (0));
        },
        [&] (float* const*, std::size_t)
        {
            bare.processBlock (bareBuffer, none);
            benchmark::DoNotOptimize (bareBuffer.getReadPointer (0));
        });
    state.counters["voices"] = product.soundingVoices();
    state.counters["bareVoices"] = bare.soundingVoices();
}
BENCHMARK (BM_Keys)
    ->ArgNames ({ "block", "setting" })
    ->Args ({ 512, neutral })
    ->Args ({ 64, neutral })
    ->Args ({ 512, macros })
    ->Args ({ 64, macros })
    ->Args ({ 512, flood })
    ->Args ({ 64, flood })
    ->UseManualTime();
} // namespace
