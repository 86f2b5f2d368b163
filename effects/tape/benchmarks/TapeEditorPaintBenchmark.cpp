// The Tape face at 1050 × 700: a full paint, a repaint of the meters' area alone as the timer asks
// for it, and the layers painted with only that area in the paint mask, beside a plain fill of the
// editor and one of the 49 layer rectangles. Each reports ms per paint; the masked
// paint counts the layers it drew and fails when one lies beyond the mask's reach.

#include "effects/face/FaceValue.h"
#include "effects/tape/TapeProcessor.h"
#include "effects/tape/editor/TapeEditor.h"
#include "plugin/drawing/Scene.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
using corvane::tape::Editor;
using corvane::tape::Processor;

struct Bench
{
    Bench()
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (Editor::defaultWidth, Editor::defaultHeight);
        editor->tick();
    }

    /** The meters' area in editor pixels: their bars and readouts. */
    juce::Rectangle<int> meterArea() const
    {
        juce::Rectangle<int> area;
        for (const auto& region : editor->meterRegions())
            area = area.isEmpty() ? region : area.getUnion (region);
        return area.toFloat().transformedBy (editor->face().getTransform()).getSmallestIntegerContainer();
    }

    Processor processor;
    std::unique_ptr<Editor> editor;
    juce::Image image { juce::Image::ARGB, Editor::defaultWidth, Editor::defaultHeight, true };
};

/** Layers whose bounds grown by 80 reach the meters' cells, and those without bounds. */
int layersNearMeters (const corvane::drawing::PaintMask& mask)
{
    int near = 0;
    if (const auto* layers = corvane::drawing::faceValue()["layers"].getArray())
        for (const auto& layer : *layers)
            near +=
                !layer.hasProperty ("bounds") ||
                mask.intersectsTransformed (corvane::drawing::readRect (layer["bounds"]).expanded (80.0f));
    return near;
}

void maskedLayers (benchmark::State& state, Bench& b)
{
    juce::Graphics g (b.image);
    corvane::drawing::PaintMask mask;
    {
        juce::Graphics clipped (b.image);
        clipped.reduceClipRegion (b.meterArea());
        mask.setUp (clipped, b.image.getWidth(), b.image.getHeight(), b.editor->faceOrigin(),
                    b.editor->faceScale());
    }
    const corvane::drawing::PaintMask::Scope scope (&mask);
    const auto scale = b.editor->faceScale();
    const auto origin = b.editor->faceOrigin().toFloat();
    int drawn = 0;
    for (auto _ : state)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (b.meterArea());
        g.addTransform (juce::AffineTransform::scale (scale).translated (origin));
        drawn = corvane::tape::paintFaceLayers (g, 1, {}, 0.5f);
    }
    const int near = layersNearMeters (mask);
    state.counters["layersDrawn"] = drawn;
    state.counters["layersNearMask"] = near;
    if (drawn > near)
        state.SkipWithError ("a layer beyond the mask's reach was drawn");
}

void layerRectangles (benchmark::State& state, Bench& b)
{
    juce::Graphics g (b.image);
    std::vector<juce::Rectangle<float>> boxes;
    if (const auto* layers = corvane::drawing::faceValue()["layers"].getArray())
        for (const auto& layer : *layers)
            boxes.push_back (
                corvane::drawing::readRect (layer["bounds"]).transformedBy (b.editor->face().getTransform()));
    for (auto _ : state)
        for (const auto& box : boxes)
        {
            g.setColour (juce::Colours::darkslategrey);
            g.fillRect (box);
        }
    state.counters["rectangles"] = (double) boxes.size();
}
} // namespace

int main (int argc, char** argv)
{
    return corvane::testing::runPaintBenchmarks<Bench> (
        argc, argv, "MetersRepaint", [] (Bench& b) { return b.meterArea(); },
        [] (const std::function<Bench&()>& bench)
        {
            benchmark::RegisterBenchmark ("MetersMaskedLayers", [bench] (benchmark::State& state)
                                          { maskedLayers (state, bench()); })
                ->Unit (benchmark::kMillisecond);
            benchmark::RegisterBenchmark ("LayerRectanglesFill", [bench] (benchmark::State& state)
                                          { layerRectangles (state, bench()); })
                ->Unit (benchmark::kMillisecond);
        });
}
