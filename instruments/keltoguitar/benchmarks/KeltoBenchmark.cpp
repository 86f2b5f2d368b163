// Kelto Guitar playing 32 voices of a resident, looping pack with every stage it has on (delay,
// amplifier with its drive, cabinet, equaliser, room), stereo at 48 kHz, in blocks of 512 and 64,
// as x_realtime beside BM_PlainLoop (the same 32 samples interpolated into one pair). Goal: at
// least 100× real time at 512.
//
// The home is a fresh temporary folder, so the product reads no user presets or libraries; the
// pack is written there once per process and removed at exit.

#include "instrument/benchmarks/VoicePackBench.h"
#include "instruments/keltoguitar/KeltoProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
using namespace corvane;

struct Sandbox
{
    Sandbox()
    {
        std::filesystem::create_directories (home);
        for (const auto& [name, folder] :
             { std::pair { "HOME", home }, std::pair { "XDG_CONFIG_HOME", home / ".config" },
               std::pair { "XDG_DATA_HOME", home / ".local" / "share" }, std::pair { "TMPDIR", home } })
            setenv (name, folder.c_str(), 1);
        pack = std::make_unique<benchmarks::VoicePackOnDisk> (home / "pack");
    }
    ~Sandbox() { std::filesystem::remove_all (home); }

    std::filesystem::path home = sampler::fixtures::freshFolder ("kelto-bench");
    std::unique_ptr<benchmarks::VoicePackOnDisk> pack;
};

const Sandbox& sandbox()
{
    static const Sandbox instance;
    return instance;
}

void setPlain (keltoguitar::Processor& product, const char* id, float value)
{
    auto* parameter = product.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void BM_PlainLoop (benchmark::State& state)
{
    benchmarks::runPlainVoiceLoop (state, sandbox().pack->folder);
}
BENCHMARK (BM_PlainLoop)->Arg (512)->Arg (64);

void BM_Kelto (benchmark::State& state)
{
    const int block = (int) state.range (0);
    const auto& made = sandbox();
    keltoguitar::Processor product;
    // Lead plays each note as it comes; every stage on and working.
    for (const auto& [id, value] :
         { std::pair { "mode", 3.0f }, std::pair { "delay", 40.0f }, std::pair { "space", 45.0f },
           std::pair { "drive", 60.0f }, std::pair { "dryWet", 80.0f }, std::pair { "humanize", 0.0f } })
        setPlain (product, id, value);
    product.prepareToPlay (benchmarks::voiceRate, block);
    if (product.loadPack (juce::String (made.pack->folder.string())).failed())
    {
        state.SkipWithError ("the pack did not load");
        return;
    }
    juce::AudioBuffer<float> buffer (product.getTotalNumOutputChannels(), block);
    juce::MidiBuffer none;
    // Notes that start together are tied into one: one note a block.
    for (int v = 0; v < benchmarks::voiceCount; ++v)
    {
        juce::MidiBuffer note;
        note.addEvent (juce::MidiMessage::noteOn (1, benchmarks::firstVoiceNote + v, (juce::uint8) 100), 0);
        product.processBlock (buffer, note);
    }
    for (int i = 0; i < 96000 / block; ++i)
        product.processBlock (buffer, none);

    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        product.processBlock (buffer, none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["voices"] = product.soundingVoices();
    benchmarks::reportVoiceRealTime (state, block);
}
BENCHMARK (BM_Kelto)->Arg (512)->Arg (64);
} // namespace
