// The Stereo Shaper's field display at 1050 × 700 in silence, where it shows the dome and the idle
// cloud: painted with both pictures drawn afresh, and blitted from their cached images, beside a
// plain fill of the whole editor. Each reports ms per paint.

#include "effects/stereo-shaper/editor/ShaperEditor.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using corvane::shaper::Editor;
using corvane::shaper::Processor;

struct Bench
{
    Bench()
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (1050, 700);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    Processor processor;
    std::unique_ptr<Editor> editor;
    juce::Image image { juce::Image::ARGB, 1050, 700, true };
    const juce::Rectangle<int> field { 265, 172, 547, 348 };
};

void paintField (benchmark::State& state, Bench& b, bool fresh)
{
    juce::Graphics g (b.image);
    for (auto _ : state)
    {
        if (fresh)
            b.editor->forgetPictures();
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (b.field);
        b.editor->paintEntireComponent (g, false);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto bench = std::make_unique<Bench>();
    benchmark::RegisterBenchmark ("FieldFirstRender",
                                  [&] (benchmark::State& s) { paintField (s, *bench, true); })
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("FieldCachedBlit",
                                  [&] (benchmark::State& s) { paintField (s, *bench, false); })
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("PlainFill", [&] (benchmark::State& s)
                                  { corvane::testing::plainFill (s, *bench->editor, bench->image); })
        ->Unit (benchmark::kMillisecond);
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench.reset();
    benchmark::Shutdown();
    return 0;
}
