// The EQ face at 1050 × 700: the first paint of a new editor (pictures decoded, face rendered), a
// paint after a parameter change (face rendered again), a cached repaint and a repaint of the
// meters alone, beside a plain fill of the whole editor. Each reports ms per paint.

#include "effects/eq/EqProcessor.h"
#include "effects/eq/editor/EqEditor.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using corvane::eq::Editor;
using corvane::eq::Processor;

struct Bench
{
    Bench() { processor.prepareToPlay (48000.0, 512); }

    Processor processor;
    std::unique_ptr<Editor> editor { dynamic_cast<Editor*> (processor.createEditor()) };
    juce::Image image { juce::Image::ARGB, 1050, 700, true };
};

void firstPaint (benchmark::State& state)
{
    for (auto _ : state)
    {
        Bench bench;
        juce::Graphics g (bench.image);
        bench.editor->paintEntireComponent (g, false);
    }
}

void paintAfterChange (benchmark::State& state)
{
    Bench bench;
    auto* output = bench.processor.parameterState().getParameter ("output");
    juce::Graphics g (bench.image);
    float value = 0.25f;
    for (auto _ : state)
    {
        value = 0.75f - value;
        output->setValueNotifyingHost (value);
        bench.editor->paintEntireComponent (g, false);
    }
}
} // namespace

int main (int argc, char** argv)
{
    // Registered first, so the first paint is also the module's first: its pictures are decoded.
    benchmark::RegisterBenchmark ("FirstPaint", firstPaint)->Iterations (1)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("PaintAfterChange", paintAfterChange)->Unit (benchmark::kMillisecond);
    return corvane::testing::runPaintBenchmarks<Bench> (
        argc, argv, "MeterRepaint", [] (Bench&) { return juce::Rectangle<int> (982, 80, 64, 108); });
}
