// The Multiband editor at 1050 × 700 with audio running: a full paint and a repaint of the global
// meters alone (culled), beside a plain fill of the whole editor. Each reports ms per paint; the
// meters repaint also reports how many cached layers it rendered, which must stay 0.

#include "effects/multiband/MultibandProcessor.h"
#include "effects/multiband/editor/MultibandEditor.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using corvane::multiband::Editor;
using corvane::multiband::Processor;

struct Bench
{
    Bench()
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (1050, 700);
        corvane::testing::playSinePair (processor, 16, [this] { editor->refreshBands(); });
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    juce::Rectangle<int> meters() const
    {
        auto& m = editor->globalMeters();
        return editor->getLocalArea (&m, m.getLocalBounds());
    }

    Processor processor;
    std::unique_ptr<Editor> editor;
    juce::Image image { juce::Image::ARGB, 1050, 700, true };
};
} // namespace

int main (int argc, char** argv)
{
    return corvane::testing::runPaintBenchmarks<Bench> (
        argc, argv, "MetersRepaint", [] (Bench& b) { return b.meters(); },
        [] (const std::function<Bench&()>& fixture)
        {
            benchmark::RegisterBenchmark ("MetersRepaintLayerRenders",
                                          [fixture] (benchmark::State& state)
                                          {
                                              auto& b = fixture();
                                              const auto before = corvane::multiband::layerRenderCount();
                                              corvane::testing::paintClipped (state, *b.editor, b.image,
                                                                              b.meters());
                                              state.counters["layerRenders"] =
                                                  (double) (corvane::multiband::layerRenderCount() - before);
                                          })
                ->Unit (benchmark::kMillisecond);
        });
}
