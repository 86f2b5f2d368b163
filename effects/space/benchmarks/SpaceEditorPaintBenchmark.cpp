// The Space face at 1050 x 700: a whole paint with every cache emptied first (cold) and kept
// (warm), and the graph-only repaint the timer asks for while levels move, beside a plain fill of
// the same image. Times per paint; the warm paint reports the shadow bytes it rendered and the
// texts it laid out, both 0 once the caches hold the face.

#include "effects/face/FaceText.h"
#include "effects/space/SpaceProcessor.h"
#include "effects/space/editor/SpaceEditor.h"
#include "plugin/drawing/ShadowCache.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using corvane::space::Editor;
using corvane::space::Processor;

struct Bench
{
    Bench()
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<Editor> (processor);
        editor->setSize (1050, 700);
    }

    void paint (juce::Rectangle<int> clip = {})
    {
        juce::Graphics g (image);
        if (!clip.isEmpty())
            g.reduceClipRegion (clip);
        editor->paintEntireComponent (g, false);
    }

    Processor processor;
    std::unique_ptr<Editor> editor;
    juce::Image image { juce::Image::ARGB, 1050, 700, true };
};

void emptyCaches (Bench& b)
{
    auto& shadows = corvane::drawing::shadowCache();
    shadows.entries.clear();
    shadows.boxEntries.clear();
    shadows.bytes = 0;
    corvane::drawing::faceTextCache().entries.clear();
    b.editor->dropRoomLayers();
}

void BM_FullPaintCold (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Bench b;
    for (auto _ : state)
    {
        emptyCaches (b);
        b.paint();
    }
}

void BM_FullPaintWarm (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Bench b;
    b.paint();
    auto& shadows = corvane::drawing::shadowCache();
    auto& texts = corvane::drawing::faceTextCache();
    const auto bytes = shadows.bytes, layouts = texts.layouts;
    for (auto _ : state)
        b.paint();
    state.counters["shadow_bytes"] = (double) (shadows.bytes - bytes);
    state.counters["text_layouts"] = (double) (texts.layouts - layouts);
}

void BM_GraphRepaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Bench b;
    b.editor->setView (1);
    b.paint();
    const auto area = b.editor->graphArea().toFloat().transformedBy (b.editor->face().getTransform());
    for (auto _ : state)
        b.paint (area.getSmallestIntegerContainer());
}

/** The baseline: one fill of an image the editor's size. */
void BM_PlainFill (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 1050, 700, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::darkgrey);
    }
}
} // namespace

BENCHMARK (BM_FullPaintCold)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FullPaintWarm)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_GraphRepaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PlainFill)->Unit (benchmark::kMillisecond);
