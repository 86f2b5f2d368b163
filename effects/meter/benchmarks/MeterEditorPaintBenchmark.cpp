// The Meter editor at its largest size, 2332 x 1750, with audio analysed: a full paint and a repaint
// of the spectrum section through the paint mask, beside a plain fill of the whole editor. Each
// reports ms per paint.

#include "effects/meter/MeterProcessor.h"
#include "effects/meter/editor/MeterEditor.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using corvane::meter::Editor;

/** One processor fed a sine pair for a few seconds, and its editor at the largest size. */
struct Bench
{
    Bench()
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (width, height);
        corvane::testing::playSinePair (processor, 400, [this] { editor->tick(); });
    }

    static constexpr int width = 2332, height = 1750;
    corvane::meter::Processor processor;
    std::unique_ptr<Editor> editor;
    juce::Image image { juce::Image::ARGB, width, height, true };
};
} // namespace

int main (int argc, char** argv)
{
    return corvane::testing::runPaintBenchmarks<Bench> (
        argc, argv, "SpectrumRepaint",
        [] (Bench& b)
        {
            const float scale = (float) b.editor->getWidth() / (float) Editor::designWidth;
            return Editor::sectionArea (0)
                .transformedBy (juce::AffineTransform::scale (scale))
                .getSmallestIntegerContainer();
        });
}
