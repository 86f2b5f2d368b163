// The Delay face: parsing the scene as the first open does, building an editor, and whole repaints
// at 1050 x 700 with the backdrop cache emptied (cold) and kept (warm), beside a plain fill of the
// same image. Times per iteration.

#include "effects/delay/editor/DelayEditor.h"

#include <benchmark/benchmark.h>

namespace corvane::delay::face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
using corvane::delay::Editor;
using corvane::delay::Processor;

void BM_SceneParse (benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto scene =
            corvane::drawing::sceneFromResource (&corvane::delay::face::getNamedResource, false);
        benchmark::DoNotOptimize (scene.root);
    }
}

void BM_EditorOpen (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Processor processor;
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        benchmark::DoNotOptimize (editor.get());
    }
}

void repaint (benchmark::State& state, bool cold)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Processor processor;
    Editor editor (processor);
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    for (auto _ : state)
    {
        if (cold)
            editor.lookAndFeelChanged(); // empties the backdrop's key
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }
}

void BM_FullRepaintColdBackdrop (benchmark::State& state)
{
    repaint (state, true);
}

void BM_FullRepaintWarmBackdrop (benchmark::State& state)
{
    repaint (state, false);
}

/** The baseline: one fill of an image the editor's size. */
void BM_PlainCanvasFill (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 1050, 700, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::darkgrey);
    }
}
} // namespace

BENCHMARK (BM_SceneParse)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorOpen)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FullRepaintColdBackdrop)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FullRepaintWarmBackdrop)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PlainCanvasFill)->Unit (benchmark::kMillisecond);
