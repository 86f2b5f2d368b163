#pragma once

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::testing
{
/** Blocks of 512 samples of a sine and cosine pair (0.5 peak) through the processor, after
    running after each: the live displays of an editor filled as a host's audio would fill them. */
template <typename After>
void playSinePair (juce::AudioProcessor& processor, int blocks, After&& after)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            buffer.setSample (0, i, 0.5f * std::sin ((float) (block * 512 + i) * 0.03f));
            buffer.setSample (1, i, 0.5f * std::cos ((float) (block * 512 + i) * 0.021f));
        }
        processor.processBlock (buffer, midi);
        after();
    }
}

/** The component painted whole into the image, once a benchmark iteration. */
inline void paintWhole (benchmark::State& state, juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    for (auto _ : state)
        component.paintEntireComponent (g, false);
}

/** The component painted with the clip reduced to area, as a partial repaint paints it. */
inline void paintClipped (benchmark::State& state, juce::Component& component, juce::Image& image,
                          juce::Rectangle<int> area)
{
    juce::Graphics g (image);
    for (auto _ : state)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (area);
        component.paintEntireComponent (g, false);
    }
}

/** The baseline of a paint: one plain fill of the component's area. */
inline void plainFill (benchmark::State& state, juce::Component& component, juce::Image& image)
{
    juce::Graphics g (image);
    for (auto _ : state)
    {
        g.setColour (juce::Colours::darkslategrey);
        g.fillRect (component.getLocalBounds());
    }
}

/** A face editor's first paint at width × height: the face source set anew (so its descriptions
    are parsed again, as in a freshly loaded module), the editor made and painted whole, once an
    iteration. */
template <typename Processor, typename SetSource>
void firstPaint (benchmark::State& state, SetSource&& setSource, int width, int height)
{
    Processor processor;
    juce::Image image (juce::Image::ARGB, width, height, true);
    for (auto _ : state)
    {
        setSource();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->setSize (width, height);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }
}

/** The baseline of a first paint: a plain parse of the same description bytes. */
template <typename Lookup>
void plainParse (benchmark::State& state, Lookup&& lookup, const std::vector<const char*>& names)
{
    juce::StringArray texts;
    for (const auto* name : names)
    {
        int size = 0;
        const auto* data = lookup (name, size);
        texts.add (juce::String::fromUTF8 (data, size));
    }
    for (auto _ : state)
        for (const auto& text : texts)
            benchmark::DoNotOptimize (juce::JSON::parse (text));
}

/** Registers "FirstPaint" (firstPaint of the processor's editor at width × height) and its
    baseline "PlainParse" (the descriptions of those names, as lookup gives them), in ms. */
template <typename Processor, typename SetSource, typename Lookup>
void registerFirstPaint (SetSource setSource, Lookup lookup, std::vector<const char*> names, int width,
                         int height)
{
    benchmark::RegisterBenchmark ("FirstPaint", [=] (benchmark::State& state)
                                  { firstPaint<Processor> (state, setSource, width, height); })
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("PlainParse",
                                  [=] (benchmark::State& state) { plainParse (state, lookup, names); })
        ->Unit (benchmark::kMillisecond);
}

/** The main of an editor's paint benchmarks: under a GUI initialiser, one Fixture (with members
    editor and image) made on first use, benchmarks "FullPaint", partialName (the clip reduced to
    partialArea of the fixture) and the baseline "PlainFill", each in ms per paint, then what more
    registers over the same fixture; the fixture is freed before the framework shuts down. */
template <typename Fixture>
int runPaintBenchmarks (int argc, char** argv, const char* partialName,
                        std::function<juce::Rectangle<int> (Fixture&)> partialArea,
                        std::function<void (const std::function<Fixture&()>&)> more = {})
{
    const juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<Fixture> made;
    auto fixture = [&made]() -> Fixture&
    {
        if (made == nullptr)
            made = std::make_unique<Fixture>();
        return *made;
    };
    benchmark::RegisterBenchmark ("FullPaint", [&] (benchmark::State& state)
                                  { paintWhole (state, *fixture().editor, fixture().image); })
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark (
        partialName, [&] (benchmark::State& state)
        { paintClipped (state, *fixture().editor, fixture().image, partialArea (fixture())); })
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("PlainFill", [&] (benchmark::State& state)
                                  { plainFill (state, *fixture().editor, fixture().image); })
        ->Unit (benchmark::kMillisecond);
    if (more)
        more (fixture);
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    made.reset();
    benchmark::Shutdown();
    return 0;
}
} // namespace corvane::testing
