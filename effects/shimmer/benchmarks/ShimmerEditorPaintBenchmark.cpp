// The Shimmer face at 1050 x 700: a whole paint with the backdrop, shadow and text caches emptied
// first (cold) and kept (warm), and the meter-only and graph-only repaints the timer asks for, beside
// a plain fill of the same image. Times per paint; the warm paint reports the backdrop renders and
// text layouts it needed, both 0 once the caches hold the face.

#include "effects/face/FaceSlots.h"
#include "effects/face/FaceText.h"
#include "effects/shimmer/ShimmerProcessor.h"
#include "effects/shimmer/editor/ShimmerEditor.h"
#include "plugin/drawing/ShadowCache.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
using corvane::shimmer::Editor;
using corvane::shimmer::Processor;

struct Bench
{
    Bench()
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<Editor> (processor);
        editor->setSize (1050, 700);
        // A full history of a decaying tail, so the graph draws all its bars.
        auto& history = editor->shownHistory();
        history.resize (Processor::meterRingSize);
        for (size_t k = 0; k < history.size(); ++k)
        {
            const float level = 0.5f * std::exp (-(float) k / 200.0f);
            history[k] = { level, level * 0.7f, level * 0.4f };
        }
    }

    void paint()
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    /** A design area where the editor paints it. */
    juce::Rectangle<int> onEditor (juce::Rectangle<int> designArea) const
    {
        return designArea.toFloat()
            .transformedBy (editor->face().getTransform())
            .getSmallestIntegerContainer();
    }

    Processor processor;
    std::unique_ptr<Editor> editor;
    juce::Image image { juce::Image::ARGB, 1050, 700, true };
};

void BM_FullPaintCold (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Bench b;
    for (auto _ : state)
    {
        auto& shadows = corvane::drawing::shadowCache();
        shadows.entries.clear();
        shadows.boxEntries.clear();
        shadows.bytes = 0;
        corvane::drawing::faceTextCache().entries.clear();
        b.editor->layerCache().clear();
        b.paint();
    }
}

void BM_FullPaintWarm (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Bench b;
    b.paint();
    const auto renders = b.editor->layerCache().renders;
    const auto layouts = corvane::drawing::faceTextCache().layouts;
    corvane::testing::paintWhole (state, *b.editor, b.image);
    state.counters["backdrop_renders"] = (double) (b.editor->layerCache().renders - renders);
    state.counters["text_layouts"] = (double) (corvane::drawing::faceTextCache().layouts - layouts);
}

void BM_MeterRepaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Bench b;
    b.paint();
    corvane::testing::paintClipped (state, *b.editor, b.image, b.onEditor (corvane::drawing::meterBounds()));
}

void BM_GraphRepaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Bench b;
    b.paint();
    corvane::testing::paintClipped (state, *b.editor, b.image,
                                    b.onEditor (corvane::drawing::graphLayerBounds()));
    state.counters["bars"] = (double) b.editor->barsDrawn();
}

/** The baseline: one fill of an image the editor's size. */
void BM_PlainFill (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Bench b;
    corvane::testing::plainFill (state, *b.editor, b.image);
}
} // namespace

BENCHMARK (BM_FullPaintCold)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FullPaintWarm)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MeterRepaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_GraphRepaint)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PlainFill)->Unit (benchmark::kMillisecond);
