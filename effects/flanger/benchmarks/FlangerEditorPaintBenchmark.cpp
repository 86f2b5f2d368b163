// The Flanger face at 1050 × 700 with the meters moving: a warm full paint (layer cache and comb
// curves built) and a repaint of the meter box alone, beside a plain fill of the whole editor.
// Each reports ms per paint.

#include "effects/face/FaceSlots.h"
#include "effects/flanger/FlangerProcessor.h"
#include "effects/flanger/editor/FlangerEditor.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using corvane::flanger::Editor;
using corvane::flanger::Processor;

/** One processor that has run a few blocks and its editor at the default size, painted once. */
struct Bench
{
    Bench()
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (Editor::defaultWidth, Editor::defaultHeight);
        corvane::testing::playSinePair (processor, 4, [this] { editor->tick(); });
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    Processor processor;
    std::unique_ptr<Editor> editor;
    juce::Image image { juce::Image::ARGB, Editor::defaultWidth, Editor::defaultHeight, true };
};
} // namespace

int main (int argc, char** argv)
{
    return corvane::testing::runPaintBenchmarks<Bench> (argc, argv, "MetersRepaint",
                                                        [] (Bench& b)
                                                        {
                                                            return corvane::drawing::meterBounds()
                                                                .toFloat()
                                                                .transformedBy (
                                                                    b.editor->face().getTransform())
                                                                .getSmallestIntegerContainer();
                                                        });
}
