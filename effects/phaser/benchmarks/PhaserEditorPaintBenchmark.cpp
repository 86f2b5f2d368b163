// The Phaser face at 933 × 700 with the meters moving: a full paint (orbit included, shadow cache
// warm) and a repaint of the meter box alone, beside a plain fill of the whole editor. Each reports
// ms per paint; the run ends with how many times the mark was parsed, which stays at one.

#include "effects/phaser/PhaserProcessor.h"
#include "effects/phaser/editor/PhaserEditor.h"
#include "effects/phaser/editor/PhaserPainter.h"
#include "testing/PaintBenchmarks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace
{
using corvane::phaser::Editor;
using corvane::phaser::Processor;

/** One processor that has run a block and its editor at the default size, painted once. */
struct Bench
{
    Bench()
    {
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 512);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
        editor->tick();
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    ~Bench() { std::printf ("mark parses: %lld\n", (long long) corvane::phaser::markParses()); }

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
            return corvane::phaser::meterRepaintArea (corvane::phaser::phaserScene())
                .toFloat()
                .transformedBy (b.editor->face().getTransform())
                .getSmallestIntegerContainer();
        });
}
