// The Tremolo face at 1050 × 632 with a running pattern: a full paint and a repaint of the meters
// box alone through the paint mask, beside a plain fill of the whole editor. Each reports ms per
// paint.

#include "effects/tremolo/TremoloParameters.h"
#include "effects/tremolo/TremoloProcessor.h"
#include "effects/tremolo/editor/TremoloEditor.h"
#include "effects/tremolo/editor/TremoloPainter.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using corvane::tremolo::Editor;
using corvane::tremolo::Processor;

/** One processor in Pattern view and its editor at the default size, the meters moving. */
struct Bench
{
    Bench()
    {
        processor.prepareToPlay (48000.0, 512);
        auto* view = processor.parameterState().getParameter (corvane::tremolo::ids::view);
        view->setValueNotifyingHost (view->convertTo0to1 (1.0f));
        juce::AudioBuffer<float> buffer (2, 512);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 512);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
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
            const auto box = corvane::tremolo::displayBox ("meters_box").expanded (4.0f);
            return box.transformedBy (b.editor->face().getTransform()).getSmallestIntegerContainer();
        });
}
