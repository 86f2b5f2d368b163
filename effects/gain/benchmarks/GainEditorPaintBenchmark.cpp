// The Gain face at 933 × 700 with audio running: a full paint and a repaint of the two meter
// display and its readouts through the paint mask, beside a plain fill of the whole editor.
// Each reports ms per paint; the meters-only repaint should stay under 1 ms.

#include "effects/gain/GainProcessor.h"
#include "effects/gain/editor/GainEditor.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using corvane::gain::Editor;

/** One processor fed a sine pair, and its editor at the default size with its meters filled. */
struct Bench
{
    Bench()
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        corvane::testing::playSinePair (processor, 8, [this] { editor->tick(); });
    }

    GainProcessor processor;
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
            // The input meter with its peak and RMS readouts; a live tick repaints this and the
            // output's column, which is the same size.
            const juce::Rectangle<float> column { 300.0f, 151.0f, 176.0f, 417.0f };
            return column.transformedBy (b.editor->face().getTransform()).getSmallestIntegerContainer();
        });
}
