// The Dorvik Keys editor at 880 × 593 painted at pixel scales 1 and 2: its first paint (the editor
// made and painted whole, the face picture drawn anew), a full paint from the cached face, and a
// repaint clipped to one key (middle C), each beside a plain fill of the same rectangle in the same
// run. Goal: the key repaint stays under a tenth of the cached full paint. Each reports ms per
// paint.

#include "instruments/dorvik-keys/KeysProcessor.h"
#include "instruments/dorvik-keys/editor/Editor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using corvane::keys::Editor;
using corvane::keys::Processor;

struct Bench
{
    Processor processor;
    std::unique_ptr<Editor> editor { dynamic_cast<Editor*> (processor.createEditor()) };

    juce::Rectangle<int> keyArea()
    {
        for (auto* child : editor->getChildren())
            if (auto* key = findKey (*child))
                return editor->getLocalArea (key, key->getLocalBounds());
        return {};
    }

    static juce::Component* findKey (juce::Component& c)
    {
        if (c.getComponentID() == "keys.note.60")
            return &c;
        for (auto* child : c.getChildren())
            if (auto* found = findKey (*child))
                return found;
        return nullptr;
    }
};

std::unique_ptr<Bench> bench;

Bench& fixture()
{
    if (bench == nullptr)
        bench = std::make_unique<Bench>();
    return *bench;
}

juce::Image imageAt (int scale)
{
    return { juce::Image::ARGB, 880 * scale, 593 * scale, true };
}

void paintArea (benchmark::State& state, int scale, bool keyOnly, bool plain)
{
    auto& b = fixture();
    auto image = imageAt (scale);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    const auto area = keyOnly ? b.keyArea() : b.editor->getLocalBounds();
    b.editor->paintEntireComponent (g, false);
    for (auto _ : state)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        if (plain)
        {
            g.setColour (juce::Colours::darkslategrey);
            g.fillRect (area);
        }
        else
            b.editor->paintEntireComponent (g, false);
    }
}

void firstPaint (benchmark::State& state, int scale)
{
    auto& b = fixture();
    auto image = imageAt (scale);
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (b.processor.createEditor());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        editor->paintEntireComponent (g, false);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    for (int scale : { 1, 2 })
    {
        const auto suffix = "/" + std::to_string (scale);
        benchmark::RegisterBenchmark (("FirstPaint" + suffix).c_str(),
                                      [scale] (benchmark::State& s) { firstPaint (s, scale); })
            ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark (("FullPaint" + suffix).c_str(),
                                      [scale] (benchmark::State& s) { paintArea (s, scale, false, false); })
            ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark (("PlainFill" + suffix).c_str(),
                                      [scale] (benchmark::State& s) { paintArea (s, scale, false, true); })
            ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark (("KeyRepaint" + suffix).c_str(),
                                      [scale] (benchmark::State& s) { paintArea (s, scale, true, false); })
            ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark (("KeyPlainFill" + suffix).c_str(),
                                      [scale] (benchmark::State& s) { paintArea (s, scale, true, true); })
            ->Unit (benchmark::kMillisecond);
    }
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench.reset();
    return 0;
}
