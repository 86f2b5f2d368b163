// qPerk at 48 kHz: the whole block at 32 voices with the sequencer running, humanize, pans, room
// and filter on, beside the bare engine rendering the same voices; and a pack rebuilt over a
// library of 50 pack folders. The face: its rebuild from the pack over that library (the pack list
// scanned and the families built), a steady timer tick, and a repaint of the whole face once its
// pictures are warm, beside a plain fill of the same image.

#include "dsp/benchmarks/StereoBlocks.h"
#include "instruments/perk/PerkProcessor.h"
#include "instruments/perk/editor/Face.h"
#include "instruments/perk/tests/PerkPack.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace corvane::perk
{
namespace
{
constexpr double rate = 48000.0;
constexpr int notes = 32;
constexpr std::uint64_t frames = 96000;

/** A library root with the seed pack and 49 more, written once. */
struct LibraryOnDisk
{
    LibraryOnDisk()
    {
        fixtures::writePerkPack (root, "corvane.factory.perk.seed", "qperk", frames);
        for (int i = 1; i < 50; ++i)
            fixtures::writePerkPack (root, "corvane.factory.perk.p" + std::to_string (i), "qperk", 2000);
    }
    ~LibraryOnDisk() { std::filesystem::remove_all (root); }

    std::filesystem::path root = sampler::fixtures::freshFolder ("perk-bench");
    std::filesystem::path seed() const { return root / "corvane.factory.perk.seed"; }
};

const LibraryOnDisk& library()
{
    static const LibraryOnDisk instance;
    return instance;
}

void setPlain (Processor& processor, const char* id, float plain)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** 32 voices: the twelve hits restarted in turn through three channels of the same keys. */
void startVoices (const std::function<void (int note, int channel)>& start)
{
    for (int n = 0; n < notes; ++n)
        start (48 + n % sourceCount, 1 + n / sourceCount);
}

void BM_ProcessBlockBesideEngine (benchmark::State& state)
{
    const int block = (int) state.range (0);
    Processor perk (juce::File (library().root.string()));
    perk.prepareToPlay (rate, block);
    if (perk.loadPack (juce::String (library().seed().string())).failed())
    {
        state.SkipWithError ("the pack did not load");
        return;
    }
    for (const auto& [id, v] : std::vector<std::pair<const char*, float>> { { "seqrun", 1 },
                                                                            { "seqfollow", 0 },
                                                                            { "humanize", 100 },
                                                                            { "reverb", 40 },
                                                                            { "source1pan", -0.5f },
                                                                            { "source6pan", 0.6f },
                                                                            { "sustain", 0.6f },
                                                                            { "filtertype", 0 },
                                                                            { "cutoff", 6000 } })
        setPlain (perk, id, v);
    for (int row = 0; row < Processor::sequencerRows; ++row)
        for (int step = 0; step < 16; step += 2)
            perk.setStep (row, step, 100);
    juce::MidiBuffer played;
    startVoices ([&played] (int note, int channel)
                 { played.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100), 0); });
    // One-shots end: whichever side has lost voices is given all 32 again, so both keep 32 sounding.
    const juce::MidiBuffer again = played;
    juce::AudioBuffer<float> warm (2, block);
    perk.processBlock (warm, played);

    melodic::Engine engine (sourceCount, 1);
    engine.settings.capacity = sourceCount;
    engine.settings.productId = "qperk";
    engine.settings.slotNames = sourceNames();
    engine.prepare (rate, block);
    engine.loadPack (library().seed().string());
    startVoices ([&engine] (int note, int channel) { engine.startNote (note, channel, 100, 0); });
    std::vector<float> scratch (2 * sourceCount * (std::size_t) block);
    std::array<sampler::StereoBus, sourceCount> buses {};
    for (std::size_t k = 0; k < buses.size(); ++k)
        buses[k] = { scratch.data() + 2 * k * (std::size_t) block,
                     scratch.data() + (2 * k + 1) * (std::size_t) block };

    juce::MidiBuffer none;
    none.ensureSize (4096);
    const auto source = benchmarks::stereoNoise (1, frames);
    benchmarks::runStereoBlocksBeside (
        state, source, rate, 16,
        [&] (float* const* channels, std::size_t length)
        {
            juce::AudioBuffer<float> buffer (channels, 2, (int) length);
            if (perk.soundingVoices() < notes)
            {
                none.addEvents (again, 0, -1, 0);
                perk.processBlock (buffer, none);
            }
            else
            {
                perk.processBlock (buffer, none);
            }
            none.clear();
        },
        [&] (float* const* channels, std::size_t length)
        {
            if (engine.activeVoiceCount() < notes)
                startVoices ([&engine] (int note, int channel) { engine.startNote (note, channel, 100, 0); });
            engine.render (buses.data(), buses.size(), (int) length);
            for (const auto& bus : buses)
                for (std::size_t i = 0; i < length; ++i)
                {
                    channels[0][i] += bus.left[i];
                    channels[1][i] += bus.right[i];
                }
        });
    state.counters["voices"] = perk.soundingVoices();
    state.counters["baselineVoices"] = engine.activeVoiceCount();
}
BENCHMARK (BM_ProcessBlockBesideEngine)->Arg (512)->Arg (64)->UseManualTime();

/** Looking a pack up by id among 50 folders and loading it, as a preset naming a pack does. */
void BM_RebuildFromPack (benchmark::State& state)
{
    Processor perk (juce::File (library().root.string()));
    perk.prepareToPlay (rate, 512);
    for (auto _ : state)
    {
        const auto folder = perk.findFactoryPack ("corvane.factory.perk.p25");
        benchmark::DoNotOptimize (perk.loadPack (folder.getFullPathName()).wasOk());
    }
}
BENCHMARK (BM_RebuildFromPack)->Unit (benchmark::kMillisecond);

/** A face over the seed pack of the 50-folder library. */
struct FaceOnLibrary
{
    FaceOnLibrary()
    {
        perk.prepareToPlay (rate, 512);
        perk.loadPack (juce::String (library().seed().string()));
        face = std::make_unique<Editor::Face> (perk);
        face->stopTimer();
    }
    juce::ScopedJuceInitialiser_GUI gui;
    Processor perk { juce::File (library().root.string()) };
    std::unique_ptr<Editor::Face> face;
};

void BM_FaceRebuildFromPack (benchmark::State& state)
{
    FaceOnLibrary f;
    for (auto _ : state)
        f.face->rebuildFromPack();
    state.counters["packs"] = f.face->packFolders.size();
}
BENCHMARK (BM_FaceRebuildFromPack)->Unit (benchmark::kMillisecond);

void BM_FaceSteadyTick (benchmark::State& state)
{
    FaceOnLibrary f;
    f.face->tick();
    for (auto _ : state)
        f.face->tick();
}
BENCHMARK (BM_FaceSteadyTick)->Unit (benchmark::kMicrosecond);

void BM_FaceWarmRepaint (benchmark::State& state)
{
    FaceOnLibrary f;
    juce::Image image (juce::Image::ARGB, Editor::designWidth, Editor::designHeight, true);
    const auto paint = [&]
    {
        juce::Graphics g (image);
        f.face->paintEntireComponent (g, true);
    };
    paint();
    for (auto _ : state)
        paint();
}
BENCHMARK (BM_FaceWarmRepaint)->Unit (benchmark::kMillisecond);

/** The baseline of the repaint: one fill of an image of the face's size. */
void BM_PlainFill (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, Editor::designWidth, Editor::designHeight, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::darkgrey);
    }
}
BENCHMARK (BM_PlainFill)->Unit (benchmark::kMillisecond);
} // namespace
} // namespace corvane::perk
