// The qDrums editor painted at 1050 and 2100 wide: a full paint and the repaint of the groove
// panel that a playing step asks for, each beside a plain fill of the same rectangle in the same
// run. Goal: the groove repaint stays under a tenth of the full paint. Each reports ms per paint.

#include "instruments/qdrums/Processor.h"
#include "instruments/qdrums/editor/Editor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using corvane::drums::Editor;
using corvane::drums::Processor;

struct Bench
{
    Processor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
};

std::unique_ptr<Bench> bench;

Bench& fixture()
{
    if (bench == nullptr)
        bench = std::make_unique<Bench>();
    return *bench;
}

void paintArea (benchmark::State& state, int width, bool grooveOnly, bool plain)
{
    auto& b = fixture();
    b.editor->setSize (width, width * 2 / 3);
    juce::Image image (juce::Image::ARGB, b.editor->getWidth(), b.editor->getHeight(), true);
    juce::Graphics g (image);
    const auto area = grooveOnly ? Editor::scaledRectangle ((float) width / 1050.0f, { 200, 376, 639, 234 })
                                 : b.editor->getLocalBounds();
    b.editor->paintEntireComponent (g, false);
    for (auto _ : state)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        if (plain)
        {
            g.setColour (juce::Colours::darkslategrey);
            g.fillRect (area);
        }
        else
            b.editor->paintEntireComponent (g, false);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    for (int width : { 1050, 2100 })
    {
        const auto suffix = "/" + std::to_string (width);
        benchmark::RegisterBenchmark (("FullPaint" + suffix).c_str(),
                                      [width] (benchmark::State& s) { paintArea (s, width, false, false); })
            ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark (("PlainFill" + suffix).c_str(),
                                      [width] (benchmark::State& s) { paintArea (s, width, false, true); })
            ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark (("GrooveRepaint" + suffix).c_str(),
                                      [width] (benchmark::State& s) { paintArea (s, width, true, false); })
            ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark (("GroovePlainFill" + suffix).c_str(),
                                      [width] (benchmark::State& s) { paintArea (s, width, true, true); })
            ->Unit (benchmark::kMillisecond);
    }
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench.reset();
    return 0;
}
