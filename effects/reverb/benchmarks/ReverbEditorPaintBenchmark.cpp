// The Reverb face at 1050 × 700 with a published measurement: a full paint and a repaint of the
// display alone, beside a plain fill of the whole editor. Each reports ms per paint.

#include "effects/reverb/ReverbProcessor.h"
#include "effects/reverb/editor/ReverbEditor.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using corvane::reverb::Editor;
using corvane::reverb::Processor;

/** One processor and its editor with the measurement of its settings in place. */
struct Bench
{
    Bench()
    {
        processor.prepareToPlay (48000.0, 512);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        // The worker measures on its own thread; the message loop is not needed for that.
        while (!editor->measurement().isCurrent (editor->measurement().result()))
            juce::Thread::sleep (5);
    }

    Processor processor;
    std::unique_ptr<Editor> editor;
    juce::Image image { juce::Image::ARGB, 1050, 700, true };
};
} // namespace

int main (int argc, char** argv)
{
    return corvane::testing::runPaintBenchmarks<Bench> (
        argc, argv, "DisplayRepaint", [] (Bench& b) { return b.editor->toEditor (Editor::displayArea); });
}
