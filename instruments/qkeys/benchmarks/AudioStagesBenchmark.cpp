// The qKeys audio classes on stereo 48 kHz noise in blocks of 512 and 64, each beside the plain copy
// every block starts with, timed in alternating runs: with everything on (the figure is the cost)
// and with everything idle (goal: within 1.05x of the copy, timesBaseline). Both bodies of a pair
// are called through the same type, so they share one timing loop: two loops laid out apart in
// memory differed by up to 15 % at 64 frames with identical bodies. BM_CopyBesideCopy shows the
// floor this leaves.

#include "dsp/benchmarks/StereoBlocks.h"
#include "instruments/qkeys/audio/Arpeggiator.h"
#include "instruments/qkeys/audio/EffectRack.h"
#include "instruments/qkeys/audio/LayerTone.h"
#include "instruments/qkeys/audio/PerformanceStage.h"

#include <functional>
#include <memory>

namespace
{
using namespace corvane::qkeys;

constexpr double rate = 48000.0;

const std::array<std::vector<float>, 2>& noise()
{
    static const auto source = corvane::benchmarks::stereoNoise (11, (std::size_t) rate);
    return source;
}

/** What both bodies of a pair are handed as. */
using BlockBody = std::function<void (float* const*, std::size_t)>;

std::size_t runBlocks (benchmark::State& state, std::size_t runFrames)
{
    return std::max<std::size_t> (1, runFrames / (std::size_t) state.range (0));
}

void copyOnly (float* const* channels, std::size_t)
{
    benchmark::DoNotOptimize (channels[0]);
}

/** Each stage's settings for "everything on" and "idle", set once per block as the processor does. */
template <typename Stage, typename Set>
void runBeside (benchmark::State& state, Stage& stage, std::size_t runFrames, Set&& set)
{
    corvane::benchmarks::runStereoBlocksBeside (state, noise(), rate, runBlocks (state, runFrames),
                                                BlockBody (
                                                    [&] (float* const* channels, std::size_t frames)
                                                    {
                                                        set (stage);
                                                        stage.process (channels[0], channels[1],
                                                                       (int) frames);
                                                    }),
                                                BlockBody (copyOnly));
}

/** The copy beside itself: the harness's own floor, the figure an idle stage can at best reach. */
void BM_CopyBesideCopy (benchmark::State& state)
{
    corvane::benchmarks::runStereoBlocksBeside (state, noise(), rate, runBlocks (state, 65536),
                                                BlockBody (copyOnly), BlockBody (copyOnly));
}

void BM_LayerToneOn (benchmark::State& state)
{
    const auto tone = std::make_unique<LayerTone> (0);
    tone->prepare (rate, (int) state.range (0));
    std::size_t blocks = 0;
    runBeside (state, *tone, 4096,
               [&] (LayerTone& t)
               {
                   t.setParameters (0.8, 0.9, 1.0, 0.7, 0.0);
                   if (++blocks % 16 == 0)
                       t.noteStarted();
               });
}

void BM_LayerToneBOn (benchmark::State& state)
{
    const auto tone = std::make_unique<LayerTone> (1);
    tone->prepare (rate, (int) state.range (0));
    runBeside (state, *tone, 4096, [] (LayerTone& t) { t.setParameters (0.2, 0.8, 0.0, 0.9, 0.5); });
}

void BM_LayerToneIdle (benchmark::State& state)
{
    const auto tone = std::make_unique<LayerTone> (0);
    tone->prepare (rate, (int) state.range (0));
    runBeside (state, *tone, 65536, [] (LayerTone& t) { t.setParameters (0.5, 0.5, 0.0, 0.0, 0.0); });
}

void BM_PerformanceStageOn (benchmark::State& state)
{
    const auto stage = std::make_unique<PerformanceStage>();
    stage->prepare (rate, (int) state.range (0));
    runBeside (state, *stage, 4096, [] (PerformanceStage& s) { s.setParameters (1.6, 0.6, 0.8, 0.7); });
}

void BM_PerformanceStageIdle (benchmark::State& state)
{
    const auto stage = std::make_unique<PerformanceStage>();
    stage->prepare (rate, (int) state.range (0));
    runBeside (state, *stage, 65536, [] (PerformanceStage& s) { s.setParameters (1.0, 0.0, 0.0, 0.0); });
}

EffectRack::Settings everyEffect()
{
    EffectRack::Settings all;
    all.spaceOn = all.delayOn = all.motionOn = all.compOn = true;
    all.spaceMix = all.delayMix = all.motionMix = all.compAmount = 0.5;
    all.bloom = 0.4;
    return all;
}

void BM_EffectRackOn (benchmark::State& state)
{
    const auto rack = std::make_unique<EffectRack>();
    rack->prepare (rate, (int) state.range (0));
    const auto all = everyEffect();
    runBeside (state, *rack, 4096, [&] (EffectRack& r) { r.setParameters (all); });
}

/** The compressor alone, its limiter resting but for the loudest peaks. */
void BM_EffectRackCompressor (benchmark::State& state)
{
    const auto rack = std::make_unique<EffectRack>();
    rack->prepare (rate, (int) state.range (0));
    EffectRack::Settings comp;
    comp.compOn = true;
    comp.compAmount = 0.5;
    runBeside (state, *rack, 4096, [&] (EffectRack& r) { r.setParameters (comp); });
}

void BM_EffectRackIdle (benchmark::State& state)
{
    const auto rack = std::make_unique<EffectRack>();
    rack->prepare (rate, (int) state.range (0));
    const EffectRack::Settings none;
    runBeside (state, *rack, 65536, [&] (EffectRack& r) { r.setParameters (none); });
}

/** The arpeggiator makes events, not audio: its work per block beside the same copy. */
struct ArpBlock
{
    Arpeggiator arp;
    Arpeggiator::Settings settings;
    Arpeggiator::HostPosition host;
    Arpeggiator::Event events[Arpeggiator::maxEvents];

    explicit ArpBlock (bool on)
    {
        arp.prepare (rate);
        for (int step = 0; step < 16; ++step)
            arp.setStep (0, step, 100);
        for (const int note : { 48, 55, 60, 64, 67, 71 })
            arp.hold (note, 100);
        settings.on = on;
        settings.stepsPerBeat = 8;
        settings.tempoBpm = 400.0;
        settings.direction = Arpeggiator::upDown;
        settings.octaves = 3;
    }

    void process (float*, float*, int count)
    {
        benchmark::DoNotOptimize (arp.process (count, settings, host, events, 32));
    }
};

void BM_ArpeggiatorOn (benchmark::State& state)
{
    ArpBlock block (true);
    runBeside (state, block, 4096, [] (ArpBlock&) {});
}

void BM_ArpeggiatorIdle (benchmark::State& state)
{
    ArpBlock block (false);
    runBeside (state, block, 65536, [] (ArpBlock&) {});
}
} // namespace

BENCHMARK (BM_CopyBesideCopy)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_LayerToneOn)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_LayerToneBOn)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_LayerToneIdle)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_PerformanceStageOn)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_PerformanceStageIdle)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_EffectRackOn)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_EffectRackCompressor)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_EffectRackIdle)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_ArpeggiatorOn)->Arg (512)->Arg (64)->UseManualTime();
BENCHMARK (BM_ArpeggiatorIdle)->Arg (512)->Arg (64)->UseManualTime();
