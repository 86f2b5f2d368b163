// Opening a project repairs its tree: how that grows with the size of the mixer, beside building
// the same tree. Strips come in pairs, a track strip owned by a track and a bus, each bus sending
// into the one before it, so routing checks have chains to follow.

#include "app/project/document/ProjectDocument.h"

#include <benchmark/benchmark.h>

namespace
{
juce::ValueTree makeProject (int strips)
{
    using namespace mirelo;
    auto tree = makeDefaultProjectTree ("Bench");
    auto mixer = tree.getChildWithName (ids::MIXER);
    auto arrangement = tree.getChildWithName (ids::ARRANGEMENT);
    for (int i = 0; i < strips; ++i)
    {
        const bool bus = i % 2 == 1;
        juce::ValueTree strip (ids::MIXTRACK);
        strip.setProperty (ids::id, "s" + juce::String (i), nullptr);
        strip.setProperty (ids::role, bus ? "bus" : "track", nullptr);
        strip.setProperty (ids::sendTo,
                           bus && i > 2 ? "s" + juce::String (i - 2) : juce::String ("mix-master"), nullptr);
        mixer.appendChild (strip, nullptr);
        if (!bus)
        {
            juce::ValueTree track (ids::ARRTRACK);
            track.setProperty (ids::name, "Track", nullptr);
            track.setProperty (ids::mixer, strip[ids::id], nullptr);
            arrangement.appendChild (track, nullptr);
        }
    }
    return tree;
}

void BM_BuildTree (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (makeProject ((int) state.range (0)));
    state.SetComplexityN (state.range (0));
}

void BM_AdoptAndRepair (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto tree = makeProject ((int) state.range (0));
        state.ResumeTiming();
        mirelo::ProjectDocument document (tree);
        benchmark::DoNotOptimize (document.getTree());
    }
    state.SetComplexityN (state.range (0));
}
} // namespace

BENCHMARK (BM_BuildTree)->RangeMultiplier (4)->Range (64, 4096)->Complexity()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_AdoptAndRepair)
    ->RangeMultiplier (4)
    ->Range (64, 4096)
    ->Complexity()
    ->Unit (benchmark::kMillisecond);
