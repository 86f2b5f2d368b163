// The melodic engine's queue and the melodic processor's render, stereo at 48 kHz.
//
// BM_Queue: 256 note-ons queued latest-first in one block (each sorts to the front), into a pack
// of 16 regions and one of 65,536; ns_per_event beside each other. The
// large pack's extra regions lie on keys the events do not play, so the figures show what the
// queue itself costs as packs grow; the goal is the large pack within 2× of the small one.
//
// BM_Product: a melodic product playing 32 voices of a resident, looping pack in blocks of 512 and
// 64, as x_realtime, beside BM_PlainLoop (the same 32 samples interpolated into one pair). Goal: at
// least 100× real time at 512, and 64 within 1.3× of 512's cost per sample.

#include "instrument/benchmarks/VoicePackBench.h"
#include "instrument/melodic/PackLoading.h"
#include "instrument/melodic/Processor.h"
#include "sampler/samples/ResidentSample.h"
#include "sampler/samples/tests/WavFixtures.h"
#include "testing/BenchmarkBlocks.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using namespace corvane;

constexpr double rate = benchmarks::voiceRate;
constexpr int voiceCount = benchmarks::voiceCount;
constexpr int firstNote = benchmarks::firstVoiceNote;

sampler::Instrument regionsInstrument (std::size_t regions)
{
    sampler::Instrument instrument;
    instrument.id = "bench.regions";
    instrument.samples.push_back (std::make_unique<sampler::ResidentSample> (
        std::vector<sampler::StereoFrame> (4096, sampler::StereoFrame { 0.1f, 0.1f }), rate, 2));
    sampler::Source source;
    source.id = "s0";
    source.samples = { 0 };
    instrument.sources.push_back (source);
    for (std::size_t i = 0; i < regions; ++i)
    {
        sampler::Region region;
        region.release = 0.0;
        // The first 16 share the played keys 0..63; the rest sit above them.
        region.keyLow = i < 16 ? (int) i * 4 : 64 + (int) (i % 64);
        region.keyHigh = i < 16 ? region.keyLow + 3 : region.keyLow;
        instrument.regions.push_back (region);
    }
    return instrument;
}

void BM_Queue (benchmark::State& state)
{
    melodic::Engine engine (1, 0);
    engine.prepare (rate, 512);
    engine.install (
        melodic::checkFace (engine.settings, regionsInstrument ((std::size_t) state.range (0)), rate, 512));
    const double nanoseconds =
        testing::timeIterations (state,
                                 [&]
                                 {
                                     for (int i = 0; i < 256; ++i)
                                         engine.startNote (i % 64, 1 + i % 16, 100, 511 - i);
                                     engine.allNotesOff();
                                 });
    state.counters["ns_per_event"] = nanoseconds / ((double) state.iterations() * 256.0);
}
BENCHMARK (BM_Queue)->Arg (16)->Arg (65536)->Unit (benchmark::kMicrosecond);

/** The pack, written once per process and removed at exit. */
struct PackOnDisk : benchmarks::VoicePackOnDisk
{
    PackOnDisk()
        : benchmarks::VoicePackOnDisk (sampler::fixtures::freshFolder ("melodic-bench") / "pack")
    {
    }
    ~PackOnDisk() { std::filesystem::remove_all (folder.parent_path()); }
};

const PackOnDisk& pack()
{
    static const PackOnDisk instance;
    return instance;
}

class BenchProduct : public melodic::Processor
{
public:
    BenchProduct()
        : melodic::Processor (spec(), 1, 0, nullptr, 1)
    {
    }
    ~BenchProduct() override { stopLoader(); }

private:
    static shell::ShellSpec spec()
    {
        shell::ShellSpec description;
        description.title = "Melodic Bench";
        return description;
    }
};

void BM_PlainLoop (benchmark::State& state)
{
    benchmarks::runPlainVoiceLoop (state, pack().folder);
}
BENCHMARK (BM_PlainLoop)->Arg (512)->Arg (64);

void BM_Product (benchmark::State& state)
{
    const int block = (int) state.range (0);
    BenchProduct product;
    product.prepareToPlay (rate, block);
    if (product.loadPack (juce::String (pack().folder.string())).failed())
    {
        state.SkipWithError ("the pack did not load");
        return;
    }
    juce::AudioBuffer<float> buffer (product.getTotalNumOutputChannels(), block);
    juce::MidiBuffer notes, none;
    for (int v = 0; v < voiceCount; ++v)
        notes.addEvent (juce::MidiMessage::noteOn (1, firstNote + v, (juce::uint8) 100), 0);
    product.processBlock (buffer, notes);
    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        product.processBlock (buffer, none);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.counters["voices"] = product.soundingVoices();
    benchmarks::reportVoiceRealTime (state, block);
}
BENCHMARK (BM_Product)->Arg (512)->Arg (64);
} // namespace
