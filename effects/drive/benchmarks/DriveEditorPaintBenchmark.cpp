// The Drive face at 1050 × 700: its first paint with both descriptions parsed anew, beside a plain
// parse of the same JSON bytes; then a full paint and a repaint of the meters alone, beside a plain
// fill. Each reports ms per paint.

#include "effects/drive/DriveProcessor.h"
#include "effects/drive/DriveResources.h"
#include "effects/drive/editor/DriveEditor.h"
#include "effects/face/FaceValue.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using corvane::drive::Editor;
using corvane::drive::Processor;

/** One processor with its meters moving and its editor at the default size. */
struct Bench
{
    Bench()
    {
        processor.prepareToPlay (48000.0, 512);
        corvane::testing::playSinePair (processor, 1, [] {});
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (1050, 700);
        editor->tick();
    }

    Processor processor;
    std::unique_ptr<Editor> editor;
    juce::Image image { juce::Image::ARGB, 1050, 700, true };
};

} // namespace

int main (int argc, char** argv)
{
    // A new source drops the parsed descriptions, as a freshly loaded module has none.
    const auto source = [] {
        corvane::drawing::setFaceSource (&corvane::drive::findResource, { "paint_json", "scene_json" });
    };
    corvane::testing::registerFirstPaint<Processor> (source, &corvane::drive::findResource,
                                                     { "paint_json", "scene_json" }, 1050, 700);
    return corvane::testing::runPaintBenchmarks<Bench> (
        argc, argv, "MetersRepaint",
        [] (Bench& b)
        {
            return juce::Rectangle<int> (1284, 156, 104, 360)
                .toFloat()
                .transformedBy (b.editor->drawingKit().canvas.getTransform())
                .getSmallestIntegerContainer();
        });
}
