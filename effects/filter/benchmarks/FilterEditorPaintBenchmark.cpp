// The Filter face at 1050 × 700 with moving meters: a full paint and a repaint of the meters'
// area alone, beside a plain fill of the whole editor. Each reports ms per paint.

#include "effects/face/FaceValue.h"
#include "effects/filter/FilterProcessor.h"
#include "effects/filter/display/FilterPainting.h"
#include "effects/filter/editor/FilterEditor.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using corvane::filter::Editor;
using corvane::filter::Processor;

/** One processor that has played a block and its editor at the default size. */
struct Bench
{
    Bench()
    {
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, 512);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->setSize (Editor::defaultWidth, Editor::defaultHeight);
        editor->tick();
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
            return corvane::filter::meterArea (corvane::drawing::faceValue()["layers"])
                .toFloat()
                .transformedBy (b.editor->face().getTransform())
                .getSmallestIntegerContainer();
        });
}
