// The Utility face at 1050 × 700: its first paint with both descriptions parsed anew, beside a plain
// parse of the same JSON bytes; then a full paint and a repaint of the live displays alone, beside a
// plain fill. Each reports ms per paint.

#include "effects/face/FaceValue.h"
#include "effects/utility/UtilityProcessor.h"
#include "effects/utility/UtilityResources.h"
#include "effects/utility/editor/UtilityEditor.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using corvane::utility::Editor;
using corvane::utility::Processor;

/** One processor with its meters and spectrum moving and its editor at the default size. */
struct Bench
{
    Bench()
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (1050, 700);
        double now = 1000.0;
        corvane::testing::playSinePair (processor, 12, [this, &now] { editor->tickAt (now += 33.0); });
    }

    Processor processor;
    std::unique_ptr<Editor> editor;
    juce::Image image { juce::Image::ARGB, 1050, 700, true };
};
} // namespace

int main (int argc, char** argv)
{
    const auto source = [] {
        corvane::drawing::setFaceSource (&corvane::utility::findResource, { "paint_json", "scene_json" });
    };
    corvane::testing::registerFirstPaint<Processor> (source, &corvane::utility::findResource,
                                                     { "paint_json", "scene_json" }, 1050, 700);
    return corvane::testing::runPaintBenchmarks<Bench> (
        argc, argv, "DisplaysRepaint",
        [] (Bench& b)
        {
            juce::Rectangle<int> all;
            for (const auto& area : corvane::utility::meterRepaintAreas())
                all = all.isEmpty() ? area : all.getUnion (area);
            return all.toFloat()
                .transformedBy (b.editor->drawingKit().canvas.getTransform())
                .getSmallestIntegerContainer();
        });
}
