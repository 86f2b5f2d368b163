// The Imager face at 1050 × 700 with audio running: a full paint and a repaint of the three meter
// displays (scope, correlation, meters; the box around them) through the paint mask, beside a plain
// fill of the whole editor. Each reports ms per paint.

#include "effects/imager/ImagerProcessor.h"
#include "effects/imager/editor/ImagerEditor.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using corvane::imager::Editor;
using corvane::imager::Processor;

/** One processor with different band widths, fed a wide sine pair, and its editor at the default
    size with its traces and meters filled. */
struct Bench
{
    Bench()
    {
        for (const auto& [id, value] : { std::pair { "width1", 20.0f }, std::pair { "width4", 170.0f } })
        {
            auto* parameter = processor.parameterState().getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        corvane::testing::playSinePair (processor, 8, [this] { editor->tick(); });
    }

    Processor processor;
    std::unique_ptr<Editor> editor;
    juce::Image image { juce::Image::ARGB, Editor::defaultWidth, Editor::defaultHeight, true };
};
} // namespace

int main (int argc, char** argv)
{
    return corvane::testing::runPaintBenchmarks<Bench> (
        argc, argv, "MetersRepaint",
        [] (Bench& b)
        {
            const juce::Rectangle<float> meters { 1080.0f, 218.0f, 420.0f, 672.0f };
            return meters.transformedBy (b.editor->face().getTransform()).getSmallestIntegerContainer();
        });
}
